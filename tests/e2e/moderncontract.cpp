#include "moderncontract.h"

#include <QColor>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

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

}  // namespace

QString computedColour(const std::string& colour) {
    const QColor c(QString::fromStdString(colour));
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void verifyModernControls(const PastedLayout& m, const Settings& s, bool doctype) {
    QCOMPARE(m.compatMode, doctype ? "CSS1Compat" : "BackCompat");
    const SearchBoxSizes size = searchBoxSizes(s);
    // Border boxes W × H and B × H, the button right after the input on the same line.
    COMPARE_PX(m.input.box.width, size.textBoxWidth);
    COMPARE_PX(m.input.box.height, size.height);
    COMPARE_PX(m.button.box.width, size.buttonWidth);
    COMPARE_PX(m.button.box.height, size.height);
    COMPARE_PX(m.button.box.left, m.input.box.right());
    COMPARE_PX(m.button.box.top, m.input.box.top);
    // L px solid borders in the search-box colour all round both.
    for (const LaidOutElement* control : {&m.input, &m.button}) {
        for (std::size_t side = 0; side < 4; ++side) {
            COMPARE_PX(control->borderWidths[side], size.border);
            QCOMPARE(control->borderStyles[side], "solid");
            QCOMPARE(control->borderColors[side], computedColour(s.edtsexi));
        }
    }
    // The keyword text starts L + P px in: the border, then padding-left P and nothing else.
    COMPARE_PX(m.input.paddings[3], size.imageWidth);
    for (std::size_t side = 0; side < 3; ++side) COMPARE_PX(m.input.paddings[side], 0.0);
    COMPARE_PX(m.input.textIndent, 0.0);
    QCOMPARE(m.input.textAlign, "left");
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
                              bool searchBoxAlone) {
    const SearchBoxSizes size = searchBoxSizes(s);
    // The search box code alone starts at the form's corner.
    const double controlsTop = searchBoxAlone ? 0 : size.topMargin;
    const double inputLeft = searchBoxAlone ? 0 : size.controlsLeft();
    // 5 px below the controls, starting at the input's left edge, in lines of 18 px.
    COMPARE_PX(m.hotWordsLine.box.top, controlsTop + size.height + 5);
    COMPARE_PX(m.hotWordsLine.box.left, inputLeft);
    COMPARE_PX(m.hotWordsLine.fontSize, 12.0);
    COMPARE_PX(std::fmod(m.hotWordsLine.box.height, 18.0), 0.0);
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

}  // namespace pelmora::e2e
