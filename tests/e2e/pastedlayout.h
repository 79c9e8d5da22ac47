#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <array>

#include "expectedlayout.h"

namespace pelmora::e2e {

// An element of the pasted code as the engine laid it out: its border box, relative to the
// banner block's top left corner (to the form's when the search box code is pasted alone), and
// the computed styles the layout rests on. Sides are listed top, right, bottom, left.
struct LaidOutElement {
    Rect box;
    QString boxSizing;
    std::array<double, 4> borderWidths{};
    std::array<QString, 4> borderColors;
    std::array<QString, 4> borderStyles;
    std::array<double, 4> paddings{};
    std::array<double, 4> margins{};
    QString color;
    QString backgroundColor;
    QString backgroundImage;
    QString backgroundRepeat;
    QString fontWeight;
    double fontSize = 0;
    double textIndent = 0;
    QString textAlign;
    QString direction;
    QString textDecorationLine;
    QString position;
    QString overflow;
    QString whiteSpace;
    QString letterSpacing;
    QString wordSpacing;
    bool seenAtCentre = false;  // a click on its centre would reach it: not clipped, not covered
};

struct LaidOutLink {
    QString text;
    QString href;  // as the engine resolved it
    QString target;
    LaidOutElement element;
};

// What a host page reports about the search box pasted into it: the banner block (the form's
// nearest ancestor that hides its overflow, when the combined code was pasted), the positioning
// block (the form's parent), the form, its two controls and the hot-words line after it.
struct PastedLayout {
    QString error;       // set when the page could not measure itself
    QString compatMode;  // "BackCompat" (quirks mode) or "CSS1Compat" (standards mode)
    QString pageAddress;
    bool inBanner = false;
    LaidOutElement banner;
    LaidOutElement block;
    LaidOutElement form;
    LaidOutElement input;
    LaidOutElement button;
    LaidOutElement hotWordsLine;
    QString formAction;  // resolved
    QString formMethod;
    QString formTarget;
    QList<QPair<QString, QString>> formEntries;  // what the form submits, the button aside
    QString inputType;
    QString inputName;
    QString buttonType;
    QString buttonName;
    QString buttonValue;
    QString hotWordsText;
    QString hotWordsOwnText;  // the line's text outside its links
    QString inputValue;
    // The body's elements (the measured element's, for a part of the page), each written
    // tag[attribute names, sorted](children), e.g. "body(div[style](img[src]),script)".
    QString bodyTree;
    Rect hotWordsFirstCharacter;  // where the line's text starts
    QList<LaidOutLink> links;
    double imageLineHeight = 0;  // a line holding only a copy of the banner's first image
    double devicePixelRatio = 0;  // device pixels to a CSS pixel, the page zoom included

    // The page's measuring function, for SelfMeasuringPages::reportingScript(): it measures the
    // code in the body, or in the element it is given.
    static QString measureFunction();
    static PastedLayout fromFigures(const QJsonObject& figures);
};

}  // namespace pelmora::e2e
