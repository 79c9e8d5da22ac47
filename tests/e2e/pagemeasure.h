#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "expectedlayout.h"

class QWebEnginePage;

namespace pelmora::e2e {

// Where the engine put part of the page and whether it can be hit where it should be seen.
struct Clipping {
    bool visiblePartHit = false;  // the centre of the part inside the banner hits the element
    bool hasVisiblePart = false;
    int outsideStrips = 0;        // strips of the element outside the banner, within the window
    int outsideStripsHit = 0;     // those whose centre still hits the element
};

struct Styles {
    QString boxSizing;
    double paddingTop = 0;
    double paddingRight = 0;
    double paddingBottom = 0;
    double paddingLeft = 0;
    double borderWidth = 0;
};

struct HotWordLink {
    QString text;
    QString href;
};

// What the page shows, read back with the engine's own layout queries. Rectangles are
// relative to the banner block's top left corner, except bannerInPage.
struct MeasuredLayout {
    QString compatMode;
    Rect bannerInPage;
    QString bannerOverflow;
    Rect block;
    Rect input;
    Rect button;
    Styles inputStyles;
    Styles buttonStyles;
    double imageLineHeight = 0;  // a line holding only a copy of the custom image
    Clipping imageClipping;
    Clipping inputClipping;
    Clipping buttonClipping;
    Rect hotWordsLine;
    QString hotWordsLineText;
    QList<HotWordLink> hotWordLinks;
};

// Reads the layout of a page holding the banner block; false when the page lacks its parts.
bool measureLayout(QWebEnginePage& page, MeasuredLayout& layout);

// Where a click reaches an element, in window coordinates: the point nearest its centre.
struct Target {
    QPointF point;
    bool reachable = false;
    bool centreReachable = false;
    QString atCentre;  // what a click on the centre would reach
};

Target keywordInput(QWebEnginePage& page);
Target searchButton(QWebEnginePage& page);
Target hotWordLink(QWebEnginePage& page, const QString& word);
QString keywordInputValue(QWebEnginePage& page);

}  // namespace pelmora::e2e
