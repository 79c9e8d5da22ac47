#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "codegen/codereader.h"
#include "codegen/wholenumber.h"

#include "browser.h"
#include "expectedlayout.h"
#include "generatedpages.h"
#include "pagemeasure.h"
#include "pixelcompare.h"
#include "searchboxsizes.h"
#include "shopserver.h"

using namespace pelmora;
using namespace pelmora::e2e;

Q_DECLARE_METATYPE(pelmora::Settings)
Q_DECLARE_METATYPE(pelmora::e2e::PageKind)

namespace {

constexpr PageKind kPageKinds[] = {PageKind::Preview, PageKind::PastedWithoutDoctype,
                                   PageKind::PastedWithDoctype};

struct LayoutVariation {
    const char* name;
    std::vector<FieldText> fields;
    QStringList hotWords;
};

const QStringList kDefaultHotWords{"Quellox", "Brindova", "Zorvik"};

const LayoutVariation kLayoutVariations[] = {
    {"defaults", {}, kDefaultHotWords},
    {"border 2, text box 200, image 30",
     {{"cbbxiankuan", "2"}, {"edtwenbenkuan", "200"}, {"edtwenbentukuan", "30"}},
     kDefaultHotWords},
    {"top margin beyond the banner height", {{"edtdingbianju", "200"}, {"edtzidingyigao", "150"}}, kDefaultHotWords},
    {"top margin 10", {{"edtdingbianju", "10"}}, kDefaultHotWords},
    {"empty hot-words field", {}, {}},
    {"hot words in Chinese and with a blank", {}, {"连衣裙", "summer dress", "Quellox"}},
};

// Shop search words: plain, Chinese, and holding a blank.
const QStringList kSearchHotWords{"Quellox", "连衣裙", "summer dress"};

// application/x-www-form-urlencoded: UTF-8 bytes, "*-._" and alphanumerics kept, a blank as "+".
QByteArray formUrlEncoded(const QString& text) {
    return QUrl::toPercentEncoding(text, "* ", "~").replace(' ', '+');
}

// A query written in a link address: UTF-8 bytes percent-encoded, a blank as %20.
QByteArray urlQueryEncoded(const QString& text) { return QUrl::toPercentEncoding(text); }

}  // namespace

class SearchBoxInBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void engineDefaults_data();
    void engineDefaults();
    void controls_data() { layoutRows(); }
    void controls();
    void positioningBlock_data() { layoutRows(); }
    void positioningBlock();
    void bannerClipping_data() { layoutRows(); }
    void bannerClipping();
    void hotWordsLine_data() { layoutRows(); }
    void hotWordsLine();

    void keywordSubmission_data();
    void keywordSubmission();
    void hotWordLinkClick_data();
    void hotWordLinkClick();
    void readsBackAsTheBrowserWritesItAgain_data();
    void readsBackAsTheBrowserWritesItAgain();

private:
    void layoutRows();
    bool show(Settings settings, PageKind kind);
    bool measure(Settings settings, PageKind kind);
    Settings shopSettings() const;
    std::optional<SearchRequest> searchByClicking(const Target& target);
    QWidget* viewport() const { return view_.focusProxy(); }

    QTemporaryDir dir_;
    QWebEngineView view_;
    PopupOpeningPage* page_ = nullptr;
    ShopServer shop_;
    std::optional<Preview> preview_;
    MeasuredLayout measured_;
    ExpectedLayout expected_{};
};

void SearchBoxInBrowserTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    QVERIFY(dir_.isValid());
    QVERIFY(shop_.start());
    page_ = new PopupOpeningPage(&view_);
    // These pages are local files, which reach the shop's web addresses only with leave; the
    // shop page and the preview they stand for are not local and need none.
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view_.setPage(page_);
    view_.resize(1400, 900);
    view_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view_));
}

void SearchBoxInBrowserTest::init() {
    page_->closePopups();
    shop_.forgetSearches();
}

void SearchBoxInBrowserTest::layoutRows() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QStringList>("hotWords");
    for (const LayoutVariation& variation : kLayoutVariations)
        for (PageKind kind : kPageKinds)
            QTest::addRow("%s: %s", pageKindName(kind), variation.name)
                << settingsWith(variation.fields, variation.hotWords) << kind << variation.hotWords;
}

// Generates the page of this kind with the local banner image and loads it.
bool SearchBoxInBrowserTest::show(Settings settings, PageKind kind) {
    settings.mmozidingyi = localBannerCode(QDir(dir_.path()), parseWholeNumber(settings.edtzidingyigao));
    preview_ = generatePreview(settings);
    return loadAndWait(*page_, writePage(QDir(dir_.path()), kind, *preview_));
}

bool SearchBoxInBrowserTest::measure(Settings settings, PageKind kind) {
    if (!show(std::move(settings), kind) || !measureLayout(*page_, measured_)) return false;
    expected_ = expectedLayout(*preview_, kind, FontHeights{measured_.imageLineHeight, measured_.hotWordsLine.height});
    return true;
}

// The defaults, with the shop address pointing at the test's own shop.
Settings SearchBoxInBrowserTest::shopSettings() const {
    Settings settings = defaultSettings();
    settings.edtdizhi = shop_.address().toStdString();
    return settings;
}

// Clicks the target and waits for the search it sends; the one search, from one new window.
std::optional<SearchRequest> SearchBoxInBrowserTest::searchByClicking(const Target& target) {
    QSignalSpy received(&shop_, &ShopServer::searchReceived);
    clickAt(viewport(), target.point);
    if (!received.wait(kBrowserTimeoutMs) || page_->popupCount() != 1 || shop_.searches().size() != 1)
        return std::nullopt;
    return shop_.searches().first();
}

void SearchBoxInBrowserTest::engineDefaults_data() {
    QTest::addColumn<PageKind>("kind");
    for (PageKind kind : kPageKinds) QTest::addRow("%s", pageKindName(kind)) << kind;
}

// The figures the derivations take from the engine rather than from the settings.
void SearchBoxInBrowserTest::engineDefaults() {
    QFETCH(PageKind, kind);
    QVERIFY(measure(defaultSettings(), kind));
    QCOMPARE(measured_.compatMode, kind == PageKind::PastedWithDoctype ? "CSS1Compat" : "BackCompat");
    QCOMPARE(measured_.inputStyles.boxSizing, textInputIsBorderBoxSized(kind) ? "border-box" : "content-box");
    QCOMPARE(measured_.inputStyles.paddingTop, kEngineDefaults.textInputPaddingTop);
    QCOMPARE(measured_.inputStyles.paddingRight, kEngineDefaults.textInputPaddingRight);
    QCOMPARE(measured_.inputStyles.paddingBottom, kEngineDefaults.textInputPaddingBottom);
    QCOMPARE(measured_.buttonStyles.boxSizing, "border-box");
    QCOMPARE(measured_.buttonStyles.paddingTop, kEngineDefaults.buttonPaddingTop);
    QCOMPARE(measured_.buttonStyles.paddingLeft, kEngineDefaults.buttonPaddingSide);
    QCOMPARE(measured_.buttonStyles.paddingBottom, kEngineDefaults.buttonPaddingBottom);
    // A line holding only an image is the image's height in quirks mode; in standards mode
    // the line's strut adds the font's descent below the image's baseline.
    const double imageHeight = searchBoxSizes(preview_->settings).bannerHeight;
    if (kind == PageKind::PastedWithDoctype)
        QVERIFY2(measured_.imageLineHeight > imageHeight, "no descent below the image");
    else
        QCOMPARE(measured_.imageLineHeight, imageHeight);
}

void SearchBoxInBrowserTest::controls() {
    QFETCH(Settings, settings);
    QFETCH(PageKind, kind);
    QVERIFY(measure(settings, kind));
    const Settings& s = preview_->settings;
    // The settings' own figures reach the computed styles.
    const SearchBoxSizes size = searchBoxSizes(s);
    QCOMPARE(measured_.inputStyles.paddingLeft, size.imageWidth);
    QCOMPARE(measured_.inputStyles.borderWidth, size.border);
    QCOMPARE(measured_.buttonStyles.borderWidth, size.border);
    // Border-box sizes (W text box, P image, L border, H height, B button; see expectedLayout()):
    //   input width  preview, quirks border-box: W - 2L            (P and L inside it)
    //                pasted, quirks border-box:  W - P
    //                pasted, standards:          (W - P) + P + 2 (engine padding-right) + 2L
    //   input height preview: H;  pasted: line-height H + 1 + 1 (engine padding) + 2L
    //   button       width B (border-box);  height preview H, pasted H + 1 + 1 + 2L
    COMPARE_PX(measured_.input.width, expected_.input.width);
    COMPARE_PX(measured_.input.height, expected_.input.height);
    COMPARE_PX(measured_.button.width, expected_.button.width);
    COMPARE_PX(measured_.button.height, expected_.button.height);
    // The form starts at the block's left edge; the button follows the input on its line, or
    // starts the next line when both do not fit into the block's width.
    COMPARE_PX(measured_.input.left, expected_.input.left);
    COMPARE_PX(measured_.button.left, expected_.button.left);
    const bool measuredOneLine = measured_.button.top < measured_.input.bottom();
    QCOMPARE(measuredOneLine, expected_.oneLine);
    // Controls on one line share their text's baseline; the topmost starts the line.
    COMPARE_PX_WITHIN(measured_.input.top, expected_.input.top, kBaselineTolerance);
    COMPARE_PX_WITHIN(measured_.button.top, expected_.button.top, kBaselineTolerance);
    if (expected_.oneLine) COMPARE_PX(std::min(measured_.input.top, measured_.button.top), expected_.block.top);
}

void SearchBoxInBrowserTest::positioningBlock() {
    QFETCH(Settings, settings);
    QFETCH(PageKind, kind);
    QVERIFY(measure(settings, kind));
    // The banner sits at the body's margin (plus the preview's body padding) and is exactly
    // as large as its width and height settings, whatever the custom code holds.
    COMPARE_RECT(measured_.bannerInPage, expected_.bannerInPage);
    // width outerWidth, height the search box height; right edge at banner width - rightShift,
    // top at the image line's bottom - topShift (no shift when topShift is negative).
    COMPARE_RECT(measured_.block, expected_.block);
}

void SearchBoxInBrowserTest::bannerClipping() {
    QFETCH(Settings, settings);
    QFETCH(PageKind, kind);
    QVERIFY(measure(settings, kind));
    QCOMPARE(measured_.bannerOverflow, "hidden");
    // The image is wider than the banner: seen inside it, cut off at its right edge.
    QVERIFY(measured_.imageClipping.visiblePartHit);
    QVERIFY(measured_.imageClipping.outsideStrips > 0);
    QCOMPARE(measured_.imageClipping.outsideStripsHit, 0);
    const Rect measuredBox = measured_.input.united(measured_.button);
    const Rect banner{0, 0, measured_.bannerInPage.width, measured_.bannerInPage.height};
    QCOMPARE(banner.contains(measuredBox), expected_.searchBoxInsideBanner);
    for (const Clipping& control : {measured_.inputClipping, measured_.buttonClipping}) {
        QCOMPARE(control.visiblePartHit, control.hasVisiblePart);
        QCOMPARE(control.outsideStripsHit, 0);
    }
    const int stripsOutside = measured_.inputClipping.outsideStrips + measured_.buttonClipping.outsideStrips;
    QCOMPARE(stripsOutside > 0, !expected_.searchBoxInsideBanner);
}

void SearchBoxInBrowserTest::hotWordsLine() {
    QFETCH(Settings, settings);
    QFETCH(PageKind, kind);
    QFETCH(QStringList, hotWords);
    QVERIFY(measure(settings, kind));
    COMPARE_PX(measured_.hotWordsLine.left, expected_.hotWordsLine.left);
    COMPARE_PX(measured_.hotWordsLine.width, expected_.hotWordsLine.width);
    COMPARE_PX_WITHIN(measured_.hotWordsLine.top, expected_.hotWordsLine.top,
                      kind == PageKind::Preview ? kBaselineTolerance : 0.01);
    // A button that wrapped below the input can run into the line under the form.
    QCOMPARE(measured_.button.overlaps(measured_.hotWordsLine), expected_.buttonUnderHotWords);
    QCOMPARE(measured_.hotWordLinks.size(), hotWords.size());
    for (qsizetype i = 0; i < hotWords.size(); ++i) {
        QCOMPARE(measured_.hotWordLinks[i].text, hotWords[i]);
        const QUrl link(measured_.hotWordLinks[i].href);
        QCOMPARE(link.adjusted(QUrl::RemoveQuery).toString(),
                 QString::fromStdString(preview_->settings.edtdizhi) + "/search.htm");
        QCOMPARE(QUrlQuery(link).queryItemValue("keyword", QUrl::FullyDecoded), hotWords[i]);
    }
    if (hotWords.isEmpty())
        QCOMPARE(measured_.hotWordsLineText, QString());
    else
        QVERIFY2(measured_.hotWordsLineText.startsWith(QStringLiteral("热搜：") + hotWords.first()),
                 qPrintable(measured_.hotWordsLineText));
}

void SearchBoxInBrowserTest::keywordSubmission_data() {
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("preview: latin keyword") << PageKind::Preview << "Brindova";
    QTest::newRow("preview: chinese keyword") << PageKind::Preview << "连衣裙";
    QTest::newRow("preview: keyword with a blank") << PageKind::Preview << "summer dress";
    QTest::newRow("pasted without doctype: chinese keyword with a blank")
        << PageKind::PastedWithoutDoctype << "夏季 连衣裙";
    QTest::newRow("pasted with doctype: chinese keyword") << PageKind::PastedWithDoctype << "连衣裙";
}

void SearchBoxInBrowserTest::keywordSubmission() {
    QFETCH(PageKind, kind);
    QFETCH(QString, keyword);
    const Settings settings = shopSettings();
    QVERIFY(show(settings, kind));

    const Target input = keywordInput(*page_);
    QVERIFY2(input.reachable, "no part of the keyword input can be clicked");
    clickAt(viewport(), input.point);
    selectAll(viewport());
    typeText(viewport(), keyword);
    QTRY_COMPARE_WITH_TIMEOUT(keywordInputValue(*page_), keyword, kBrowserTimeoutMs);

    const Target button = searchButton(*page_);
    QVERIFY2(button.reachable, "no part of the search button can be clicked");
    const std::optional<SearchRequest> request = searchByClicking(button);
    QVERIFY2(request, "no single search reached the shop in a new window");
    QCOMPARE(request->method, "POST");
    QCOMPARE(request->path, "/search.htm");
    QCOMPARE(request->rawQuery, "search=y&v=1");
    QCOMPARE(formField(request->body, "keyword"), keyword);
    QCOMPARE(request->body, "keyword=" + formUrlEncoded(keyword) + "&submit=" +
                               formUrlEncoded(QString::fromStdString(settings.edtanniuwenzi)));
}

void SearchBoxInBrowserTest::hotWordLinkClick_data() {
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QString>("word");
    QTest::newRow("preview: latin hot word") << PageKind::Preview << kSearchHotWords[0];
    QTest::newRow("preview: chinese hot word") << PageKind::Preview << kSearchHotWords[1];
    QTest::newRow("preview: hot word with a blank") << PageKind::Preview << kSearchHotWords[2];
    QTest::newRow("pasted without doctype: chinese hot word") << PageKind::PastedWithoutDoctype << kSearchHotWords[1];
    QTest::newRow("pasted with doctype: hot word with a blank") << PageKind::PastedWithDoctype << kSearchHotWords[2];
}

void SearchBoxInBrowserTest::hotWordLinkClick() {
    QFETCH(PageKind, kind);
    QFETCH(QString, word);
    Settings settings = shopSettings();
    settings.edtreci = hotWordsField(kSearchHotWords);
    QVERIFY(show(settings, kind));

    const Target link = hotWordLink(*page_, word);
    QVERIFY2(link.reachable, "no part of the hot word can be clicked");
    const std::optional<SearchRequest> request = searchByClicking(link);
    QVERIFY2(request, "no single search reached the shop in a new window");
    QCOMPARE(request->method, "GET");
    QCOMPARE(request->path, "/search.htm");
    QCOMPARE(request->query.queryItemValue("keyword", QUrl::FullyDecoded), word);
    QCOMPARE(request->rawQuery, "keyword=" + urlQueryEncoded(word));
    QCOMPARE(request->body, QByteArray());
}

// The page as the browser writes it again (what a shop editor that keeps its own copy of the
// page saves): the settings read from it are those the code was made from; the banner's code
// is what the browser wrote of it.
void SearchBoxInBrowserTest::readsBackAsTheBrowserWritesItAgain_data() {
    QTest::addColumn<Settings>("settings");
    const std::vector<FieldText> placed{{"cbbxiankuan", "2"}, {"edtdingbianju", "12"}, {"edtyoubianju", "7"},
                                        {"edtwenbentukuan", "30"}, {"edtguanjianzi", "夏季 连衣裙"}};
    const std::vector<FieldText> escaped{{"edtguanjianzi", "a\"b'c<d>&e"}, {"edtanniuwenzi", "搜 & \"找\""},
                                         {"edtsexi", "#f30;x:\"y"}, {"edtwenbenbeijing", "a b'c\")d.png"}};
    for (const char* modern : {"0", "1"}) {
        const char* layout = modern[0] == '1' ? "modern" : "classic";
        const auto row = [&](const char* name, std::vector<FieldText> fields, const QStringList& hotWords) {
            fields.push_back({"chkxiandai", modern});
            QTest::addRow("%s: %s", layout, name) << settingsWith(fields, hotWords);
        };
        row("defaults", {}, kDefaultHotWords);
        row("placed, a Chinese keyword and hot words", placed, kSearchHotWords);
        row("no hot words", {}, {});
        if (modern[0] == '1') row("quotes, markup and references in the texts", escaped, {"R&D", "<b>", "say \"hi\""});
    }
}

void SearchBoxInBrowserTest::readsBackAsTheBrowserWritesItAgain() {
    QFETCH(Settings, settings);
    QVERIFY(show(settings, PageKind::PastedWithDoctype));
    const QString html = evaluate(*page_, QStringLiteral("document.documentElement.outerHTML")).toString();
    QVERIFY2(!html.contains(QString::fromStdString(preview_->searchBoxCode)), "the browser wrote the code again");

    const ReadCode read = readCode(html.toStdString(), defaultSettings());
    QCOMPARE(read.kind, CodeKind::Combined);
    // An empty hot-words line holds no colour, which then stays as given.
    QStringList warned;
    for (const ReadWarning& warning : read.warnings) warned << QString::fromStdString(warning.english);
    const QStringList expectedWarnings =
        settings.edtreci.empty() ? QStringList{"edtrecise: the hot-words line is empty and holds no colour: kept as it was"}
                                 : QStringList{};
    QCOMPARE(warned, expectedWarnings);
    for (const SettingField& field : settingFields()) {
        if (field.name == "mmozidingyi") continue;
        QVERIFY2(read.settings.*field.text == preview_->settings.*field.text,
                 qPrintable(QStringLiteral("%1: read \"%2\", made from \"%3\"")
                                .arg(QString::fromUtf8(field.name.data(), qsizetype(field.name.size())),
                                     QString::fromStdString(read.settings.*field.text),
                                     QString::fromStdString(preview_->settings.*field.text))));
    }
    QVERIFY(read.settings.mmozidingyi.starts_with("<img"));
    QVERIFY(read.settings.mmozidingyi.find(kBannerImageFile) != std::string::npos);
}

QTEST_MAIN(SearchBoxInBrowserTest)

#include "searchbox_browser_test.moc"
