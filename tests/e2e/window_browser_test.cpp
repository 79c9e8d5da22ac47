#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>

#include "codegen/wholenumber.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/preview/windowopeningpage.h"
#include "ui/panel/settingsform.h"

#include "browser.h"
#include "expectedlayout.h"
#include "generatedpages.h"
#include "localfiles.h"
#include "pagemeasure.h"
#include "pastedlayout.h"
#include "searchboxsizes.h"
#include "shopserver.h"

using namespace pelmora;
using namespace pelmora::e2e;
using namespace pelmora::testing;

Q_DECLARE_METATYPE(pelmora::Settings)

namespace {

const QString kBodyText = QStringLiteral("document.body.innerText");
const QByteArray kShopName = "shop.test";

// The shop's address under its name, with the scheme given.
QString underShopName(const ShopServer& shop, const QString& scheme) {
    QUrl address(shop.address());
    address.setScheme(scheme);
    address.setHost(QString::fromLatin1(kShopName));
    return address.toString();
}

}  // namespace

// The window's own browser after "调试效果": the page it shows is the preview the browser tests
// of the generated code lay out, with the same text and the same keyword input; in the modern
// layout, the page the shop shows.
class WindowPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewInWindow_data();
    void previewInWindow();
    void modernPreviewInWindow_data();
    void modernPreviewInWindow();
    void searchesFromTheModernPreviewReachTheShop();
    void previewIsASecurePage_data();
    void previewIsASecurePage();
    void windowClosedByAPageGoes_data();
    void windowClosedByAPageGoes();
    void pageDialogLeavesTheWindowUsable();
    void searchesFromThePreviewOpenWindows();

private:
    QWebEnginePage& windowPage() const { return *fixture_.browser().page(); }
    std::optional<SearchRequest> searchByClicking(ShopServer& shop, const Target& target);
    // The browser windows the window's pages opened.
    qsizetype openedWindows() const;

    WindowFixture fixture_;
    std::unique_ptr<QWebEnginePage> ownPage_;
};

void WindowPreviewTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    // The shops of these tests are on this machine under a name of the web's: pages treat
    // addresses of this machine as secure, a shop's never. Read when the window's engine starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " \"--host-resolver-rules=MAP " +
                                              kShopName + " 127.0.0.1\"");
    QVERIFY(fixture_.open());
    fixture_.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture_.window()));
    ownPage_ = std::make_unique<QWebEnginePage>();
}

void WindowPreviewTest::cleanupTestCase() {
    ownPage_.reset();
    fixture_.tearDown();
}

void WindowPreviewTest::previewInWindow_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("hotWords");
    const QStringList defaults{"Quellox", "Brindova", "Zorvik"};
    const QStringList chineseAndBlank{"连衣裙", "summer dress"};
    QTest::newRow("nominal: defaults") << settingsWith({}, defaults) << defaults;
    QTest::newRow("nominal: border 2, text box 200, image 30")
        << settingsWith({{"cbbxiankuan", "2"}, {"edtwenbenkuan", "200"}, {"edtwenbentukuan", "30"}}, defaults)
        << defaults;
    QTest::newRow("nominal: hot words in Chinese and with a blank")
        << settingsWith({}, chineseAndBlank) << chineseAndBlank;
    QTest::newRow("edge: empty hot-words field") << settingsWith({}, {}) << QStringList();
}

void WindowPreviewTest::previewInWindow() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, hotWords);
    settings.mmozidingyi = localBannerCode(QDir::current(), parseWholeNumber(settings.edtzidingyigao));
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    QVERIFY(fixture_.messages().shown.empty());

    // The window shows the file it wrote into the current directory (previewAndWait checks the
    // address), byte for byte the preview page that the layout tests load.
    const Preview preview = generatePreview(settings);
    QCOMPARE(fileBytes(fixture_.previewPath()), previewFileOf(preview));

    // The same text as that page shown from its own file: the hot-words line, label first.
    QVERIFY(loadAndWait(*ownPage_, writePage(QDir::current(), PageKind::Preview, preview)));
    const QString shownText = evaluate(windowPage(), kBodyText).toString();
    QCOMPARE(shownText, evaluate(*ownPage_, kBodyText).toString());
    if (hotWords.isEmpty()) QCOMPARE(shownText, QString());
    qsizetype at = hotWords.isEmpty() ? 0 : shownText.indexOf(QStringLiteral("热搜："));
    QVERIFY2(at == 0, qPrintable(shownText));
    for (const QString& word : hotWords) {
        at = shownText.indexOf(word, at);
        QVERIFY2(at >= 0, qPrintable(word + " missing from " + shownText));
    }

    // The keyword input as the box model gives it in the preview: W - 2L wide, border-box.
    MeasuredLayout shown;
    QVERIFY(measureLayout(windowPage(), shown));
    const ExpectedLayout expected =
        expectedLayout(preview, PageKind::Preview, FontHeights{shown.imageLineHeight, shown.hotWordsLine.height});
    QCOMPARE(shown.input.width, expected.input.width);
    QCOMPARE(shown.input.width, static_cast<double>(preview.numbers.previewInputWidth));
}

void WindowPreviewTest::modernPreviewInWindow_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("hotWords");
    const QStringList defaults{"Quellox", "Brindova", "Zorvik"};
    const QStringList chinese{"连衣裙", "夏季新款"};
    QTest::newRow("nominal: defaults") << settingsWith({}, defaults) << defaults;
    QTest::newRow("nominal: border 2, image 30, text box 120, button 40, height 24")
        << settingsWith({{"cbbxiankuan", "2"},
                         {"edtwenbentukuan", "30"},
                         {"edtwenbenkuan", "120"},
                         {"edtanniukuan", "40"},
                         {"edtgaodu", "24"}},
                        defaults)
        << defaults;
    QTest::newRow("nominal: top margin 10, right margin 30, Chinese hot words")
        << settingsWith({{"edtdingbianju", "10"}, {"edtyoubianju", "30"}}, chinese) << chinese;
    QTest::newRow("edge: numbers typed in hexadecimal and after blanks, no hot words")
        << settingsWith({{"edtwenbenkuan", "$B4"}, {"edtgaodu", " 30"}, {"edtdingbianju", "0x0C"}}, {}) << QStringList();
    QTest::newRow("edge: top margin 0 and beyond the banner's height")
        << settingsWith({{"edtdingbianju", "200"}}, defaults) << defaults;
}

// With "现代排版" checked the window shows the shop's view: a standards-mode page whose search
// box lays out as the fields say, measured in the window's own browser.
void WindowPreviewTest::modernPreviewInWindow() {
    QFETCH(Settings, settings);
    QFETCH(QStringList, hotWords);
    settings.chkxiandai = "1";
    settings.mmozidingyi = localBannerCode(QDir::current(), parseWholeNumber(settings.edtzidingyigao));
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    QVERIFY(fixture_.messages().shown.empty());
    QCOMPARE(fileBytes(fixture_.previewPath()), previewFileOf(generatePreview(settings)));

    const PastedLayout m = PastedLayout::fromFigures(
        evaluateObject(windowPage(), "JSON.stringify((" + PastedLayout::measureFunction() + ")())"));
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.compatMode, QStringLiteral("CSS1Compat"));
    QVERIFY(m.inBanner);
    const SearchBoxSizes size = searchBoxSizes(settings);
    // The banner as large as its fields; the controls W × H and B × H side by side, the block
    // T below its top and R left of its right edge; the hot words 5 px below the controls.
    QCOMPARE(m.banner.box.width, size.bannerWidth);
    QCOMPARE(m.banner.box.height, size.bannerHeight);
    const double left = size.controlsLeft();
    QCOMPARE(m.input.box.left, left);
    QCOMPARE(m.input.box.top, size.topMargin);
    QCOMPARE(m.input.box.width, size.textBoxWidth);
    QCOMPARE(m.input.box.height, size.height);
    QCOMPARE(m.button.box.left, left + size.textBoxWidth);
    QCOMPARE(m.button.box.top, size.topMargin);
    QCOMPARE(m.button.box.width, size.buttonWidth);
    QCOMPARE(m.button.box.height, size.height);
    QCOMPARE(m.block.box.width, size.controlsWidth());
    QCOMPARE(m.input.borderWidths[0], size.border);
    QCOMPARE(m.button.borderWidths[3], size.border);
    QCOMPARE(m.input.paddings[3], size.imageWidth);
    QCOMPARE(m.input.paddings[1], 0.0);
    QCOMPARE(m.hotWordsLine.box.top, size.topMargin + size.height + 5);
    QCOMPARE(m.hotWordsLine.box.left, left);
    QCOMPARE(m.links.size(), hotWords.size());
    for (qsizetype i = 0; i < hotWords.size(); ++i) QCOMPARE(m.links[i].text, hotWords[i]);
    // Beyond the banner's height the block is out of its visible part.
    const bool centresInBanner = size.topMargin + size.height / 2 < size.bannerHeight;
    QCOMPARE(m.input.seenAtCentre, centresInBanner);
    QCOMPARE(m.button.seenAtCentre, centresInBanner);
}

qsizetype WindowPreviewTest::openedWindows() const {
    const QList<QWebEngineView*> views = fixture_.browser().findChildren<QWebEngineView*>();
    return std::count_if(views.cbegin(), views.cend(), [](const QWidget* view) { return view->isWindow(); });
}

std::optional<SearchRequest> WindowPreviewTest::searchByClicking(ShopServer& shop, const Target& target) {
    QSignalSpy received(&shop, &ShopServer::searchReceived);
    clickAt(fixture_.browser().focusProxy(), target.point);
    if (!received.wait(kBrowserTimeoutMs) || shop.searches().size() != 1) return std::nullopt;
    const SearchRequest request = shop.searches().first();
    shop.forgetSearches();
    return request;
}

// From the modern preview the form and a hot word reach the shop, as from the shop page.
// The modern code searches over https whatever address was typed: the shop is an https one, whose
// throw-away certificate the suite's browser is told to take.
void WindowPreviewTest::searchesFromTheModernPreviewReachTheShop() {
    ShopServer shop;
    QVERIFY(shop.startSecure(makeThrowAwayCertificate(QStringLiteral("127.0.0.1"))));
    Settings settings = defaultSettings();
    settings.chkxiandai = "1";
    settings.edtdizhi = shop.address().toStdString();
    settings.edtreci = "Quellox|连衣裙";
    settings.edtdingbianju = "20";
    settings.edtyoubianju = "40";
    settings.mmozidingyi = localBannerCode(QDir::current(), parseWholeNumber(settings.edtzidingyigao));
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    QCOMPARE(evaluate(windowPage(), QStringLiteral("document.compatMode")).toString(), QStringLiteral("CSS1Compat"));

    const Target button = searchButton(windowPage());
    QVERIFY2(button.centreReachable, qPrintable(button.atCentre));
    const std::optional<SearchRequest> submitted = searchByClicking(shop, button);
    QVERIFY2(submitted, "the form's search did not reach the shop");
    QCOMPARE(submitted->method, "POST");
    QCOMPARE(submitted->path, "/search.htm");
    QCOMPARE(submitted->rawQuery, "search=y&v=1");
    QCOMPARE(submitted->body, "keyword=Zorvik&submit=Search");
    QCOMPARE(openedWindows(), 1);

    const Target link = hotWordLink(windowPage(), QStringLiteral("连衣裙"));
    QVERIFY2(link.centreReachable, qPrintable(link.atCentre));
    const std::optional<SearchRequest> followed = searchByClicking(shop, link);
    QVERIFY2(followed, "the hot word's search did not reach the shop");
    QCOMPARE(followed->method, "GET");
    QCOMPARE(followed->query.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("连衣裙"));
    QCOMPARE(openedWindows(), 2);
    closeOpenedWindows(fixture_.browser());
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(), 0, kBrowserTimeoutMs);
}

void WindowPreviewTest::previewIsASecurePage_data() {
    QTest::addColumn<QString>("modern");  // chkxiandai
    QTest::newRow("classic layout") << "0";
    QTest::newRow("modern layout") << "1";
}

// The preview is shown as the shop's https pages are: a secure page, which asks for an http image
// of the custom code over https (an https server answers it, at its size) and whose search goes
// where the code sends it: the classic code's to the http address typed, which this engine sends
// from an https page as from the preview, with no warning page of its own; the warnings line
// names each http address. Without the secure page the image would be asked for over http from
// the https server, and would not load.
void WindowPreviewTest::previewIsASecurePage() {
    QFETCH(QString, modern);
    ShopServer imageHost;
    QVERIFY(imageHost.startSecure(makeThrowAwayCertificate(QString::fromLatin1(kShopName))));
    QImage image(13, 6, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    imageHost.serve("/ad.png", "image/png", pngBytes(image));
    ShopServer plainShop;
    QVERIFY(plainShop.start());
    const QString imageAddress = underShopName(imageHost, QStringLiteral("http")) + QStringLiteral("/ad.png");
    const QString shopAddress = underShopName(plainShop, QStringLiteral("http"));

    Settings settings = defaultSettings();
    settings.chkxiandai = modern.toStdString();
    settings.edtdizhi = shopAddress.toStdString();
    settings.mmozidingyi = localBannerCode(QDir::current(), parseWholeNumber(settings.edtzidingyigao)) +
                           QStringLiteral("<img id=\"ad\" style=\"position:absolute;left:0;bottom:0\" src=\"%1\">").arg(imageAddress).toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());

    QCOMPARE(evaluate(windowPage(), QStringLiteral("location.protocol + ' ' + isSecureContext")).toString(),
             QStringLiteral("https: true"));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(windowPage(), QStringLiteral("document.getElementById('ad').complete")).toBool(),
                             kBrowserTimeoutMs);
    QCOMPARE(evaluate(windowPage(), QStringLiteral("(ad => ad.naturalWidth + 'x' + ad.naturalHeight)"
                                                   "(document.getElementById('ad'))"))
                 .toString(),
             QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    QVERIFY(std::any_of(imageHost.requests().cbegin(), imageHost.requests().cend(),
                        [](const SearchRequest& request) { return request.path == "/ad.png"; }));

    const QString warnings = fixture_.control<QLabel>("lblwarnings").text();
    QVERIFY2(warnings.contains(QStringLiteral("自定义代码中的 %1 是 http 地址").arg(imageAddress)), qPrintable(warnings));
    QCOMPARE(warnings.contains(QStringLiteral("店铺地址 %1 是 http 地址").arg(shopAddress)), modern == "0");
    if (modern == "1") return;

    const Target button = searchButton(windowPage());
    QVERIFY(button.reachable);
    const std::optional<SearchRequest> submitted = searchByClicking(plainShop, button);
    QVERIFY2(submitted, "the classic form's search did not reach the http shop");
    QCOMPARE(submitted->method, "POST");
    QCOMPARE(formField(submitted->body, QStringLiteral("keyword")), QString::fromStdString(settings.edtguanjianzi));
    QCOMPARE(openedWindows(), 1);
    closeOpenedWindows(fixture_.browser());
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(), 0, kBrowserTimeoutMs);
}

void WindowPreviewTest::windowClosedByAPageGoes_data() {
    QTest::addColumn<QByteArray>("page");  // the page the preview's link opens
    QTest::addColumn<QByteArray>("closed");  // the page whose window closes
    QTest::addColumn<int>("windowsLeft");
    QTest::newRow("nominal: the opened page closes its window") << QByteArray("/closes-itself")
                                                                << QByteArray("/closes-itself") << 0;
    QTest::newRow("nominal: an opened page closes the window it opened")
        << QByteArray("/opens-and-closes") << QByteArray("/stays") << 1;
}

// A page's window.close() closes a window it or its opener opened, so windows do not pile up.
void WindowPreviewTest::windowClosedByAPageGoes() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, closed);
    QFETCH(int, windowsLeft);
    ShopServer server;
    QVERIFY(server.start());
    server.serve("/closes-itself", "text/html", "<p>closing</p><script>window.close()</script>");
    server.serve("/stays", "text/html", "<p>staying</p>");
    server.serve("/opens-and-closes", "text/html",
                 "<p>opening</p><script>const opened = window.open('/stays');"
                 "opened.addEventListener('load', () => opened.close());</script>");
    Settings settings = defaultSettings();
    settings.mmozidingyi = QStringLiteral(R"html(<a style="position:fixed;left:0;top:0;width:200px;height:100px"
        href="%1" target="_blank">open</a>)html")
                               .arg(server.address() + QString::fromLatin1(page))
                               .toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    const auto pageRequested = [&] {
        return std::any_of(server.requests().cbegin(), server.requests().cend(),
                           [&](const SearchRequest& request) { return request.path == closed; });
    };
    clickAt(fixture_.browser().focusProxy(), QPointF(100, 50));
    QTRY_VERIFY_WITH_TIMEOUT(pageRequested(), kBrowserTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(), windowsLeft, kBrowserTimeoutMs);
    closeOpenedWindows(fixture_.browser());
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(), 0, kBrowserTimeoutMs);
}

// A page's dialog waits for nobody and takes no keys: while it is up, no window of the program
// is blocked, a click on "调试效果" shows the next preview, and the panel takes what is typed.
// (The preview runs no script; the dialog comes from a page its link opens.)
void WindowPreviewTest::pageDialogLeavesTheWindowUsable() {
    ShopServer server;
    QVERIFY(server.start());
    server.serve("/alerts", "text/html", "<p>alerting</p><script>alert('from the page')</script>");
    Settings settings = defaultSettings();
    settings.mmozidingyi = QStringLiteral(R"html(<a style="position:fixed;left:0;top:0;width:200px;height:100px"
        href="%1/alerts" target="_blank">open</a>)html")
                               .arg(server.address())
                               .toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    const auto pageDialog = []() -> QMessageBox* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
        return nullptr;
    };
    clickAt(fixture_.browser().focusProxy(), QPointF(100, 50));
    QTRY_VERIFY_WITH_TIMEOUT(pageDialog() != nullptr, kBrowserTimeoutMs);
    // Once its page has loaded, the window shows, and stays after the next preview.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(fixture_.browser().children().cbegin(), fixture_.browser().children().cend(),
                                         [](const QObject* child) {
                                             const auto* window = qobject_cast<const QWidget*>(child);
                                             return window && window->isWindow() && window->isVisible();
                                         }),
                             kBrowserTimeoutMs);
    QCOMPARE(pageDialog()->text(), QStringLiteral("from the page"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(pageDialog()->testAttribute(Qt::WA_ShowWithoutActivating));
    fillFieldsWithSettings(fixture_.window(), defaultSettings());
    auto& preview = fixture_.control<QPushButton>("btntiaoshi");
    QVERIFY(fixture_.loadsAfter([&](const QUrl& shown) { return shown == fixture_.previewAddress(); },
                                [&] { QTest::mouseClick(&preview, Qt::LeftButton); }));
    QCOMPARE(fileBytes(fixture_.previewPath()), previewFileOf(generatePreview(defaultSettings())));
    pageDialog()->close();
    closeOpenedWindows(fixture_.browser());
}

// The search box's form and hot words aim at a new window; from the preview each opens one,
// and the search reaches the shop from there. Closing the main window closes them too.
void WindowPreviewTest::searchesFromThePreviewOpenWindows() {
    ShopServer shop;
    QVERIFY(shop.start());
    Settings settings = defaultSettings();
    settings.edtdizhi = shop.address().toStdString();
    settings.mmozidingyi = localBannerCode(QDir::current(), parseWholeNumber(settings.edtzidingyigao));
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());

    const Target button = searchButton(windowPage());
    QVERIFY(button.reachable);
    const std::optional<SearchRequest> submitted = searchByClicking(shop, button);
    QVERIFY2(submitted, "the form's search did not reach the shop");
    QCOMPARE(submitted->method, "POST");
    QCOMPARE(submitted->rawQuery, "search=y&v=1");
    QCOMPARE(formField(submitted->body, "keyword"), QString::fromStdString(settings.edtguanjianzi));
    QCOMPARE(openedWindows(), 1);

    const Target link = hotWordLink(windowPage(), QStringLiteral("Brindova"));
    QVERIFY(link.reachable);
    const std::optional<SearchRequest> followed = searchByClicking(shop, link);
    QVERIFY2(followed, "the hot word's search did not reach the shop");
    QCOMPARE(followed->method, "GET");
    QCOMPARE(followed->rawQuery, "keyword=Brindova");
    QCOMPARE(openedWindows(), 2);

    // Closing the main window (the last use of it in this suite) closes the windows it opened.
    QVERIFY(fixture_.window().close());
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(), 0, kBrowserTimeoutMs);
}

QTEST_MAIN(WindowPreviewTest)

#include "window_browser_test.moc"
