#include "moderncontract.h"

#include <QColor>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

#include "pixelcompare.h"
#include "searchboxsizes.h"

namespace pelmora::e2e {

namespace {

// url(ADDRESS) as getComputedStyle() writes it: resolved against the page.
QString computedUrl(const QString& pageAddress, const std::string& address) {
    const QUrl resolved = QUrl(pageAddress).resolved(QUrl(QString::fromStdString(address)));
    return QStringLiteral("url(\"%1\")").arg(resolved.toString());
}

bool isWhole(double value) { return value == std::round(value); }

// Engines draw a border in whole device pixels, at least one, the width snapped down; where the
// width is no whole number of them, an engine may report the width it draws (Chromium 156 and
// Firefox ESR 153 report 2 px as 1.6 px at device scale 1.25 and as 1.25 px at 80 %), or the
// width set (Qt WebEngine 6.4).
bool isDrawnBorderWidth(double actual, double width, double devicePixelRatio) {
    const double devicePixels = width * devicePixelRatio;
    const double drawn = isWhole(devicePixels) ? devicePixels : std::max(1.0, std::floor(devicePixels));
    return std::abs(actual - width) <= 0.01 || std::abs(actual - drawn / devicePixelRatio) <= 0.01;
}

// Blink and WebKit lay out in 1/64 of a device pixel: a length of no whole number of them, such
// as a line of 18 px at 80 % (14.4 device pixels), may come out up to one of them short or long.
double layoutUnitSlack(double length, double devicePixelRatio) {
    constexpr double kLayoutUnitsPerPixel = 64;
    return isWhole(length * devicePixelRatio * kLayoutUnitsPerPixel) ? 0
                                                                    : 1 / (kLayoutUnitsPerPixel * devicePixelRatio);
}

}  // namespace

QString computedColour(const std::string& colour) {
    const QColor c(QString::fromStdString(colour));
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void verifyModernControls(const PastedLayout& m, const Settings& s, bool doctype, double devicePixelRatio) {
    QCOMPARE(m.compatMode, doctype ? "CSS1Compat" : "BackCompat");
    const SearchBoxSizes size = searchBoxSizes(s);
    // Border boxes W × H and B × H, the button right after the input on the same line.
    COMPARE_PX(m.input.box.width, size.textBoxWidth);
    COMPARE_PX(m.input.box.height, size.height);
    COMPARE_PX(m.button.box.width, size.buttonWidth);
    COMPARE_PX(m.button.box.height, size.height);
    COMPARE_PX(m.button.box.left, m.input.box.right());
    COMPARE_PX(m.button.box.top, m.input.box.top);
    // L px solid borders in the search-box colour all round both, as drawn in device pixels.
    for (const LaidOutElement* control : {&m.input, &m.button}) {
        for (std::size_t side = 0; side < 4; ++side) {
            QVERIFY2(isDrawnBorderWidth(control->borderWidths[side], size.border, devicePixelRatio),
                     qPrintable(QStringLiteral("border width %1, expected %2 at a device pixel ratio of %3")
                                    .arg(control->borderWidths[side])
                                    .arg(size.border)
                                    .arg(devicePixelRatio)));
            QCOMPARE(control->borderStyles[side], "solid");
            QCOMPARE(control->borderColors[side], computedColour(s.edtsexi));
        }
    }
    // The keyword text starts L + P px in: the border, then padding-left P and nothing else.
    COMPARE_PX(m.input.paddings[3], size.imageWidth);
    for (std::size_t side = 0; side < 3; ++side) COMPARE_PX(m.input.paddings[side], 0.0);
    COMPARE_PX(m.input.textIndent, 0.0);
    // Aligned left: as `left`, or as the start of a left-to-right line.
    QCOMPARE(m.input.direction, "ltr");
    QVERIFY2(m.input.textAlign == "left" || m.input.textAlign == "start", qPrintable(m.input.textAlign));
    QCOMPARE(m.input.color, computedColour(s.edtguanjianzise));
    QCOMPARE(m.input.backgroundColor, computedColour(s.edtwenbense));
    QCOMPARE(m.input.backgroundImage, computedUrl(m.pageAddress, s.edtwenbenbeijing));
    QCOMPARE(m.input.backgroundRepeat, "no-repeat");
    // The button's text in its colour, bold, over its image and the search-box colour.
    QCOMPARE(m.button.color, computedColour(s.edtwenzise));
    QCOMPARE(m.button.fontWeight, "700");
    QCOMPARE(m.button.backgroundColor, computedColour(s.edtsexi));
    QCOMPARE(m.button.backgroundImage, computedUrl(m.pageAddress, s.edtanniubeijing));
}

void verifyModernPlacement(const PastedLayout& m, const Settings& s) {
    const SearchBoxSizes size = searchBoxSizes(s);
    QVERIFY(m.inBanner);
    // The banner keeps its size whatever its custom code holds, and hides what lies outside it.
    COMPARE_PX(m.banner.box.width, size.bannerWidth);
    COMPARE_PX(m.banner.box.height, size.bannerHeight);
    QCOMPARE(m.banner.overflow, "hidden");
    // The block's top edge T px below the banner's, the button's right edge R px left of the
    // banner's; with T beyond the banner's height the block lies below its visible part.
    COMPARE_PX(m.input.box.top, size.topMargin);
    COMPARE_PX(m.button.box.right(), size.bannerWidth - size.rightMargin);
    COMPARE_PX(m.input.box.left, size.controlsLeft());
    // The positioning block is exactly the two controls' box.
    COMPARE_RECT(m.block.box, (Rect{size.controlsLeft(), size.topMargin, size.controlsWidth(), size.height}));
    // The controls are seen at their centres inside the banner, hidden by it beyond its height.
    const bool centresInBanner = size.topMargin + size.height / 2 < size.bannerHeight;
    QCOMPARE(m.input.seenAtCentre, centresInBanner);
    QCOMPARE(m.button.seenAtCentre, centresInBanner);
}

void verifyModernHotWordsLine(const PastedLayout& m, const Settings& s, const QStringList& hotWords,
                              bool searchBoxAlone, double devicePixelRatio) {
    const SearchBoxSizes size = searchBoxSizes(s);
    // The search box code alone starts at the form's corner.
    const double controlsTop = searchBoxAlone ? 0 : size.topMargin;
    const double inputLeft = searchBoxAlone ? 0 : size.controlsLeft();
    // 5 px below the controls, starting at the input's left edge, in lines of 18 px, each in the
    // engine's layout units.
    COMPARE_PX(m.hotWordsLine.box.top, controlsTop + size.height + 5);
    COMPARE_PX(m.hotWordsLine.box.left, inputLeft);
    COMPARE_PX(m.hotWordsLine.fontSize, 12.0);
    const double lines = std::round(m.hotWordsLine.box.height / 18.0);
    const double lineSlack = lines * layoutUnitSlack(18.0, devicePixelRatio);
    if (lineSlack == 0)
        COMPARE_PX(std::fmod(m.hotWordsLine.box.height, 18.0), 0.0);
    else
        COMPARE_PX_WITHIN(m.hotWordsLine.box.height, lines * 18.0, lineSlack);
    QCOMPARE(m.links.size(), hotWords.size());
    if (hotWords.isEmpty()) {
        QCOMPARE(m.hotWordsText, QString());
        COMPARE_PX(m.hotWordsLine.box.height, 0.0);
        return;
    }
    QVERIFY2(m.hotWordsText.startsWith(QStringLiteral("热搜：") + hotWords.first()), qPrintable(m.hotWordsText));
    COMPARE_PX(m.hotWordsFirstCharacter.left, inputLeft);
    QCOMPARE(m.hotWordsLine.color, computedColour(s.edtrecise));
    // Each word a 12 px link in the hot-word colour, opening the shop's search for it.
    for (qsizetype i = 0; i < hotWords.size(); ++i) {
        const LaidOutLink& link = m.links[i];
        QCOMPARE(link.text, hotWords[i]);
        const QUrl address(link.href);
        QCOMPARE(address.adjusted(QUrl::RemoveQuery).toString(), QString::fromStdString(s.edtdizhi) + "/search.htm");
        QCOMPARE(QUrlQuery(address).queryItemValue("keyword", QUrl::FullyDecoded), hotWords[i]);
        QCOMPARE(link.target, "_blank");
        COMPARE_PX(link.element.fontSize, 12.0);
        QCOMPARE(link.element.color, computedColour(s.edtrecise));
        QCOMPARE(link.element.textDecorationLine, "none");
    }
}

void verifyModernForm(const PastedLayout& m, const Settings& s) {
    // The keyword (and the button's name and caption) go to the shop's search in a new window.
    QCOMPARE(m.formAction, QString::fromStdString(s.edtdizhi) + "/search.htm?search=y&v=1");
    QCOMPARE(m.formMethod, "post");
    QCOMPARE(m.formTarget, "_blank");
    QCOMPARE(m.inputType, "text");
    QCOMPARE(m.inputName, "keyword");
    const QList<QPair<QString, QString>> entries{{"keyword", QString::fromStdString(s.edtguanjianzi)}};
    QCOMPARE(m.formEntries, entries);
    QCOMPARE(m.buttonType, "submit");
    QCOMPARE(m.buttonName, "submit");
    QCOMPARE(m.buttonValue, QString::fromStdString(s.edtanniuwenzi));
}

void verifyModernInShopPage(const PastedLayout& m, const Settings& s, const QStringList& hotWords, bool doctype,
                            double devicePixelRatio) {
    verifyModernControls(m, s, doctype, devicePixelRatio);
    if (QTest::currentTestFailed()) return;
    verifyModernPlacement(m, s);
    if (QTest::currentTestFailed()) return;
    verifyModernHotWordsLine(m, s, hotWords, false, devicePixelRatio);
    if (QTest::currentTestFailed()) return;
    verifyModernForm(m, s);
    if (QTest::currentTestFailed()) return;
    // The form starts where the block does; its own width is free, as the controls keep their
    // sizes and places whatever it is.
    COMPARE_PX(m.form.box.left, m.block.box.left);
    COMPARE_PX(m.form.box.top, m.block.box.top);
    QCOMPARE(m.button.textAlign, "center");
    COMPARE_PX(m.button.textIndent, 0.0);
    COMPARE_PX(m.hotWordsLine.box.width, searchBoxSizes(s).controlsWidth());
    QCOMPARE(m.hotWordsLine.backgroundColor, "rgba(0, 0, 0, 0)");
    QCOMPARE(m.hotWordsLine.backgroundImage, "none");
    QCOMPARE(m.hotWordsLine.whiteSpace, "normal");
    for (const LaidOutElement* text : {&m.input, &m.button, &m.hotWordsLine}) {
        QCOMPARE(text->letterSpacing, "normal");
        QCOMPARE(text->wordSpacing, "0px");
    }
    const LaidOutLink* previous = nullptr;
    for (const LaidOutLink& link : m.links) {
        const Rect& box = link.element.box;
        QVERIFY2(m.hotWordsLine.box.contains(box), qPrintable(link.text));
        QVERIFY2(link.element.seenAtCentre, qPrintable(link.text));
        for (std::size_t side = 0; side < 4; ++side) {
            COMPARE_PX(link.element.margins[side], 0.0);
            COMPARE_PX(link.element.paddings[side], 0.0);
        }
        QCOMPARE(link.element.letterSpacing, "normal");
        QCOMPARE(link.element.wordSpacing, "0px");
        // Each word after the one before: further right on its line, or on a line below.
        if (previous) {
            const Rect& before = previous->element.box;
            QVERIFY2(box.top >= before.bottom() || (box.top == before.top && box.left >= before.right()),
                     qPrintable(link.text));
        }
        previous = &link;
    }
}

}  // namespace pelmora::e2e
