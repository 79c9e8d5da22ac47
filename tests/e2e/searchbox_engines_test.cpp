#include <QFile>
#include <QLocale>
#include <QTest>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codegen/derived.h"
#include "codegen/wholenumber.h"

#include "engineruns.h"
#include "generatedpages.h"
#include "hostpage.h"
#include "moderncontract.h"
#include "pastedcode.h"
#include "pastedlayout.h"
#include "pixelcompare.h"
#include "searchboxsizes.h"
#include "selfmeasuringpages.h"

using namespace pelmora;
using namespace pelmora::e2e;

Q_DECLARE_METATYPE(pelmora::e2e::BrowserEngine)
Q_DECLARE_METATYPE(std::vector<pelmora::e2e::FieldText>)

namespace {

// What the banner block holds besides the search box.
enum class CustomCode { BannerImage, ShorterImage, Text, Nothing };

struct LayoutCase {
    const char* name;
    std::vector<FieldText> fields;
    QStringList hotWords;
    CustomCode custom = CustomCode::BannerImage;
    bool searchBoxAlone = false;  // "提取搜索框" pasted instead of "提取代码"
};

const QStringList kDefaultHotWords{"Quellox", "Brindova", "Zorvik"};

const LayoutCase kModernCases[] = {
    {"defaults", {}, kDefaultHotWords},
    {"border 2, image 30, own colours and images",
     {{"cbbxiankuan", "2"},
      {"edtwenbentukuan", "30"},
      {"edtwenbenbeijing", "keyword.svg"},
      {"edtanniubeijing", "button.svg"},
      {"edtsexi", "#1a7f37"},
      {"edtguanjianzise", "#333333"},
      {"edtwenbense", "#fffbe6"},
      {"edtwenzise", "#ffff00"},
      {"edtrecise", "#c00"}},
     kDefaultHotWords},
    {"text box 120, button 40, height 24", {{"edtwenbenkuan", "120"}, {"edtanniukuan", "40"}, {"edtgaodu", "24"}},
     kDefaultHotWords},
    {"top margin 10", {{"edtdingbianju", "10"}}, kDefaultHotWords},
    {"top margin 200, beyond the banner's 150", {{"edtdingbianju", "200"}}, kDefaultHotWords},
    {"right margin 30", {{"edtyoubianju", "30"}}, kDefaultHotWords},
    {"numbers typed in hexadecimal and after blanks",
     {{"edtwenbenkuan", "$B4"}, {"edtgaodu", " 30"}, {"edtdingbianju", "0x0C"}, {"edtyoubianju", "  20"}},
     kDefaultHotWords},
    {"no hot words", {}, {}},
    {"Chinese hot words", {}, {"连衣裙", "夏季新款", "T恤"}},
    {"custom image shorter than the banner", {}, kDefaultHotWords, CustomCode::ShorterImage},
    {"text as custom code", {}, kDefaultHotWords, CustomCode::Text},
    {"no custom code", {}, kDefaultHotWords, CustomCode::Nothing},
    {"search box code alone", {}, kDefaultHotWords, CustomCode::BannerImage, true},
};

// Where the classic code breaks in a standards-mode page.
const LayoutCase kClassicCases[] = {
    {"defaults", {}, kDefaultHotWords},
    {"border 2, image 30", {{"cbbxiankuan", "2"}, {"edtwenbentukuan", "30"}}, kDefaultHotWords},
    {"top margin 200, beyond the banner's 150", {{"edtdingbianju", "200"}}, kDefaultHotWords},
};

constexpr HostPage kStandardsPage{true, false};

constexpr QSize kFrame(1100, 420);
constexpr int kEngineTimeoutMs = 90000;

QByteArray svg(int width, int height, const char* fill) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"%3\"/></svg>\n")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// The custom code, in the shape the window's default has (an image over three lines).
std::string customCode(CustomCode custom, const Settings& s) {
    const std::string width = std::to_string(parseWholeNumber(s.edtzidingyikuan));
    const int height = parseWholeNumber(s.edtzidingyigao);
    switch (custom) {
        case CustomCode::BannerImage:
        case CustomCode::ShorterImage:
            return "<img \r\nsrc=\"banner.svg\" width=\"" + width + "\" height=\"" +
                   std::to_string(custom == CustomCode::BannerImage ? height : height / 2) + "\"\r\nalt=\" 01.jpg\" />";
        case CustomCode::Text: return "夏季新品 · Summer sale";
        case CustomCode::Nothing: return "";
    }
    return "";
}

QByteArray goldenText(const char* name) {
    QFile file(QStringLiteral(PELMORA_GOLDEN_DIR "/%1").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// What one page shows: which code, pasted how, into which host page.
struct PageCase {
    PastedCode code;
    HostPage host;
    bool searchBoxAlone;
    QStringList hotWords;
};

}  // namespace

// The search box code pasted into shop pages, measured in every browser engine Debian ships and
// in Qt WebEngine: each engine runs once and shows every page, in quirks and standards mode, with
// and without the shop's own style sheet.
class SearchBoxInEnginesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void modernGoldenTexts_data();
    void modernGoldenTexts();
    void modernInlineStylesOnly();

    void engineRuns_data();
    void engineRuns();

    void modernControls_data() { modernRows(false); }
    void modernControls();
    void modernPlacement_data() { modernRows(true); }
    void modernPlacement();
    void modernHotWordsLine_data() { modernRows(false); }
    void modernHotWordsLine();
    void modernForm_data() { modernRows(false); }
    void modernForm();

    void classicInStandardsMode_data();
    void classicInStandardsMode();

private:
    void addPage(Layout layout, const LayoutCase& layoutCase, HostPage host);
    void modernRows(bool inBannerOnly);

    SelfMeasuringPages pages_{kFrame};
    EngineRuns runs_{pages_, kEngineTimeoutMs};
    std::map<QString, PageCase> cases_;  // by page name
    QStringList modernPages_;
    QStringList classicPages_;
};

void SearchBoxInEnginesTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    pages_.addFile("banner.svg", "image/svg+xml", svg(1, 1, "#2a6"));
    pages_.addFile("keyword.svg", "image/svg+xml", svg(30, 30, "#26a"));
    pages_.addFile("button.svg", "image/svg+xml", svg(10, 10, "#a62"));
    for (const LayoutCase& layoutCase : kModernCases)
        for (HostPage host : kHostPages) addPage(Layout::Modern, layoutCase, host);
    for (const LayoutCase& layoutCase : kClassicCases) addPage(Layout::Classic, layoutCase, kStandardsPage);
}

void SearchBoxInEnginesTest::addPage(Layout layout, const LayoutCase& layoutCase, HostPage host) {
    Settings settings = settingsWith(layoutCase.fields, layoutCase.hotWords);
    settings.mmozidingyi = customCode(layoutCase.custom, settings);
    PastedCode code = pastedCode(layout, std::move(settings));
    const QString name = QStringLiteral("%1: %2: %3").arg(QLatin1String(layoutName(layout)), hostPageName(host),
                                                          QLatin1String(layoutCase.name));
    const std::string& pasted = layoutCase.searchBoxAlone ? code.searchBox : code.combined;
    pages_.addPage(name, hostPage(host, pasted, SelfMeasuringPages::reportingScript(PastedLayout::measureFunction())));
    (layout == Layout::Modern ? modernPages_ : classicPages_) << name;
    cases_.emplace(name, PageCase{std::move(code), host, layoutCase.searchBoxAlone, layoutCase.hotWords});
}

void SearchBoxInEnginesTest::modernRows(bool inBannerOnly) {
    QTest::addColumn<BrowserEngine>("engine");
    QTest::addColumn<QString>("page");
    for (BrowserEngine engine : kBrowserEngines)
        for (const QString& page : std::as_const(modernPages_))
            if (!inBannerOnly || !cases_.at(page).searchBoxAlone)
                QTest::addRow("%s: %s", browserEngineName(engine), qPrintable(page)) << engine << page;
}

void SearchBoxInEnginesTest::modernGoldenTexts_data() {
    QTest::addColumn<std::vector<FieldText>>("fields");
    QTest::addColumn<QStringList>("hotWords");
    QTest::addColumn<bool>("searchBoxAlone");
    QTest::addColumn<QByteArray>("golden");
    QTest::newRow("search box, defaults") << std::vector<FieldText>{} << kDefaultHotWords << true
                                          << goldenText("modern-searchbox-defaults.html");
    QTest::newRow("search box, text box 120, button 40, height 24, no hot words")
        << std::vector<FieldText>{{"edtwenbenkuan", "120"}, {"edtanniukuan", "40"}, {"edtgaodu", "24"}}
        << QStringList{} << true << goldenText("modern-searchbox-small-no-hot-words.html");
    QTest::newRow("combined, defaults") << std::vector<FieldText>{} << kDefaultHotWords << false
                                        << goldenText("modern-combined-defaults.html");
    QTest::newRow("combined, https address, numbers typed oddly, border 2, image 30, margins, Chinese words")
        << std::vector<FieldText>{{"edtdizhi", "https://pelmora.taobao.com"},
                                  {"edtwenbenkuan", "$C8"},
                                  {"edtgaodu", " 35"},
                                  {"cbbxiankuan", "2"},
                                  {"edtwenbentukuan", "30"},
                                  {"edtwenbenbeijing", "kw.png"},
                                  {"edtdingbianju", "10"},
                                  {"edtyoubianju", "30"},
                                  {"mmozidingyi", "夏季新品"}}
        << QStringList{"连衣裙", "夏季新款"} << false << goldenText("modern-combined-border-margins.html");
}

// The modern texts, byte for byte as written by hand.
void SearchBoxInEnginesTest::modernGoldenTexts() {
    QFETCH(std::vector<FieldText>, fields);
    QFETCH(QStringList, hotWords);
    QFETCH(bool, searchBoxAlone);
    QFETCH(QByteArray, golden);
    QVERIFY(!golden.isEmpty());
    const PastedCode code = pastedCode(Layout::Modern, settingsWith(fields, hotWords));
    QCOMPARE(bytes(searchBoxAlone ? code.searchBox : code.combined), golden);
}

// Shop editors strip style elements and scripts: the modern code has neither.
void SearchBoxInEnginesTest::modernInlineStylesOnly() {
    for (const QString& page : std::as_const(modernPages_)) {
        const QByteArray combined = bytes(cases_.at(page).code.combined).toLower();
        QVERIFY2(!combined.contains("<style") && !combined.contains("<script"), qPrintable(page));
    }
}

void SearchBoxInEnginesTest::engineRuns_data() {
    QTest::addColumn<BrowserEngine>("engine");
    for (BrowserEngine engine : kBrowserEngines) QTest::addRow("%s", browserEngineName(engine)) << engine;
}

// Each engine starts, shows every page, and stops with everything it started.
void SearchBoxInEnginesTest::engineRuns() {
    QFETCH(BrowserEngine, engine);
    runs_.verifyRun(engine);
    if (QTest::currentTestFailed()) return;
    QVERIFY(!runs_.figuresIn(engine).version.isEmpty());
}

void SearchBoxInEnginesTest::modernControls() {
    QFETCH(BrowserEngine, engine);
    QFETCH(QString, page);
    const PageCase& c = cases_.at(page);
    PastedLayout m;
    QVERIFY(runs_.measured(engine, page, m));
    verifyModernControls(m, c.code.settings, c.host.doctype);
}

void SearchBoxInEnginesTest::modernPlacement() {
    QFETCH(BrowserEngine, engine);
    QFETCH(QString, page);
    PastedLayout m;
    QVERIFY(runs_.measured(engine, page, m));
    qInfo("%s: input %gx%g at (%g, %g), button %gx%g at (%g, %g), hot words at (%g, %g)", browserEngineName(engine),
          m.input.box.width, m.input.box.height, m.input.box.left, m.input.box.top, m.button.box.width,
          m.button.box.height, m.button.box.left, m.button.box.top, m.hotWordsLine.box.left, m.hotWordsLine.box.top);
    verifyModernPlacement(m, cases_.at(page).code.settings);
}

void SearchBoxInEnginesTest::modernHotWordsLine() {
    QFETCH(BrowserEngine, engine);
    QFETCH(QString, page);
    const PageCase& c = cases_.at(page);
    PastedLayout m;
    QVERIFY(runs_.measured(engine, page, m));
    verifyModernHotWordsLine(m, c.code.settings, c.hotWords, c.searchBoxAlone);
}

void SearchBoxInEnginesTest::modernForm() {
    QFETCH(BrowserEngine, engine);
    QFETCH(QString, page);
    PastedLayout m;
    QVERIFY(runs_.measured(engine, page, m));
    verifyModernForm(m, cases_.at(page).code.settings);
}

namespace {

// What each engine's own style sheet gives the controls where the classic code says nothing.
struct ControlDefaults {
    double inputPaddingTop;
    double inputPaddingRight;
    double inputPaddingBottom;
    double buttonPaddingTop;
    double buttonPaddingBottom;
};

ControlDefaults controlDefaults(BrowserEngine engine) {
    switch (engine) {
        case BrowserEngine::QtWebEngine:
        case BrowserEngine::Chromium:
        case BrowserEngine::Firefox: return {1, 2, 1, 1, 1};
        case BrowserEngine::WebKitGtk: return {1, 1, 1, 2, 3};
    }
    return {};
}

}  // namespace

void SearchBoxInEnginesTest::classicInStandardsMode_data() {
    QTest::addColumn<BrowserEngine>("engine");
    QTest::addColumn<QString>("page");
    for (BrowserEngine engine : kBrowserEngines)
        for (const QString& page : std::as_const(classicPages_))
            QTest::addRow("%s: %s", browserEngineName(engine), qPrintable(page)) << engine << page;
}

// The classic code in a page with a DOCTYPE, as it breaks there: these figures must keep
// failing the layout the fields ask for, so that a change in them is noticed.
void SearchBoxInEnginesTest::classicInStandardsMode() {
    QFETCH(BrowserEngine, engine);
    QFETCH(QString, page);
    PastedLayout m;
    QVERIFY(runs_.measured(engine, page, m));
    const Settings& s = cases_.at(page).code.settings;
    const DerivedNumbers n = computeDerivedNumbers(s);
    const SearchBoxSizes size = searchBoxSizes(s);
    const ControlDefaults ua = controlDefaults(engine);
    qInfo("%s: input %gx%g, button %gx%g at (%+g, %+g) from the input, block top %g, right edge %g",
          browserEngineName(engine), m.input.box.width, m.input.box.height, m.button.box.width,
          m.button.box.height, m.button.box.left - m.input.box.left, m.button.box.top - m.input.box.top,
          m.block.box.top, m.block.box.right());
    QCOMPARE(m.compatMode, "CSS1Compat");
    COMPARE_PX(m.input.paddings[0], ua.inputPaddingTop);
    COMPARE_PX(m.input.paddings[1], ua.inputPaddingRight);
    COMPARE_PX(m.input.paddings[2], ua.inputPaddingBottom);
    COMPARE_PX(m.button.paddings[0], ua.buttonPaddingTop);
    COMPARE_PX(m.button.paddings[2], ua.buttonPaddingBottom);
    // The input is content-box sized: W - P wide plus padding-left P, the engine's padding-right
    // and both borders, so wider than W.
    const double inputWidth = size.textBoxWidth + ua.inputPaddingRight + 2 * size.border;
    COMPARE_PX(m.input.box.width, inputWidth);
    QVERIFY(m.input.box.width > size.textBoxWidth);
    // Both controls are one line-height H plus the engine's paddings and the borders tall.
    COMPARE_PX(m.input.box.height, size.height + ua.inputPaddingTop + ua.inputPaddingBottom + 2 * size.border);
    const double buttonHeight = size.height + ua.buttonPaddingTop + ua.buttonPaddingBottom + 2 * size.border;
    COMPARE_PX(m.button.box.height, buttonHeight);
    QVERIFY(m.input.box.height > size.height);
    // The block is W + B + 4L + P wide: where the engine's padding-right is more than 2L + P,
    // the button wraps under the input. The hot-words line, H + 5 below the block's top, runs
    // into a wrapped button, and into one more than 5 px taller than H.
    const bool wraps = inputWidth + size.buttonWidth > n.outerWidth;
    COMPARE_PX(m.button.box.left, wraps ? m.block.box.left : m.input.box.right());
    if (wraps) QVERIFY(m.button.box.top >= m.input.box.bottom());
    COMPARE_PX(m.hotWordsLine.box.top, m.block.box.top + size.height + 5);
    QCOMPARE(m.button.box.overlaps(m.hotWordsLine.box), wraps || buttonHeight > size.height + 5);
    // The block floats under the custom image's line, its descent included, then moves up by
    // topShift = banner height - T + 5: the controls' top is cut off at T 0. A T beyond the
    // banner's height less 5 gives "top:--N", which the engine drops: the block stays below.
    const double shiftUp = n.topShift >= 0 ? n.topShift : 0;
    COMPARE_PX(m.block.box.top, m.imageLineHeight - shiftUp);
    if (size.topMargin == 0) QVERIFY(m.block.box.top < 0);
    // Its right edge R - P - 2L left of the banner's: off by P + 2L from R.
    COMPARE_PX(m.block.box.right(), size.bannerWidth - size.rightMargin + size.imageWidth + 2 * size.border);
}

QTEST_MAIN(SearchBoxInEnginesTest)

#include "searchbox_engines_test.moc"
