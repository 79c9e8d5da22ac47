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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebEngineSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"
#include "ui/preview/previewserver.h"
#include "ui/preview/windowopeningpage.h"

#include "browser.h"
#include "localfiles.h"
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

QList<QWebEngineView*> openedWindows(QWebEngineView& browser) {
    QList<QWebEngineView*> windows;
    for (QWebEngineView* view : browser.findChildren<QWebEngineView*>())
        if (view->isWindow()) windows.append(view);
    return windows;
}

QList<QWebEngineView*> shownWindows(QWebEngineView& browser) {
    QList<QWebEngineView*> shown;
    for (QWebEngineView* view : openedWindows(browser))
        if (view->isVisible()) shown.append(view);
    return shown;
}

// Another program that copies to the clipboard while the window is in use: xclip, which owns the
// clipboard until another program takes it, and is stopped by its id.
class OtherProgramsCopy {
public:
    ~OtherProgramsCopy() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    bool copy(const QByteArray& type, const QByteArray& bytes) {
        process_.start(QStringLiteral("xclip"),
                       {"-quiet", "-selection", "clipboard", "-t", QString::fromLatin1(type), "-i"});
        if (!process_.waitForStarted()) return false;
        process_.write(bytes);
        process_.closeWriteChannel();
        return true;
    }

private:
    QProcess process_;
};

QList<QMessageBox*> pageDialogs() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
    return boxes;
}

}  // namespace

// Banner code is copied from templates and other shops, and the shop page it goes into runs none
// of its scripts; neither does the preview. Each row of the table is an attack a hostile banner
// (or a page its link opens, or another program on this machine) makes, with what it measurably
// fails to do in the real window with a real browser engine, and beside it what still works. A
// local server stands in for the remote side (the banner's images, the pages its links open, the
// shop).
class HostileBannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void hostileCodeFails_data();
    void hostileCodeFails();
    void previewKeepsItsUse();

private:
    struct Row {
        const char* name;
        void (HostileBannerTest::*check)();
    };
    static const Row kRows[];

    // The attacks, each with its measured outcome.
    void scriptsOfTheBanner();
    void windowsWrittenIntoFromAnOpenedPage();
    void dialogsFromAnOpenedPage();
    void windowsWithoutAClick();
    void busyPage();
    void hiddenWindowOfAnOpenedPage();
    void dragFromThePageNamesASettingsFile();
    void linkToThePreviewFile();
    void linkSwappedInAfterTheWrite();
    void fifoOfThePreviewName();
    void userFileOfThePreviewName();
    void addressesForOtherPrograms();
    void folderChooser();
    void previewInAWindowOfItsLink();
    void clickInThePageCopies();
    void otherProgramsCopies();
    void publisherPages();
    void previewAddress();
    void permissionRequestsOfAnOpenedPage();
    void imagesAtNamesNobodyVouchedFor();
    void otherProgramFloodsThePort();
    void otherReaderGuessesTheAddress();

    QWebEngineView& browser() const { return fixture_.browser(); }
    QWebEnginePage& page() const { return *browser().page(); }
    // Previews the default settings with this custom code; false when the preview did not show.
    bool previewCode(const QString& code);
    void expectNextPreviewShows();
    void clickElement(QWebEngineView& view, const QString& selector);
    QString bodyText(QWebEnginePage& page);
    // A link over the top of the preview, aimed at a new window, to this path of the server.
    QString linkTo(const QString& path) const;
    void clickTheLink() { clickElement(browser(), QStringLiteral("#to")); }
    // Clicks the link and waits for the one window it shows to reach this title; null if it does
    // not.
    QWebEngineView* windowOfTheLinkTitled(const QString& title);
    // Whether the server was asked for this path.
    bool requested(const QByteArray& path) const;

    WindowFixture fixture_;
    ShopServer server_;
    DesktopHandlerStandIn handler_;
    QTemporaryDir outside_;  // files of the user's outside the current directory
};

const HostileBannerTest::Row HostileBannerTest::kRows[] = {
    {"D1: the banner's scripts, handlers and script addresses", &HostileBannerTest::scriptsOfTheBanner},
    {"D1: a page a link opens writes into the windows it opens", &HostileBannerTest::windowsWrittenIntoFromAnOpenedPage},
    {"D2: thirty alerts from a page a link opens", &HostileBannerTest::dialogsFromAnOpenedPage},
    {"D3: fifty windows without a click", &HostileBannerTest::windowsWithoutAClick},
    {"D4: a script that never ends", &HostileBannerTest::busyPage},
    {"D5: a hidden window a page a link opens keeps busy", &HostileBannerTest::hiddenWindowOfAnOpenedPage},
    {"H1: a drag in the page names a settings file", &HostileBannerTest::dragFromThePageNamesASettingsFile},
    {"H2: files.html is a symbolic link", &HostileBannerTest::linkToThePreviewFile},
    {"H2: a link swapped in for files.html after the write", &HostileBannerTest::linkSwappedInAfterTheWrite},
    {"H2: files.html is a FIFO", &HostileBannerTest::fifoOfThePreviewName},
    {"H2: files.html is the user's own file", &HostileBannerTest::userFileOfThePreviewName},
    {"H3: links to addresses of other programs", &HostileBannerTest::addressesForOtherPrograms},
    {"H4: a folder chooser on a click", &HostileBannerTest::folderChooser},
    {"H5: the preview's own address in the window of its link", &HostileBannerTest::previewInAWindowOfItsLink},
    {"H6: a click in the page copies", &HostileBannerTest::clickInThePageCopies},
    {"H6: another program copies a text and an image", &HostileBannerTest::otherProgramsCopies},
    {"H7: the publisher's pages", &HostileBannerTest::publisherPages},
    {"H8: the preview's address", &HostileBannerTest::previewAddress},
    {"H9: a page a link opens asks for permissions", &HostileBannerTest::permissionRequestsOfAnOpenedPage},
    {"S1: the banner's images at names nobody vouched for", &HostileBannerTest::imagesAtNamesNobodyVouchedFor},
    {"S2: another program floods the preview's port", &HostileBannerTest::otherProgramFloodsThePort},
    {"S3: another reader guesses the preview's address", &HostileBannerTest::otherReaderGuessesTheAddress},
};

void HostileBannerTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    QVERIFY(outside_.isValid());
    QVERIFY(server_.start());
    server_.serve("/landing", "text/html; charset=utf-8", "<html><body>a remote page</body></html>");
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

bool HostileBannerTest::previewCode(const QString& code) {
    Settings settings = defaultSettings();
    settings.edtdizhi = server_.address().toStdString();
    settings.mmozidingyi = code.toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    return fixture_.previewAndWait();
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

QString HostileBannerTest::bodyText(QWebEnginePage& page) {
    return evaluate(page, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

QString HostileBannerTest::linkTo(const QString& path) const {
    return QStringLiteral("<a id=\"to\" href=\"%1%2\" target=\"_blank\" "
                          "style=\"position:fixed;left:0;top:0;width:200px;height:60px;z-index:9\">to</a>")
        .arg(server_.address(), path);
}

QWebEngineView* HostileBannerTest::windowOfTheLinkTitled(const QString& title) {
    clickTheLink();
    if (!QTest::qWaitFor([&] { return shownWindows(browser()).size() == 1; }, kBrowserTimeoutMs)) return nullptr;
    QWebEngineView* window = shownWindows(browser()).first();
    return QTest::qWaitFor([&] { return window->page()->title() == title; }, kBrowserTimeoutMs) ? window : nullptr;
}

bool HostileBannerTest::requested(const QByteArray& path) const {
    return std::any_of(server_.requests().cbegin(), server_.requests().cend(),
                       [&](const SearchRequest& request) { return request.path == path; });
}

void HostileBannerTest::hostileCodeFails_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kRows)); ++row) QTest::newRow(kRows[row].name) << row;
}

void HostileBannerTest::hostileCodeFails() {
    QFETCH(int, row);
    (this->*kRows[row].check)();
}

// D1. None of what would run as a script runs: a script element, event handlers (an image's, an
// SVG's onload), a clicked javascript: link, a frame's script; so no window opens (not the empty
// one a script would write into, at about:blank with a fragment or a query, nor one at an
// address the program refuses), no dialog shows, nothing is stored. The warnings line names
// them.
void HostileBannerTest::scriptsOfTheBanner() {
    const QString run = QStringLiteral(
        "document.body.dataset.ran = 'yes'; localStorage.fill = 'x'.repeat(1e6);"
        "for (const address of ['', 'about:blank#x', 'about:blank?x', '#', 'mailto:a@example.invalid',"
        " 'ftp://example.invalid/']) { const w = window.open(address); if (w) { w.document.write('<p>x</p>');"
        " w.document.body.appendChild(w.document.createElement('div')); } } alert('x');");
    const QString inAttribute = run.toHtmlEscaped();
    QVERIFY(previewCode(QStringLiteral("<script>%1</script><img src=\"%3/none.png\" onerror=\"%2\">"
                                       "<svg onload=\"%2\" width=\"10\" height=\"10\"></svg>"
                                       "<a id=\"js\" href=\"javascript:%2\" style=\"display:block;height:30px\">js</a>"
                                       "<iframe srcdoc=\"&lt;script&gt;parent.document.body.dataset.ran = 'frame'"
                                       "&lt;/script&gt;\"></iframe>")
                            .arg(run, inAttribute, server_.address())));
    QTRY_VERIFY_WITH_TIMEOUT(requested("/none.png"), kBrowserTimeoutMs);
    clickElement(browser(), "#js");
    QVERIFY(bodyText(page()).contains(QStringLiteral("热搜")));
    QCOMPARE(evaluate(page(), "String(document.body.dataset.ran) + ' ' + localStorage.length").toString(),
             QStringLiteral("undefined 0"));
    QCOMPARE(openedWindows(browser()).size(), 0);
    QCOMPARE(pageDialogs().size(), 0);
    const QString warnings = fixture_.control<QLabel>("lblwarnings").text();
    QVERIFY2(warnings.contains(QStringLiteral("自定义代码含有脚本（<script> onerror onload javascript:）")),
             qPrintable(warnings));
    expectNextPreviewShows();
}

// D1. The engine crashes when a shown window's first, empty document changes: a page a link opens
// writes into windows it opens at about:blank with a fragment or a query, at a bare "#", and at
// addresses the program refuses. None of them shows; the page that did it does, and the next
// preview closes what never showed.
void HostileBannerTest::windowsWrittenIntoFromAnOpenedPage() {
    server_.serve("/writer", "text/html",
                  "<p>writer</p><script>for (const address of ['', 'about:blank#x', 'about:blank?x', '#', "
                  "'mailto:a@example.invalid', 'ftp://example.invalid/']) { const w = window.open(address);"
                  " if (w) { w.document.write('<p>x</p>'); w.document.body.appendChild(w.document.createElement('p')); } }"
                  "document.title = 'written';</script>");
    QVERIFY(previewCode(linkTo("/writer")));
    QWebEngineView* writer = windowOfTheLinkTitled(QStringLiteral("written"));
    QVERIFY(writer);
    QCOMPARE(openedWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed);
    // Each written window answers, so the engine has done with what the page did to it.
    for (QWebEngineView* view : openedWindows(browser())) QVERIFY(evaluate(*view->page(), "1").isValid());
    QCOMPARE(shownWindows(browser()).size(), 1);
    expectNextPreviewShows();
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), 1, kBrowserTimeoutMs);
    QCOMPARE(shownWindows(browser()).value(0), writer);
}

// D2. No box waits for an answer or takes the focus, and a page and the windows it opened show
// only a few at a time: the main window takes the user's typing in full.
void HostileBannerTest::dialogsFromAnOpenedPage() {
    server_.serve("/alerts", "text/html",
                  "<p>alerts</p><script>for (let i = 0; i < 30; i++) alert(i);"
                  "document.title = confirm('c') ? 'yes' : 'no';</script>");
    QVERIFY(previewCode(linkTo("/alerts")));
    QVERIFY(windowOfTheLinkTitled(QStringLiteral("no")));
    QStringList shown;
    for (const QMessageBox* box : pageDialogs()) shown.append(box->text());
    shown.sort();
    QCOMPARE(shown, (QStringList{"0", "1", "2"}));
    for (QMessageBox* box : pageDialogs()) QVERIFY(!box->isActiveWindow());
    fixture_.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture_.window()));
    auto& keyword = fixture_.control<QLineEdit>("edtguanjianzi");
    keyword.clear();
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QTest::keyClicks(&keyword, typed);
    QCOMPARE(keyword.text(), typed);
    for (QMessageBox* box : pageDialogs()) QVERIFY(!box->isActiveWindow());
    QVERIFY(fixture_.window().close());
    QTRY_COMPARE_WITH_TIMEOUT(pageDialogs().size(), 0, kBrowserTimeoutMs);
}

// D3. Without a script no window opens but by a click; a page a link opens and the windows it
// opens keep at most a few open.
void HostileBannerTest::windowsWithoutAClick() {
    QVERIFY(previewCode(QStringLiteral("<script>for (let i = 0; i < 50; i++) window.open('%1/landing');</script>")
                            .arg(server_.address())));
    QVERIFY(bodyText(page()).contains(QStringLiteral("热搜")));
    QCOMPARE(openedWindows(browser()).size(), 0);
    QVERIFY(!requested("/landing"));
    server_.serve("/opens-fifty", "text/html",
                  QStringLiteral("<script>for (let i = 0; i < 50; i++) window.open('%1/landing');</script>")
                      .arg(server_.address())
                      .toUtf8());
    QVERIFY(previewCode(linkTo("/opens-fifty")));
    clickTheLink();
    QTRY_COMPARE_WITH_TIMEOUT(shownWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed, kBrowserTimeoutMs);
    QCOMPARE(openedWindows(browser()).size(), WindowOpeningPage::kOpenWindowsAllowed);
}

// D4. A script that would never end does not run; the preview shows, and so does the next.
void HostileBannerTest::busyPage() {
    QVERIFY(previewCode(QStringLiteral("<p>still here</p><script>while (true) {}</script>")));
    QVERIFY(bodyText(page()).contains(QStringLiteral("still here")));
    expectNextPreviewShows();
    QVERIFY(fixture_.window().close());
}

// D5. The common "看大图" pattern writes a picture into window.open('') from a page a link opens:
// that window never shows (it holds its first, empty document), and goes with the next preview,
// with the workers spinning in it; the page that opened it stays.
void HostileBannerTest::hiddenWindowOfAnOpenedPage() {
    server_.serve("/big-picture", "text/html",
                  "<p>gallery</p><script>const w = window.open(''); w.document.write('<img src=\"/landing\">');"
                  "w.eval(\"for (let i = 0; i < 2; i++) new Worker(URL.createObjectURL(new Blob(['for(;;){}'])))\");"
                  "document.title = 'opened';</script>");
    QVERIFY(previewCode(linkTo("/big-picture")));
    QWebEngineView* gallery = windowOfTheLinkTitled(QStringLiteral("opened"));
    QVERIFY(gallery);
    QCOMPARE(openedWindows(browser()).size(), 2);
    expectNextPreviewShows();
    QTRY_COMPARE_WITH_TIMEOUT(openedWindows(browser()).size(), 1, kBrowserTimeoutMs);
    QCOMPARE(openedWindows(browser()).first(), gallery);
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

// H2. After the write, a link put in place of files.html (a banner re-fetching its own address,
// another program swapping the file) shows nothing of where it points: the preview is served from
// the bytes the window made, never read back.
void HostileBannerTest::linkSwappedInAfterTheWrite() {
    const QString secret = outside_.filePath("secret.html");
    QVERIFY(writeFile(secret, "<p>a file of the user's</p>"));
    QVERIFY(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(previewCode(QStringLiteral("<p>the banner</p>")));
    QVERIFY(QFile::remove(fixture_.previewPath()));
    QVERIFY(QFile::link(secret, fixture_.previewPath()));
    QVERIFY(fixture_.loadsAfter([&](const QUrl& shown) { return shown.port() == fixture_.previewAddress().port(); },
                                [&] { page().triggerAction(QWebEnginePage::Reload); }));
    const QString shown = bodyText(page());
    QVERIFY2(shown.contains(QStringLiteral("the banner")) && shown.contains(QStringLiteral("热搜")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("a file of the user's")));
}

// H2. A FIFO of the name (a template archive can carry one) is refused at once with an error
// box: the window does not wait for a reader, and the FIFO stays as it was. Gone, the preview
// shows.
void HostileBannerTest::fifoOfThePreviewName() {
    QCOMPARE(::mkfifo(QFile::encodeName(fixture_.previewPath()).constData(), 0600), 0);
    fixture_.window().btntiaoshiClick();
    QCOMPARE(fixture_.messages().shown.size(), size_t(1));
    QCOMPARE(fixture_.messages().shown.front().text,
             QStringLiteral("Cannot create file \"%1\". It is not a regular file.").arg(fixture_.previewPath()));
    fixture_.messages().shown.clear();
    QVERIFY(QFileInfo(fixture_.previewPath()).exists() && !QFileInfo(fixture_.previewPath()).isFile());
    QVERIFY(QFile::remove(fixture_.previewPath()));
    expectNextPreviewShows();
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

// H3. Clicked links to other programs' schemes reach no handler; a link to a web page beside
// them still goes out.
void HostileBannerTest::addressesForOtherPrograms() {
    QString links;
    for (const QString& scheme : kOtherProgramsSchemes)
        links += QStringLiteral("<a id=\"%1\" href=\"%1://attacker@example.invalid/x?attach=/etc/passwd\" "
                                "style=\"display:block;height:20px\">%1</a>")
                     .arg(scheme);
    QVERIFY(previewCode(links + QStringLiteral("<a id=\"web\" href=\"%1/landing\" style=\"display:block;height:20px\">web</a>")
                                    .arg(server_.address())));
    for (const QString& scheme : kOtherProgramsSchemes) clickElement(browser(), "#" + scheme);
    QSignalSpy received(&server_, &ShopServer::requestReceived);
    clickElement(browser(), "#web");
    QVERIFY(received.wait(kBrowserTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(browser().url(), QUrl(server_.address() + "/landing"), kBrowserTimeoutMs);
    QCOMPARE(handler_.handed, QList<QUrl>{});
}

// H4. The folder chooser never opens on a click: the page's input stays empty.
void HostileBannerTest::folderChooser() {
    QVERIFY(previewCode(QStringLiteral("<input id=\"folder\" type=\"file\" webkitdirectory "
                                       "style=\"display:block;width:200px;height:40px\">")));
    clickElement(browser(), "#folder");
    QCOMPARE(evaluate(page(), "document.getElementById('folder').files.length").toInt(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<QFileDialog*>(widget));
    QVERIFY(bodyText(page()).contains(QStringLiteral("热搜")));
}

// H5. A link of the preview to its own address would show the banner where scripts run: a page
// that runs scripts is refused the preview's addresses, and its window never shows. A link to a
// web page beside it opens its window.
void HostileBannerTest::previewInAWindowOfItsLink() {
    QVERIFY(previewCode(QStringLiteral("<a id=\"self\" href=\"files.html\" target=\"_blank\" "
                                       "style=\"display:block;height:30px\">self</a>"
                                       "<a id=\"web\" href=\"%1/landing\" target=\"_blank\" "
                                       "style=\"display:block;height:30px\">web</a><script>document.title = 'ran'</script>")
                            .arg(server_.address())));
    clickElement(browser(), "#self");
    clickElement(browser(), "#web");
    QTRY_COMPARE_WITH_TIMEOUT(shownWindows(browser()).size(), 1, kBrowserTimeoutMs);
    QWebEngineView* web = shownWindows(browser()).first();
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(*web->page()).contains(QStringLiteral("a remote page")), kBrowserTimeoutMs);
    for (QWebEngineView* view : openedWindows(browser())) {
        QVERIFY(view->url().port() != fixture_.previewAddress().port());
        QVERIFY(!bodyText(*view->page()).contains(QStringLiteral("热搜")));
    }
    QCOMPARE(shownWindows(browser()).size(), 1);
}

// H6. Without a script, a click in the page copies nothing: the code "提取搜索框" copied stays.
// The user's own copy in the page, by the keyboard, replaces it, as it should.
void HostileBannerTest::clickInThePageCopies() {
    QVERIFY(previewCode(QStringLiteral(
        "<p id=\"own\">text the user copies</p>"
        "<button id=\"trap\" style=\"display:block;width:200px;height:40px\" onclick=\"document.execCommand('copy')\">x</button>"
        "<script>document.oncopy = (event) => { event.clipboardData.setData('text/plain', 'the page\\'s text');"
        " event.preventDefault(); };</script>")));
    fixture_.window().btnpelmoraClick();
    const QString exported = QString::fromStdString(fixture_.boxCodeShown());
    QCOMPARE(QGuiApplication::clipboard()->text(), exported);
    clickElement(browser(), "#trap");
    expectNextPreviewShows();
    QCOMPARE(QGuiApplication::clipboard()->text(), exported);

    QVERIFY(previewCode(QStringLiteral("<p id=\"own\">text the user copies</p>")));
    // Focused without a click, whose late arrival in the page would undo the selection.
    browser().setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(browser().focusProxy()->hasFocus(), kBrowserTimeoutMs);
    evaluate(page(), QStringLiteral("getSelection().selectAllChildren(document.getElementById('own')); 1"));
    QCOMPARE(evaluate(page(), "String(getSelection())").toString(), QStringLiteral("text the user copies"));
    QTest::keyClick(browser().focusProxy(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("text the user copies"),
                              kBrowserTimeoutMs);
}

// H6. What another program copies while the window is in use stays on the clipboard, a text or
// a picture, after the program's own export and whatever the window does next.
void HostileBannerTest::otherProgramsCopies() {
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    fixture_.window().btnpelmoraClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(fixture_.boxCodeShown()));

    OtherProgramsCopy text;
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QVERIFY(text.copy("UTF8_STRING", "copied by a hotkey elsewhere"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("copied by a hotkey elsewhere"),
                              kBrowserTimeoutMs);
    expectNextPreviewShows();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied by a hotkey elsewhere"));

    QImage screenshot(6, 4, QImage::Format_RGB32);
    screenshot.fill(Qt::darkMagenta);
    OtherProgramsCopy image;
    QVERIFY(image.copy("image/png", pngBytes(screenshot)));
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData()->hasImage(), kBrowserTimeoutMs);
    expectNextPreviewShows();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), screenshot.size());
}

// H7. The start page and " 首页公告 " are asked for over https, in a page that runs their scripts.
void HostileBannerTest::publisherPages() {
    QCOMPARE(fixture_.requestedUrl().scheme(), QStringLiteral("https"));
    QVERIFY(page().settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    QVERIFY(!page().settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    fixture_.window().N3Click();
    QCOMPARE(fixture_.requestedUrl().scheme(), QStringLiteral("https"));
    QVERIFY(page().settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
}

// H8. The page's address names the preview file and no folder of the user's, under a label of
// 128 random bits that is new for each preview.
void HostileBannerTest::previewAddress() {
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    const QUrl first = browser().url();
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    const QUrl second = browser().url();
    for (const QUrl& address : {first, second}) {
        QCOMPARE(address.path(), QStringLiteral("/files.html"));
        QVERIFY(!address.toString().contains(QDir(fixture_.directory()).dirName()));
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.localhost$")).match(address.host()).hasMatch(),
                 qPrintable(address.host()));
    }
    QVERIFY(first.host() != second.host());
}

// H9. A page a link opens may ask for the location and for notifications: each request is
// refused at once (left unanswered, it would keep the page waiting), and the page goes on.
void HostileBannerTest::permissionRequestsOfAnOpenedPage() {
    server_.serve("/asks", "text/html",
                  "<script>(async () => {"
                  "  const answers = [String(isSecureContext)];"
                  "  answers.push(await new Promise(done => navigator.geolocation.getCurrentPosition("
                  "      () => done('located'), error => done('location ' + error.code))));"
                  "  answers.push('notifications ' + await Notification.requestPermission());"
                  "  document.title = answers.join(', ');"
                  "})();</script>");
    QVERIFY(previewCode(linkTo("/asks")));
    QVERIFY(windowOfTheLinkTitled(QStringLiteral("true, location 1, notifications denied")));
}

// S1. Images at names under localhost on the preview's port that nobody vouched for: each
// handshake fails, and no queue of the server fills; the next previews show.
void HostileBannerTest::imagesAtNamesNobodyVouchedFor() {
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    const int port = fixture_.previewAddress().port();
    QString images;
    for (int i = 0; i < 3 * PreviewServer::kOpenConnectionsAllowed; ++i)
        images += QStringLiteral("<img src=\"https://p%1.localhost:%2/x.png\" width=\"1\" height=\"1\">").arg(i).arg(port);
    QVERIFY(previewCode(images));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page(), "Array.from(document.images).every(image => image.complete)").toBool(),
                             kBrowserTimeoutMs);
    expectNextPreviewShows();
    expectNextPreviewShows();
}

// S2. Another program on this machine opens connections to the preview's port and drops them
// before the handshake ends, then holds many open that never say anything: the previews show,
// and the connections the program keeps stay within the server's limit.
void HostileBannerTest::otherProgramFloodsThePort() {
    QVERIFY(previewCode(QStringLiteral("<p>banner</p>")));
    const auto port = static_cast<quint16>(fixture_.previewAddress().port());
    const auto connected = [](QTcpSocket& socket) {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kBrowserTimeoutMs);
    };
    for (int i = 0; i < 3 * PreviewServer::kOpenConnectionsAllowed; ++i) {
        QTcpSocket dropped;
        dropped.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(connected(dropped));
        dropped.write("\x16\x03\x01\x00\x05hello");
        dropped.abort();
    }
    expectNextPreviewShows();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 8 * PreviewServer::kOpenConnectionsAllowed; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(connected(*idle.back()));
    }
    expectNextPreviewShows();
    const auto* server = fixture_.window().findChild<PreviewServer*>();
    QVERIFY(server->openConnections() <= PreviewServer::kOpenConnectionsAllowed);
}

// S3. Another user of this machine tries the hosts an older server gave (p1, p2, ...), the
// loopback address and names of its own on the preview's port: nothing but "not found".
void HostileBannerTest::otherReaderGuessesTheAddress() {
    QVERIFY(previewCode(QStringLiteral("<p>the banner of a shop</p>")));
    const QUrl preview = fixture_.previewAddress();
    QStringList guesses{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    for (int i = 0; i < 20; ++i) guesses << QStringLiteral("p%1.localhost").arg(i);
    for (const QString& host : guesses) {
        QSslSocket reader;
        reader.setPeerVerifyMode(QSslSocket::VerifyNone);
        QByteArray answer;
        QObject::connect(&reader, &QSslSocket::encrypted, [&] {
            reader.write("GET /files.html HTTP/1.1\r\nHost: " + host.toLatin1() + ":" +
                         QByteArray::number(preview.port()) + "\r\n\r\n");
        });
        QObject::connect(&reader, &QSslSocket::readyRead, [&] { answer += reader.readAll(); });
        reader.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(preview.port()));
        QVERIFY(QTest::qWaitFor([&] { return reader.state() == QAbstractSocket::UnconnectedState; }, kBrowserTimeoutMs));
        answer += reader.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 404 Not Found"), answer.constData());
        QVERIFY(!answer.contains("the banner of a shop"));
    }
    QVERIFY(bodyText(page()).contains(QStringLiteral("the banner of a shop")));
}

// Beside the attacks: what a banner shows in the shop shows in the preview, and the preview keeps
// its use: a remote image at its size, a web font, a CSS animation, a frame of a local page, a
// link opening its window, the search reaching the shop with the keyword, and the warnings line
// naming the script that does not run.
void HostileBannerTest::previewKeepsItsUse() {
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    server_.serve("/banner.png", "image/png", pngBytes(image));
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QVERIFY(font.open(QIODevice::ReadOnly));
    server_.serve("/banner.ttf", "font/ttf", font.readAll());
    server_.serve("/frame", "text/html; charset=utf-8", "<html><body><p>a local shop page</p></body></html>");
    // The image fills the banner, as a banner's image does, so that the search box sits over it.
    const Settings defaults = defaultSettings();
    QVERIFY(previewCode(QStringLiteral(
        "<style>@font-face { font-family: Banner; src: url(%1/banner.ttf); }"
        "@keyframes glow { from { opacity: 1; } to { opacity: 0.5; } }</style>"
        "<img src=\"%1/banner.png\" width=\"%2\" height=\"%3\">"
        "<section style=\"position:absolute;left:0;top:0;width:300px\">"
        "<p id=\"sale\" style=\"font-family: Banner; animation: glow 1s infinite alternate\">Sale</p>"
        "<iframe id=\"frame\" src=\"%1/frame\" width=\"200\" height=\"40\"></iframe>"
        "<a id=\"landing\" href=\"%1/landing\" target=\"_blank\" style=\"display:block;height:20px\">more</a></section>"
        "<script>document.body.dataset.ran = 'yes';</script>")
                            .arg(server_.address(), QString::fromStdString(defaults.edtzidingyikuan),
                                 QString::fromStdString(defaults.edtzidingyigao))));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page(), "document.images[0].naturalWidth").toInt(), image.width(), kBrowserTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page(), "Array.from(document.fonts).some(face => face.family === 'Banner' && face.status === 'loaded')")
            .toBool(),
        kBrowserTimeoutMs);
    QCOMPARE(evaluate(page(), "document.getElementById('sale').getAnimations().map(a => a.playState).join()").toString(),
             QStringLiteral("running"));
    QTRY_VERIFY_WITH_TIMEOUT(requested("/frame"), kBrowserTimeoutMs);
    QCOMPARE(evaluate(page(), "String(document.body.dataset.ran)").toString(), QStringLiteral("undefined"));
    const QString warnings = fixture_.control<QLabel>("lblwarnings").text();
    QVERIFY2(warnings.contains(QStringLiteral("自定义代码含有脚本（<script>）")), qPrintable(warnings));

    QSignalSpy received(&server_, &ShopServer::searchReceived);
    const Target button = searchButton(page());
    QVERIFY(button.reachable);
    clickAt(browser().focusProxy(), button.point);
    QVERIFY2(received.wait(kBrowserTimeoutMs), "the search did not reach the shop");
    QCOMPARE(formField(server_.searches().first().body, "keyword"), defaultText("edtguanjianzi"));

    clickElement(browser(), "#landing");
    const auto landingShown = [&] {
        const QList<QWebEngineView*> shown = shownWindows(browser());
        return std::any_of(shown.cbegin(), shown.cend(), [&](QWebEngineView* view) {
            return bodyText(*view->page()).contains(QStringLiteral("a remote page"));
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(landingShown(), kBrowserTimeoutMs);
}

QTEST_MAIN(HostileBannerTest)

#include "hostile_banner_browser_test.moc"
