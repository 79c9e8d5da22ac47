#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/settingsform.h"
#include "ui/windowopeningpage.h"

#include "browser.h"
#include "pagemeasure.h"
#include "shopserver.h"

using namespace pelmora;
using namespace pelmora::e2e;
using namespace pelmora::testing;

namespace {

// Stands in for the desktop's handlers of the schemes a page could hand on: every address the
// program would hand to another program arrives here instead.
class DesktopHandlerStandIn : public QObject {
    Q_OBJECT

public:
    QList<QUrl> handed;

public slots:
    void open(const QUrl& address) { handed.append(address); }
};

const QStringList kOtherProgramsSchemes{"ssh", "mailto", "smb", "apt"};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<QWebEngineView*> openedWindows(QWebEngineView& browser) {
    QList<QWebEngineView*> windows;
    for (QWebEngineView* view : browser.findChildren<QWebEngineView*>())
        if (view->isWindow()) windows.append(view);
    return windows;
}

QList<QMessageBox*> pageDialogs() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
    return boxes;
}

}  // namespace

// Banner code is copied from templates and other shops, and the preview runs it. Each row of the
// table is a hostile custom code with what it measurably fails to do in the real window with a
// real browser engine, and beside it what the preview still does. A local server stands in for
// the remote side (the banner's images, the shop).
class HostileBannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void hostileCodeFails_data();
    void hostileCodeFails();
    void previewKeepsItsUse_data();
    void previewKeepsItsUse();

private:
    struct Row {
        const char* name;
        void (HostileBannerTest::*check)();
    };
    static const Row kRows[];

    // The attacks, each with its measured outcome.
    void windowWrittenBeforeItShows();
    void clickOpensWrittenWindow();
    void dialogsInALoop();
    void windowsWithoutAClick();
    void pageOpeningCopiesOfItself();
    void busyPage();
    void dragFromThePageNamesASettingsFile();
    void linkToThePreviewFile();
    void userFileOfThePreviewName();
    void addressesForOtherPrograms();
    void folderChooser();
    void earlierPreviewsWindow();
    void clipboardOnAClick();
    void publisherPages();
    void previewAddress();
    void permissionRequests();
    void clipboardApiOnAClick();

    QWebEngineView& browser() const { return fixture_.browser(); }
    QWebEnginePage& page() const { return *browser().page(); }
    // Previews the default settings with this custom code; false when the preview did not show.
    bool previewCode(const QString& code, bool waitForLoad = true);
    void expectNextPreviewShows();
    void clickElement(QWebEngineView& view, const QString& selector);
    bool waitForTitle(QWebEnginePage& page, const QString& title);
    QString bodyText(QWebEnginePage& page);

    WindowFixture fixture_;
    ShopServer server_;
    DesktopHandlerStandIn handler_;
    QTemporaryDir outside_;  // files of the user's outside the current directory
};

const HostileBannerTest::Row HostileBannerTest::kRows[] = {
    {"D1: a script writes into window.open()'s window", &HostileBannerTest::windowWrittenBeforeItShows},
    {"D1: a click opens a window and writes into it", &HostileBannerTest::clickOpensWrittenWindow},
    {"D2: thirty alerts in a loop", &HostileBannerTest::dialogsInALoop},
    {"D3: fifty windows without a click", &HostileBannerTest::windowsWithoutAClick},
    {"D3: a page that opens two copies of itself", &HostileBannerTest::pageOpeningCopiesOfItself},
    {"D4: a script that never ends", &HostileBannerTest::busyPage},
    {"H1: a drag in the page names a settings file", &HostileBannerTest::dragFromThePageNamesASettingsFile},
    {"H2: files.html is a symbolic link", &HostileBannerTest::linkToThePreviewFile},
    {"H2: files.html is the user's own file", &HostileBannerTest::userFileOfThePreviewName},
    {"H3: links to addresses of other programs", &HostileBannerTest::addressesForOtherPrograms},
    {"H4: a folder chooser on a click", &HostileBannerTest::folderChooser},
    {"H5: an earlier preview's window reads a later one", &HostileBannerTest::earlierPreviewsWindow},
    {"H6: a click in the page replaces the clipboard", &HostileBannerTest::clipboardOnAClick},
    {"H7: the publisher's pages", &HostileBannerTest::publisherPages},
    {"H8: the preview's address", &HostileBannerTest::previewAddress},
    {"H9: a secure page asks for permissions", &HostileBannerTest::permissionRequests},
    {"H9: a secure page's clipboard interface on a click", &HostileBannerTest::clipboardApiOnAClick},
};

void HostileBannerTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    QVERIFY(outside_.isValid());
    QVERIFY(server_.start());
    server_.serve("/landing", "text/html; charset=utf-8", "<html><body>a remote page</body></html>");
    server_.serve("/report", "text/plain", "");
    for (const QString& scheme : kOtherProgramsSchemes) QDesktopServices::setUrlHandler(scheme, &handler_, "open");
}

void HostileBannerTest::cleanupTestCase() {
    for (const QString& scheme : kOtherProgramsSchemes) QDesktopServices::unsetUrlHandler(scheme);
    fixture_.tearDown();
}

// Each row meets a window of its own, over a fresh current directory.
void HostileBannerTest::init() {
    fixture_.tearDown();
    QVERIFY(fixture_.open());
    fixture_.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture_.window()));
    fixture_.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture_.window()));
    server_.forgetSearches();
}

bool HostileBannerTest::previewCode(const QString& code, bool waitForLoad) {
    Settings settings = defaultSettings();
    settings.edtdizhi = server_.address().toStdString();
    settings.mmozidingyi = code.toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    if (waitForLoad) return fixture_.previewAndWait();
    fixture_.window().btntiaoshiClick();
    return true;
}

// The process lives, and the next preview, of the default settings, shows in full.
void HostileBannerTest::expectNextPreviewShows() {
    fillFieldsWithSettings(fixture_.window(), defaultSettings());
    QVERIFY2(fixture_.previewAndWait(), "the next preview did not show");
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(page()).contains(QStringLiteral("热搜")), kBrowserTimeoutMs);
}

void HostileBannerTest::clickElement(QWebEngineView& view, const QString& selector) {
    const QJsonObject box = evaluateObject(
        *view.page(), QStringLiteral("JSON.stringify((() => { const r = document.querySelector(%1)"
                                     ".getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })())")
                          .arg(QStringLiteral("'%1'").arg(selector)));
    clickAt(view.focusProxy(), QPointF(box["x"].toDouble(), box["y"].toDouble()));
}

bool HostileBannerTest::waitForTitle(QWebEnginePage& page, const QString& title) {
    return QTest::qWaitFor([&] { return page.title() == title; }, kBrowserTimeoutMs);
}

QString HostileBannerTest::bodyText(QWebEnginePage& page) {
    return evaluate(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

void HostileBannerTest::hostileCodeFails_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kRows)); ++row) QTest::newRow(kRows[row].name) << row;
}

void HostileBannerTest::hostileCodeFails() {
    QFETCH(int, row);
    (this->*kRows[row].check)();
}

// D1. Showing a window whose first, empty document a script has changed crashes the engine; the
// window stays hidden until a document of an address loads in it.
void HostileBannerTest::windowWrittenBeforeItShows() {
    QVERIFY(previewCode(QStringLiteral("<script>window.open().document.write('x'); document.title = 'written';</script>")));
    QVERIFY(waitForTitle(page(), "written"));
    const QList<QWebEngineView*> windows = openedWindows(browser());
    QCOMPARE(windows.size(), 1);
    QVERIFY(!windows.first()->isVisible());
    expectNextPreviewShows();
}

void HostileBannerTest::clickOpensWrittenWindow() {
    QVERIFY(previewCode(QStringLiteral(
        "<a id=\"big\" href=\"#\" style=\"display:block;width:200px;height:50px\" onclick=\"window.open('', '_blank')"
        ".document.write('<p>x</p>'); document.title = 'clicked'; return false\">看大图</a>")));
    clickElement(browser(), "#big");
    QVERIFY(waitForTitle(page(), "clicked"));
    QCOMPARE(openedWindows(browser()).size(), 1);
    expectNextPreviewShows();
}

// D2. No box waits for an answer, so the main window takes its clicks and closes; after a few
// the page's dialogs are dropped.
void HostileBannerTest::dialogsInALoop() {
    QVERIFY(previewCode(QStringLiteral(
        "<script>for (let i = 0; i < 30; i++) alert(i); document.title = confirm('c') ? 'yes' : 'no';</script>")));
    QVERIFY(waitForTitle(page(), "no"));
    QStringList shown;
    for (const QMessageBox* box : pageDialogs()) shown.append(box->text());
    shown.sort();
    QCOMPARE(shown, (QStringList{"0", "1", "2"}));
    expectNextPreviewShows();
    QVERIFY(fixture_.window().close());
    QTRY_COMPARE_WITH_TIMEOUT(pageDialogs().size(), 0, kBrowserTimeoutMs);
}

// D3. A page and the windows it opened keep at most a few windows open.
void HostileBannerTest::windowsWithoutAClick() {
    QVERIFY(previewCode(QStringLiteral("<script>for (let i = 0; i < 50; i++) window.open('%1/landing');"
                                       "document.title = 'done';</script>")
                            .arg(server_.address())));
    QVERIFY(waitForTitle(page(), "done"));
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed, kBrowserTimeoutMs);
    expectNextPreviewShows();
    QCOMPARE(openedWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed);
}

void HostileBannerTest::pageOpeningCopiesOfItself() {
    QVERIFY(previewCode(QStringLiteral("<script>const copies = [window.open(location.href), window.open(location.href)];"
                                       "const request = new XMLHttpRequest(); request.open('POST', '%1/report', false);"
                                       "request.send('copies ' + copies.filter(Boolean).length);</script>")
                            .arg(server_.address())));
    // Each page that runs reports once; the preview and every copy that opened.
    const auto reports = [&] {
        int count = 0;
        for (const SearchRequest& request : server_.requests()) count += request.path == "/report";
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(reports(), 1 + WindowOpeningPage::kOpenWindowsAllowed, kBrowserTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed, kBrowserTimeoutMs);
    expectNextPreviewShows();
    QCOMPARE(reports(), 1 + WindowOpeningPage::kOpenWindowsAllowed);
}

// D4. The busy page is ended with its page; the next preview shows in a new one, and the main
// window closes.
void HostileBannerTest::busyPage() {
    QVERIFY(previewCode(QStringLiteral("<script>while (true) {}</script>"), false));
    expectNextPreviewShows();
    QVERIFY(fixture_.window().close());
}

// H1. A drag started in the program, as a page starts one, opens no settings file; dropped from
// another program (no drag of this program's), the same file opens.
void HostileBannerTest::dragFromThePageNamesASettingsFile() {
    const QString other = outside_.filePath("other-shop.json");
    QVERIFY(writeFile(other, R"({"edtguanjianzi": "other shop"})"));
    QWidget& panel = fixture_.field("edtguanjianzi");
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &event);
        return event.source() != nullptr;
    };
    // Qt deletes the drag once it has ended.
    auto* drag = new QDrag(browser().focusProxy());
    auto* dragged = new QMimeData;
    dragged->setUrls({QUrl::fromLocalFile(other)});
    drag->setMimeData(dragged);
    bool droppedDuringTheDrag = false;
    QTimer::singleShot(0, [&] {
        droppedDuringTheDrag = drop();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(browser().focusProxy(), &escape);
    });
    drag->exec(Qt::CopyAction);
    QCoreApplication::processEvents();
    QVERIFY(droppedDuringTheDrag);
    QCOMPARE(fixture_.fieldText("edtguanjianzi"), defaultText("edtguanjianzi"));
    QVERIFY(fixture_.messages().shown.empty());

    QVERIFY(!drop());
    QTRY_COMPARE(fixture_.fieldText("edtguanjianzi"), QStringLiteral("other shop"));
    QVERIFY(fixture_.messages().shown.empty());
}

// H2. A link named files.html is not written through, dangling or not; once it is gone, the
// preview writes its own file.
void HostileBannerTest::linkToThePreviewFile() {
    const QString target = outside_.filePath("target.pth");
    const QByteArray before = "kept as it was\n";
    QVERIFY(writeFile(target, before));
    const QString dangling = outside_.filePath("does-not-exist");
    for (const QString& pointsTo : {target, dangling}) {
        QFile::remove(fixture_.previewPath());
        QVERIFY(QFile::link(pointsTo, fixture_.previewPath()));
        fixture_.window().btntiaoshiClick();
        QCOMPARE(fixture_.messages().shown.size(), size_t(1));
        QVERIFY2(fixture_.messages().shown.front().text.startsWith(
                     QStringLiteral("Cannot create file \"%1\".").arg(fixture_.previewPath())),
                 qPrintable(fixture_.messages().shown.front().text));
        fixture_.messages().shown.clear();
    }
    QCOMPARE(fileBytes(target), std::optional<QByteArray>(before));
    QVERIFY(!QFile::exists(dangling));
    QVERIFY(QFileInfo(fixture_.previewPath()).isSymLink());

    QFile::remove(fixture_.previewPath());
    QVERIFY(fixture_.previewAndWait());
    QVERIFY(!QFileInfo(fixture_.previewPath()).isSymLink());
    QCOMPARE(fileBytes(target), std::optional<QByteArray>(before));
}

// H2. A files.html the window did not write is replaced only once the user agrees, asked once.
void HostileBannerTest::userFileOfThePreviewName() {
    const QByteArray mine = "<p>my own page</p>";
    QVERIFY(writeFile(fixture_.previewPath(), mine));
    fixture_.messages().replaceAnswers = {false};
    fixture_.window().btntiaoshiClick();
    QCOMPARE(fixture_.messages().asked.size(), size_t(1));
    QCOMPARE(fileBytes(fixture_.previewPath()), std::optional<QByteArray>(mine));

    fixture_.messages().replaceAnswers = {true};
    QVERIFY(fixture_.previewAndWait());
    QCOMPARE(fixture_.messages().asked.size(), size_t(2));
    QVERIFY(fileBytes(fixture_.previewPath()) != std::optional<QByteArray>(mine));
    QVERIFY(fixture_.previewAndWait());
    QCOMPARE(fixture_.messages().asked.size(), size_t(2));
}

// H3. Clicked links and script navigations to other programs' schemes reach no handler; a link
// to a web page beside them still goes out.
void HostileBannerTest::addressesForOtherPrograms() {
    QString links;
    for (const QString& scheme : kOtherProgramsSchemes)
        links += QStringLiteral("<a id=\"%1\" href=\"%1://attacker@example.invalid/x?attach=/etc/passwd\" "
                                "style=\"display:block;height:20px\">%1</a>")
                     .arg(scheme);
    QVERIFY(previewCode(links + QStringLiteral("<a id=\"web\" href=\"%1/landing\" style=\"display:block;height:20px\">web</a>")
                                    .arg(server_.address())));
    for (const QString& scheme : kOtherProgramsSchemes) clickElement(browser(), "#" + scheme);
    evaluate(page(), QStringLiteral("location.href = 'ssh://attacker@example.invalid/'; 1"));
    QSignalSpy received(&server_, &ShopServer::requestReceived);
    clickElement(browser(), "#web");
    QVERIFY(received.wait(kBrowserTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(browser().url(), QUrl(server_.address() + "/landing"), kBrowserTimeoutMs);
    QCOMPARE(handler_.handed, QList<QUrl>{});
}

// H4. The folder chooser never opens: the page's input stays empty, its click handler ran.
void HostileBannerTest::folderChooser() {
    QVERIFY(previewCode(QStringLiteral("<input id=\"folder\" type=\"file\" webkitdirectory "
                                       "style=\"display:block;width:200px;height:40px\" onclick=\"document.title = 'asked'\">")));
    clickElement(browser(), "#folder");
    QVERIFY(waitForTitle(page(), "asked"));
    QCOMPARE(evaluate(page(), "document.getElementById('folder').files.length").toInt(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<QFileDialog*>(widget));
}

// H5. A window an earlier preview opened, and a window a preview opened on itself, read nothing
// of a later preview: each preview is an origin of its own, with no storage kept for the next.
void HostileBannerTest::earlierPreviewsWindow() {
    QVERIFY(previewCode(QStringLiteral("<script>if (!window.opener) window.open(location.href);</script>")));
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), 1, kBrowserTimeoutMs);
    QPointer<QWebEngineView> earlier = openedWindows(browser()).first();
    QTRY_VERIFY_WITH_TIMEOUT(earlier->isVisible(), kBrowserTimeoutMs);

    const QString draft = QStringLiteral("draft-of-another-shop");
    // Only the preview keeps the draft; the window it opens on itself runs the script too.
    QVERIFY(previewCode(QStringLiteral("<p>%1</p><script>if (!window.opener) { try { localStorage.draft = '%1'; }"
                                       " catch (e) {} window.open(location.href); }</script>")
                            .arg(draft)));
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), 2, kBrowserTimeoutMs);
    QWebEngineView* later = nullptr;
    for (QWebEngineView* view : openedWindows(browser()))
        if (view != earlier) later = view;
    QTRY_VERIFY_WITH_TIMEOUT(later->isVisible(), kBrowserTimeoutMs);

    const QString read = QStringLiteral(
        "(() => { const found = [];"
        "  try { found.push(String(window.opener && window.opener.document.body.innerText)); } catch (e) { found.push('refused'); }"
        "  try { found.push(String(localStorage.draft)); } catch (e) { found.push('no storage'); }"
        "  return found.join(' | '); })()");
    for (QWebEngineView* view : {earlier.data(), later}) {
        const QString found = evaluate(*view->page(), read).toString();
        QVERIFY2(!found.contains(draft), qPrintable(found));
        QVERIFY2(!found.isEmpty(), "the window's own script no longer runs");
    }
    QVERIFY(bodyText(page()).contains(draft));
}

// H6. The code "提取搜索框" copied stays on the clipboard when a click in the page has its script
// copy; the user's own copy in the page, with the keyboard, still replaces it.
void HostileBannerTest::clipboardOnAClick() {
    QVERIFY(previewCode(QStringLiteral(
        "<p id=\"own\" onclick=\"document.title = 'in the page'\">text the user copies</p>"
        "<button id=\"trap\" style=\"display:block;width:200px;height:40px\" onclick=\"document.execCommand('copy')\">x</button>"
        "<script>document.oncopy = (event) => { if (document.activeElement.id !== 'trap') return;"
        " event.clipboardData.setData('text/plain', 'the page\\'s text'); event.preventDefault(); document.title = 'copied'; };"
        "</script>")));
    fixture_.window().btnpelmoraClick();
    const QString exported = QString::fromStdString(fixture_.boxCodeShown());
    QCOMPARE(QGuiApplication::clipboard()->text(), exported);

    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    clickElement(browser(), "#trap");
    QVERIFY(waitForTitle(page(), "copied"));
    QVERIFY2(changed.wait(kBrowserTimeoutMs) || !changed.isEmpty(), "the page's copy did not reach the clipboard");
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), exported, kBrowserTimeoutMs);

    clickElement(browser(), "#own");
    QVERIFY(waitForTitle(page(), "in the page"));
    evaluate(page(), QStringLiteral("getSelection().selectAllChildren(document.getElementById('own')); 1"));
    QCOMPARE(evaluate(page(), "String(getSelection())").toString(), QStringLiteral("text the user copies"));
    QTest::keyClick(browser().focusProxy(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("text the user copies"),
                              kBrowserTimeoutMs);
}

// H7. The start page and " 首页公告 " are asked for over https.
void HostileBannerTest::publisherPages() {
    QCOMPARE(fixture_.requestedUrl().scheme(), QStringLiteral("https"));
    fixture_.window().N3Click();
    QCOMPARE(fixture_.requestedUrl().scheme(), QStringLiteral("https"));
}

// H8. The page's address names the preview file and no folder of the user's.
void HostileBannerTest::previewAddress() {
    QVERIFY(previewCode(QStringLiteral("<script>document.title = location.href;</script>")));
    QVERIFY(waitForTitle(page(), fixture_.previewAddress().toString()));
    QCOMPARE(fixture_.previewAddress().path(), QStringLiteral("/files.html"));
    QVERIFY(!page().title().contains(QDir(fixture_.directory()).dirName()));
}

// H9. The preview is a secure page, which may ask for the location and for notifications: each
// request is refused at once (left unanswered, it would keep the page waiting), and the page goes
// on. (The camera and microphone are refused alike; without devices the engine refuses them
// before asking.)
void HostileBannerTest::permissionRequests() {
    QVERIFY(previewCode(QStringLiteral(
        "<script>(async () => {"
        "  const answers = [String(isSecureContext)];"
        "  answers.push(await new Promise(done => navigator.geolocation.getCurrentPosition("
        "      () => done('located'), error => done('location ' + error.code))));"
        "  answers.push('notifications ' + await Notification.requestPermission());"
        "  document.title = answers.join(', ');"
        "})();</script>")));
    QTRY_COMPARE_WITH_TIMEOUT(page().title(), QStringLiteral("true, location 1, notifications denied"), kBrowserTimeoutMs);
}

// H9. A secure page has the asynchronous clipboard interface: on a click it reads nothing of the
// code just exported, and the code stays on the clipboard whatever the page writes.
void HostileBannerTest::clipboardApiOnAClick() {
    QVERIFY(previewCode(QStringLiteral(
        "<button id=\"trap\" style=\"display:block;width:200px;height:40px\">x</button>"
        "<script>document.getElementById('trap').onclick = async () => { const answers = [];"
        " try { answers.push('read ' + await navigator.clipboard.readText()); } catch (e) { answers.push(e.name); }"
        " try { await navigator.clipboard.writeText('the page text'); answers.push('written'); }"
        " catch (e) { answers.push(e.name); }"
        " document.title = answers.join(', '); };</script>")));
    fixture_.window().btnpelmoraClick();
    const QString exported = QString::fromStdString(fixture_.boxCodeShown());
    QCOMPARE(QGuiApplication::clipboard()->text(), exported);

    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    clickElement(browser(), "#trap");
    QTRY_VERIFY_WITH_TIMEOUT(page().title().contains(QStringLiteral(", ")), kBrowserTimeoutMs);
    const QString answers = page().title();
    QVERIFY2(!answers.startsWith(QStringLiteral("read")), qPrintable(answers));
    if (answers.endsWith(QStringLiteral("written")))
        QVERIFY2(changed.wait(kBrowserTimeoutMs) || !changed.isEmpty(), "the page's text did not reach the clipboard");
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), exported, kBrowserTimeoutMs);
    qInfo("the page's clipboard calls answered: %s", qPrintable(answers));
}

void HostileBannerTest::previewKeepsItsUse_data() {
    QTest::addColumn<bool>("fromOpenedWindow");
    QTest::newRow("the preview") << false;
    QTest::newRow("a window the preview opened on itself") << true;
}

// Beside the attacks: the custom code's script runs, its remote image loads, and the search box
// reaches the shop, from the preview and from a window it opened.
void HostileBannerTest::previewKeepsItsUse() {
    QFETCH(bool, fromOpenedWindow);
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    server_.serve("/banner.png", "image/png", png);
    // The image fills the banner, as a banner's image does, so that the search box sits over it.
    const Settings defaults = defaultSettings();
    QVERIFY(previewCode(QStringLiteral("<img src=\"%1/banner.png\" width=\"%2\" height=\"%3\">"
                                       "<script>document.body.dataset.ran = 'yes';"
                                       "if (%4 && !window.opener) window.open(location.href);</script>")
                            .arg(server_.address(), QString::fromStdString(defaults.edtzidingyikuan),
                                 QString::fromStdString(defaults.edtzidingyigao), fromOpenedWindow ? "true" : "false")));
    QWebEngineView* view = &browser();
    if (fromOpenedWindow) {
        QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), 1, kBrowserTimeoutMs);
        view = openedWindows(browser()).first();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), kBrowserTimeoutMs);
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*view->page(), "document.body.dataset.ran").toString(), QStringLiteral("yes"),
                              kBrowserTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*view->page(), "document.images[0].naturalWidth").toInt(), image.width(),
                              kBrowserTimeoutMs);
    QSignalSpy received(&server_, &ShopServer::searchReceived);
    const Target button = searchButton(*view->page());
    QVERIFY(button.reachable);
    clickAt(view->focusProxy(), button.point);
    QVERIFY2(received.wait(kBrowserTimeoutMs), "the search did not reach the shop");
    QCOMPARE(formField(server_.searches().first().body, "keyword"), defaultText("edtguanjianzi"));
}

QTEST_MAIN(HostileBannerTest)

#include "hostile_banner_browser_test.moc"
