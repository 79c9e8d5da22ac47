/*
 * Drives the main window in-process with Qt Test: each private slot is one test, and a slot ending
 * in _data fills the columns that its twin fetches once per row. The only state shared between
 * slots is fixture_. Qt Test calls init before each test and cleanup after it, so every test
 * starts on a newly opened window and its recorded messages, colour answers and opened links.
 * Tests act through field names and the window's click methods. They then check what is on screen,
 * in the preview file, in the rendered Qt WebEngine page, on the clipboard and in recorded
 * messages against values recomputed with generatePreview, previewPage and combinedCode. evaluate
 * blocks on page JavaScript, and ImageServer is a loopback HTTP server that proves a preview
 * fetches remote images.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWebEngineScript>
#include <QtTest>
#include <algorithm>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "tests/support/httpresponse.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/colorfields.h"
#include "ui/panel/settingsform.h"
#include "codegen/weblinks.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "UiWindow.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Uiwindow");
using Icon = MessageSink::Icon;

// Answers every request with one small PNG image, as a remote image host would.
class ImageServer : public QTcpServer {
public:
    // Encodes a 3×2 red image as PNG into png_ before listening, so the bytes are ready before any
    // connection can arrive. listen without a port takes any free loopback port, and tests read it
    // back through serverPort().
    ImageServer() {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png_);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, &ImageServer::answer);
        listen(QHostAddress::LocalHost);
    }
    // Counts the answered requests; previewLoadsRemoteResources only requires at least one, so
    // extra fetches by the engine do not fail it.
    int requests = 0;

private:
    // Drains every pending connection in a loop, because one newConnection signal may stand for
    // several sockets that are already queued.
    void answer() {
        while (QTcpSocket* socket = nextPendingConnection()) {
            // The socket is the context object, so the handler is dropped with the socket. The
            // request is answered only once a read holds the blank line that ends the headers. The
            // path is never parsed, so any URL on this port gets the same PNG, and the connection
            // is closed after one answer.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                ++requests;
                socket->write(httpResponse("200 OK", "Content-Type: image/png", png_));
                socket->disconnectFromHost();
            });
            // Frees each socket once the peer or disconnectFromHost has closed it, so sockets do
            // not pile up under the server for the length of a test.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    // The PNG-encoded bytes written as the body of every response; a browser reading them reports
    // naturalWidth 3.
    QByteArray png_;
};

}  // namespace

// The fixture owns the window under test and its browser view, and fakes the message boxes, colour
// dialog and system-browser launcher whose calls the tests read back.
class WindowTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    // Both accessors go through the fixture, so after a tearDown and reopen
    // (panelWorksBeforeTheEngineStarts) they refer to the new window.
    Tfrmpelmora& window() const { return fixture_.window(); }
    QWebEngineView& browser() const { return fixture_.browser(); }

    // Runs script in the application world, which shares the page's DOM but not the page's own
    // script globals. The answer comes back in a callback, so the test spins the event loop with
    // qWaitFor until done is set or kLoadTimeoutMs passes.
    QVariant evaluate(const QString& script) const {
        QVariant result;
        bool done = false;
        browser().page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // On timeout it returns a fixed marker string instead of an empty variant, so a later
        // QCOMPARE or contains check fails with a readable value.
        if (!QTest::qWaitFor([&] { return done; }, kLoadTimeoutMs)) return QStringLiteral("<no answer>");
        return result;
    }
    // innerText gives the text as rendered, so checks such as the hot-word line see what a user
    // would read, not the markup.
    QString pageText() const { return evaluate(QStringLiteral("document.body.innerText")).toString(); }
    // A preview file that cannot be read turns into a fixed marker, so byte comparisons fail
    // instead of comparing two empty arrays.
    QByteArray previewFile() const { return fileBytes(fixture_.previewPath()).value_or("<unreadable>"); }

private slots:
    // Runs once before all tests and makes the C locale the default, so locale-dependent
    // formatting and number handling in the window do not vary with the machine running the suite.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The clipboard is set to a known text before every test. Tests that expect no copy
    // (exportBeforePreviewAsksForOne, exportCodeWithBadNumberKeepsEverything) can then prove it by
    // finding that text still there.
    void init() {
        QVERIFY(fixture_.open());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup() { fixture_.tearDown(); }

    // Checks that reading all fields through settingsFromFields yields defaultSettings. The
    // border-width combo must be editable with items "0" to "3" and the first one selected. The
    // title must start with the fixed prefix and carry more text after it, and no message box may
    // open at start-up.
    void fieldsStartWithDefaults() {
        QVERIFY(settingsFromFields(window()) == pelmora::defaultSettings());
        auto* border = &fixture_.control<QComboBox>("cbbxiankuan");
        QVERIFY(border->isEditable());
        QCOMPARE(border->count(), 4);
        for (int i = 0; i < 4; ++i) QCOMPARE(border->itemText(i), QString::number(i));
        QCOMPARE(border->currentIndex(), 0);
        QCOMPARE(fixture_.control<QPlainTextEdit>("mmozidingyi").blockCount(), 3);
        QCOMPARE(fixture_.control<QLineEdit>("edtdizhi").text(), QStringLiteral("http://pelmora.taobao.com"));
        QCOMPARE(window().objectName(), QStringLiteral("frmpelmora"));
        QVERIFY(window().windowTitle().startsWith(QStringLiteral("自定义搜索框")));
        QVERIFY(window().windowTitle().size() > QStringLiteral("自定义搜索框").size());
        QVERIFY(fixture_.messages().shown.empty());
    }

    // The check box maps to the string "0" or "1" in Settings.chkxiandai, and toggling it must
    // change the settings read back at once.
    void layoutCheckBoxStartsUnchecked() {
        auto& box = fixture_.control<QCheckBox>("chkxiandai");
        QCOMPARE(box.text(), QStringLiteral("现代排版"));
        QVERIFY(!box.isChecked());
        QVERIFY(box.isEnabled());
        QCOMPARE(settingsFromFields(window()).chkxiandai, "0");
        box.setChecked(true);
        QCOMPARE(settingsFromFields(window()).chkxiandai, "1");
    }

    // The 792-pixel-high client area splits into 410 pixels of browser on top and the 382-pixel
    // panel below it (410 + 382 = 792). pnl1 fills the scroll area exactly, so nothing scrolls at
    // the start size.
    void windowStartsAtItsSizeCentredWithoutMaximise() {
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QCOMPARE(window().centralWidget()->size(), QSize(1084, 792));
        QCOMPARE(browser().geometry(), QRect(0, 0, 1084, 410));
        QCOMPARE(fixture_.control<QWidget>("panelScrollArea").geometry(), QRect(0, 410, 1084, 382));
        QCOMPARE(fixture_.control<QWidget>("pnl1").geometry(), QRect(0, 0, 1084, 382));
        // The window is placed before its frame is known; the frame may shift it by its width.
        const QPoint offCentre = window().frameGeometry().center() - window().screen()->availableGeometry().center();
        // Allows 4 pixels off centre on each axis, the margin the comment above gives for a frame
        // added after placement.
        QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4, "the window is not centred");
        // The maximise button must be absent while minimise and close stay, and the window font is
        // Tahoma at 11 pixels, which fields such as edtreci share.
        const Qt::WindowFlags flags = window().windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(window().font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(window().font().pixelSize(), 11);
        QCOMPARE(fixture_.control<QLineEdit>("edtreci").font().pixelSize(), 11);
    }

    // The panel keeps its 382 pixels at the bottom and the browser area takes the rest, down to
    // 200 pixels; below that, and where the window is narrower than the panel, the panel scrolls.
    void panelKeepsItsHeightOnResize_data() {
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<int>("browserHeight");  // where the panel does not scroll sideways
        // Browser height is the client height minus 382, for example 1000 - 382 = 618.
        QTest::newRow("nominal: larger") << QSize(1400, 1000) << 1000 - 382;
        QTest::newRow("edge: wider but lower") << QSize(1600, 600) << 600 - 382;
        // 500 - 382 = 118 is below the 200-pixel minimum, so the browser keeps 200 and the scroll
        // area gets 300 pixels for a 382-pixel panel, which turns on the vertical scroll bar.
        QTest::newRow("edge: so low that the panel scrolls") << QSize(1600, 500) << 200;
        QTest::newRow("edge: narrower") << QSize(900, 800) << 800 - 382;
    }
    void panelKeepsItsHeightOnResize() {
        QFETCH(QSize, clientSize);
        QFETCH(int, browserHeight);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // The frame and menu bar make the window larger than its central widget. Adding that
        // difference makes the central widget land exactly on clientSize, which QTRY_COMPARE waits
        // for because resizing is asynchronous.
        const QSize chrome = window().size() - window().centralWidget()->size();
        window().resize(clientSize + chrome);
        QTRY_COMPARE(window().centralWidget()->size(), clientSize);
        auto& area = fixture_.control<QScrollArea>("panelScrollArea");
        const bool sideways = clientSize.width() < 1084;
        // Below 1084 pixels wide the panel needs a horizontal scroll bar, and the scroll area
        // grows by that bar's height at the browser's expense. For 900×800 the browser ends up at
        // 418 pixels minus the bar.
        if (sideways) browserHeight -= area.horizontalScrollBar()->sizeHint().height();
        QTRY_COMPARE(browser().geometry(), QRect(0, 0, clientSize.width(), browserHeight));
        QCOMPARE(area.geometry(), QRect(0, browserHeight, clientSize.width(), clientSize.height() - browserHeight));
        // pnl1 never gets narrower than 1084, which is what makes it scroll sideways, and it
        // stretches to a wider window; its height stays 382.
        QCOMPARE(fixture_.control<QWidget>("pnl1").geometry(), QRect(0, 0, std::max(clientSize.width(), 1084), 382));
        QTRY_COMPARE(area.horizontalScrollBar()->isVisible(), sideways);
        // Only the clamped 200-pixel row leaves too little height for the panel, so the vertical
        // bar shows in that case alone.
        QTRY_COMPARE(area.verticalScrollBar()->isVisible(), browserHeight == 200);
    }

    // The groups' places and what they hold: panellayout_test.cpp.
    void groupsCarryTheirCaptions_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("caption");
        QTest::newRow("nominal: ①") << "grp1" << "① 属性设置";
        QTest::newRow("nominal: ②") << "grpreci" << "② 热词：用 | 隔开，不启用则留空";
        QTest::newRow("nominal: ③") << "grp2" << "③ 文本框属性";
        QTest::newRow("nominal: ④") << "grp3" << "④ 按钮属性";
        QTest::newRow("nominal: ⑤") << "grp4" << "⑤ 自定义代码";
        QTest::newRow("nominal: ⑥") << "grp5" << "⑥ 搜索框输出：";
    }
    void groupsCarryTheirCaptions() {
        QFETCH(QString, group);
        QFETCH(QString, caption);
        // Each group must be a direct child of pnl1, not nested inside another group, and carry
        // the caption listed for it.
        auto* box = window().findChild<QGroupBox*>(group);
        QVERIFY(box != nullptr);
        QCOMPARE(box->parentWidget(), &fixture_.control<QWidget>("pnl1"));
        QCOMPARE(box->title(), caption);
    }

    void fieldsHaveTheirHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("nominal: shop address") << "edtdizhi" << "注意要输入短地址到.com结束";
        QTest::newRow("nominal: height") << "edtgaodu" << "整个搜索框的高度";
        QTest::newRow("nominal: colour scheme") << "edtsexi" << "搜索按钮及线框的颜色";
        QTest::newRow("nominal: preview button") << "btntiaoshi" << "点击次数调试效果";
        // An empty hint means the widget must have no tooltip at all, so any added text fails the
        // row.
        QTest::newRow("nominal: custom code") << "mmozidingyi" << "";
        QTest::newRow("nominal: border width") << "cbbxiankuan" << "";
        QTest::newRow("nominal: hot-word colour") << "edtrecise" << "";
        QTest::newRow("nominal: modern layout") << "chkxiandai"
                                                << "生成在现代浏览器和带 DOCTYPE 的店铺页面中排版准确的代码";
    }
    void fieldsHaveTheirHints() {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        auto* widget = window().findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), hint);
    }

    // Tabbing from edtdizhi must visit the panel's fields and buttons in this order and end on
    // wb1, the browser, so a change to widget creation or setTabOrder shows here.
    void tabGoesThroughPanelThenBrowser() {
        const QStringList expected = {
            "edtdizhi", "edtgaodu", "edtguanjianzi", "edtguanjianzise", "edtsexi",
            "edtwenbenkuan", "edtwenbense", "edtwenbenbeijing", "cbbxiankuan", "edtwenbentukuan",
            "edtanniukuan", "edtwenzise", "edtanniubeijing", "edtanniuwenzi",
            "mmozidingyi", "edtzidingyikuan", "edtzidingyigao",
            "edtyoubianju", "edtdingbianju", "btntiaoshi", "btntiqu", "btnpelmora", "chkxiandai",
            "edtreci", "edtrecise", "wb1"};
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        fixture_.control<QWidget>("edtdizhi").setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (qsizetype step = 0; step < expected.size(); ++step) {
            QWidget* focused = QApplication::focusWidget();
            while (focused != nullptr && !expected.contains(focused->objectName())) focused = focused->parentWidget();
            visited << (focused ? focused->objectName() : QStringLiteral("<none>"));
            // One Tab per expected entry; the last press leaves wb1 and its target is never
            // recorded.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }

    // Neither code buffer is shown even with the window on screen, and both start without text
    // until a preview or export fills them.
    void codeBuffersAreHiddenAndEmpty() {
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        for (const char* name : {"mmoboxcode", "mmoallcode"}) {
            const auto* buffer = fixture_.findControl<QPlainTextEdit>(name);
            QVERIFY2(buffer != nullptr, name);
            QVERIFY(!buffer->isVisible());
            QVERIFY(buffer->document()->isEmpty());
        }
    }

    // Before the browser engine has started, the window is on screen with its whole panel: the
    // fields take typing, a preview writes its file and the exports copy its code, while the
    // browser area shows the window's background. The browser then shows that preview.
    void panelWorksBeforeTheEngineStarts() {
        // Drops the window that init opened and reopens one whose web engine is held back, so the
        // state before the engine starts can be examined.
        fixture_.tearDown();
        QVERIFY(fixture_.open(WindowFixture::Engine::HeldBack));
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        // Neither the view nor its profile exists yet, so nothing in the panel may depend on them.
        QVERIFY(window().findChild<QWebEngineView*>() == nullptr);
        QVERIFY(window().findChild<QWebEngineProfile*>() == nullptr);

        QWidget* panel = &fixture_.control<QWidget>("pnl1");
        QWidget* browserArea = &fixture_.control<QWidget>("pnlliulanqi");
        QVERIFY(panel->isVisible());
        QCOMPARE(browserArea->geometry(), QRect(0, 0, 1084, 410));
        // Grabs the rendered window and samples one pixel near the panel's corner and one at the
        // centre of the browser area. Both must equal the palette's window colour, so no
        // placeholder is drawn.
        const QImage shown = window().grab().toImage();
        const QColor background = window().palette().color(QPalette::Window);
        QCOMPARE(shown.pixelColor(panel->mapTo(&window(), QPoint(4, 4))), background);
        QCOMPARE(shown.pixelColor(browserArea->mapTo(&window(), browserArea->rect().center())), background);

        // Ctrl+A selects the field's existing text so the typed keys replace it instead of
        // appending, which the following fieldText checks depend on.
        const auto type = [this](std::string_view name, const QString& keys) {
            fixture_.field(name).setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), keys);
        };
        type("edtreci", "Zelvar|Quorin");
        type("cbbxiankuan", "2");
        type("mmozidingyi", "<p>Banner</p>");
        QCOMPARE(fixture_.fieldText("edtreci"), QStringLiteral("Zelvar|Quorin"));
        QCOMPARE(fixture_.fieldText("cbbxiankuan"), QStringLiteral("2"));
        QCOMPARE(fixture_.fieldText("mmozidingyi"), QStringLiteral("<p>Banner</p>"));

        // The expected preview is computed from the fields before the click, from the same
        // settings the click will read.
        const pelmora::Preview expected = pelmora::generatePreview(settingsFromFields(window()));
        QTest::mouseClick(&fixture_.control<QPushButton>("btntiaoshi"), Qt::LeftButton);
        QVERIFY(fixture_.messages().shown.empty());
        QCOMPARE(previewFile(), QByteArray::fromStdString(pelmora::previewPage(expected)));
        window().btnpelmoraClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kBoxCopied);
        QCOMPARE(QGuiApplication::clipboard()->text(), multiLine(expected.searchBoxCode));
        // Exporting works from the kept preview code even though the view still does not exist.
        QVERIFY(window().findChild<QWebEngineView*>() == nullptr);

        // Once the engine is let start, the view must exist and its first request must be the
        // preview written earlier, not the start page.
        QVERIFY(fixture_.engineStart().release());
        QCOMPARE(&browser(), window().findChild<QWebEngineView*>());
        QCOMPARE(fixture_.requestedUrl(), fixture_.previewAddress());
        QVERIFY(fixture_.loadsAfter(fixture_.previewAddress()));
        QVERIFY2(pageText().contains(QStringLiteral("热搜：Zelvar")), qPrintable(pageText().left(200)));
        // The new view must fill the browser area, which waited at 1084×410 without it.
        QTRY_COMPARE(browser().geometry(), browserArea->rect());
        QVERIFY(browser().isVisible());
        QVERIFY(fixture_.messages().shown.empty());
    }

    // A preview written before the engine started must still be deleted when the window closes,
    // and the window's children, including the code buffer, are gone afterwards.
    void closingBeforeTheEngineStartsRemovesThePreview() {
        fixture_.tearDown();
        QVERIFY(fixture_.open(WindowFixture::Engine::HeldBack));
        window().btntiaoshiClick();
        QVERIFY(QFile::exists(fixture_.previewPath()));
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QVERIFY(window().close());
        QVERIFY(!QFile::exists(fixture_.previewPath()));
        QVERIFY(fixture_.findControl<QPlainTextEdit>("mmoboxcode") == nullptr);
        QVERIFY(fixture_.messages().shown.empty());
    }

    void previewWritesTheFileAndShowsIt_data() {
        QTest::addColumn<QString>("customCode");
        QTest::newRow("nominal: default banner") << QString();
        // With 300 KiB of ASCII ahead of any Chinese text in the page, the test checks that the
        // Chinese hot-word line still reads correctly in the rendered page.
        QTest::newRow("edge: 300 KiB of ASCII before the first Chinese character")
            << "<!-- " + QString(300 * 1024, u'a') + " -->";
    }
    void previewWritesTheFileAndShowsIt() {
        QFETCH(QString, customCode);
        if (!customCode.isEmpty()) fixture_.control<QPlainTextEdit>("mmozidingyi").setPlainText(customCode);
        // Settings are read before the preview because a preview can rewrite edtdizhi on screen
        // (previewRewritesHttpsAddressOnScreen). The expectation must use what the preview itself
        // used.
        const pelmora::Settings settings = settingsFromFields(window());
        QVERIFY(fixture_.previewAndWait());
        const pelmora::Preview expected = pelmora::generatePreview(settings);
        QCOMPARE(previewFile(), QByteArray::fromStdString(pelmora::previewPage(expected)));
        QCOMPARE(browser().url(), fixture_.previewAddress());
        QCOMPARE(fixture_.boxCodeShown(), expected.searchBoxCode);
        const QString text = pageText();
        // The hot word, the banner text and the search field's value come from the default
        // settings.
        QVERIFY2(text.contains(QStringLiteral("热搜：Quellox")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("Brindova")));
        QCOMPARE(evaluate("document.querySelector('input[name=keyword]').value").toString(), QStringLiteral("Zorvik"));
        QVERIFY(fixture_.messages().shown.empty());
    }

    // The file must have no UTF-8 byte order mark and must end in CRLF. Equal counts of "\n" and
    // "\r\n" mean every line break is CRLF.
    void previewFileStartsWithoutByteOrderMarkAndEndsInCrLf() {
        QVERIFY(fixture_.previewAndWait());
        const QByteArray bytes = previewFile();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
        // A second preview with unchanged fields overwrites the file with identical bytes.
        QVERIFY(fixture_.previewAndWait());
        QCOMPARE(previewFile(), bytes);
    }

    void previewLoadsRemoteResources() {
        ImageServer server;
        QVERIFY(server.isListening());
        // The banner image points at the loopback server's port. The page can only report
        // naturalWidth 3, the served image's width, if the engine really fetched it; QTRY polls
        // until then.
        fixture_.control<QPlainTextEdit>("mmozidingyi").setPlainText(
            QString("<img id=\"probe\" src=\"http://127.0.0.1:%1/banner.png\" />").arg(server.serverPort()));
        QVERIFY(fixture_.previewAndWait());
        QTRY_COMPARE_WITH_TIMEOUT(evaluate("document.getElementById('probe').naturalWidth").toInt(), 3, kLoadTimeoutMs);
        QVERIFY(server.requests >= 1);
    }

    // After a preview the line under the browser names, in Chinese, each field whose setting the
    // code will not show as typed; no box opens, and a preview that shows everything hides it.
    void previewNamesWhatTheCodeWillNotShowUnderTheBrowser() {
        QLabel& line = fixture_.control<QLabel>("lblwarnings");
        QVERIFY(line.isHidden());
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        const QWidget& browserArea = fixture_.control<QWidget>("pnlliulanqi");
        const int browserHeight = browserArea.height();
        fixture_.setField("chkxiandai", "1");
        // A 20-pixel border is more than half of the 35-pixel default height (17.5), which
        // triggers the first warning. The unclosed div and b tags in the custom code trigger the
        // second.
        fixture_.setField("cbbxiankuan", "20");
        fixture_.setField("mmozidingyi", "<div><b>横幅");
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        QVERIFY(line.isVisibleTo(&window()));
        QCOMPARE(line.text(), QStringLiteral("注意：边线宽 20 px 超过搜索框高度 35 px 的一半：文本框和按钮会比搜索框高度更高；"
                                             "自定义代码没有关闭 <div><b>：店铺页面的其余部分会落进横幅里而看不见"));
        QLayout& client = *line.parentWidget()->layout();
        // The warning line sits directly after the browser area in the same layout, so it appears
        // under the browser.
        QCOMPARE(client.indexOf(&line), client.indexOf(&browserArea) + 1);
        // As tall as its lines, the height it takes from the browser area.
        QTRY_COMPARE(line.height(), line.heightForWidth(line.width()));
        QVERIFY2(line.height() < 4 * line.fontMetrics().lineSpacing(), qPrintable(QString::number(line.height())));
        QCOMPARE(browserArea.height() + line.height(), browserHeight);

        // A zero border and a custom code with no open tags leave nothing to warn about, so the
        // line hides and its text is cleared.
        fixture_.setField("cbbxiankuan", "0");
        fixture_.setField("mmozidingyi", "<img src=\"https://img.test/b.jpg\">");
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(line.isHidden());
        QCOMPARE(line.text(), QString());
    }

    // The classic code posts to an http address, which an https shop page warns about.
    void classicPreviewNamesItsHttpAddress() {
        // Default settings (classic layout, http shop address) produce only the http address
        // warning, shown in the line, with no box.
        QVERIFY(fixture_.previewAndWait());
        QCOMPARE(fixture_.control<QLabel>("lblwarnings").text(),
                 QStringLiteral("注意：店铺地址 http://pelmora.taobao.com 是 http 地址：在 https 店铺页面里搜索，"
                                "浏览器会提示表单不安全（现代排版使用 https）"));
        QVERIFY(fixture_.messages().shown.empty());
    }

    void previewRewritesHttpsAddressOnScreen() {
        // In the classic layout every "https" in the address becomes "http", the scheme and the
        // path segment alike. The rewritten text is written back into the field, and neither the
        // box code nor the preview file keeps an https shop address.
        fixture_.setField("edtdizhi", "https://shop.taobao.com/https");
        QVERIFY(fixture_.previewAndWait());
        QCOMPARE(fixture_.control<QLineEdit>("edtdizhi").text(), QStringLiteral("http://shop.taobao.com/http"));
        const QString boxCode = QString::fromStdString(fixture_.boxCodeShown());
        QVERIFY(boxCode.contains("action=\"http://shop.taobao.com/http/search.htm?search=y&v=1\""));
        QVERIFY(!boxCode.contains("https"));
        QVERIFY(!QString::fromUtf8(previewFile()).contains("https://shop"));
    }

    // The modern code's address is an https one, and the field shows the address it used.
    void modernPreviewWritesTheHttpsAddressOnScreen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        QTest::newRow("nominal: http becomes https") << "http://shop.taobao.com" << "https://shop.taobao.com";
        QTest::newRow("nominal: https stays") << "https://shop.taobao.com" << "https://shop.taobao.com";
        // An address without a scheme gets an https prefix in the modern layout.
        QTest::newRow("edge: no scheme") << "shop.taobao.com" << "https://shop.taobao.com";
    }
    void modernPreviewWritesTheHttpsAddressOnScreen() {
        QFETCH(QString, typed);
        QFETCH(QString, used);
        fixture_.setField("chkxiandai", "1");
        fixture_.setField("edtdizhi", typed);
        QVERIFY(fixture_.previewAndWait());
        QCOMPARE(fixture_.control<QLineEdit>("edtdizhi").text(), used);
        const QString boxCode = QString::fromStdString(fixture_.boxCodeShown());
        QVERIFY(boxCode.contains("action=\"" + used + "/search.htm?search=y&v=1\""));
        QVERIFY(!boxCode.contains("http://"));
    }

    void previewWithBadHeightKeepsTheOldPage() {
        QVERIFY(fixture_.previewAndWait());
        const QByteArray firstPage = previewFile();
        const QUrl firstUrl = browser().url();
        // "4O" ends in a letter, so the height is not an integer.
        fixture_.setField("edtgaodu", "4O");
        fixture_.setField("edtanniuwenzi", "Go");
        window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, "'4O' is not a valid integer value.");
        // In the classic layout the failed preview still regenerates the box code from the fields
        // and shows it, yet keeps the earlier preview file and page. The export that follows then
        // copies that newly shown code and reports success.
        const std::string boxCode = pelmora::generatePreview(settingsFromFields(window())).searchBoxCode;
        QCOMPARE(fixture_.boxCodeShown(), boxCode);
        QCOMPARE(previewFile(), firstPage);
        QCOMPARE(fixture_.requestedUrl(), firstUrl);
        window().btnpelmoraClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(boxCode));
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, "搜索框生成并提取成功！");
    }

    // What the user sees is what the shop shows: the page holds what "提取代码" copies.
    void modernPreviewIsAStandardsModePageOfTheCombinedCode() {
        fixture_.setField("chkxiandai", "1");
        fixture_.setField("edtdizhi", "https://shop.taobao.com");
        fixture_.setField("edtreci", QStringLiteral("连衣裙|Brindova"));
        QVERIFY(fixture_.previewAndWait());
        const pelmora::Settings previewed = settingsFromFields(window());
        // In the modern layout the https address typed in stays unchanged after the preview.
        QCOMPARE(previewed.edtdizhi, "https://shop.taobao.com");
        const pelmora::Preview expected = pelmora::generatePreview(previewed);
        QCOMPARE(fixture_.boxCodeShown(), expected.searchBoxCode);
        // The modern search box begins with a form whose style resets inherited properties.
        QVERIFY(expected.searchBoxCode.starts_with("<form style=\"all:initial!important;display:flex!important;"));
        const QByteArray page = previewFile();
        QCOMPARE(page, QByteArray::fromStdString(pelmora::previewPage(expected)));
        // The DOCTYPE puts the page in standards mode, which the engine reports as CSS1Compat, and
        // the page declares UTF-8.
        QVERIFY(page.startsWith("<!DOCTYPE html>\r\n"));
        QCOMPARE(evaluate("document.compatMode").toString(), QStringLiteral("CSS1Compat"));
        QCOMPARE(evaluate("document.characterSet").toString(), QStringLiteral("UTF-8"));
        QVERIFY(pageText().contains(QStringLiteral("热搜：连衣裙")));

        window().btntiquClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kCombinedCopied);
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
        QCOMPARE(copied, multiLine(pelmora::combinedCode(previewed, expected.searchBoxCode)).toUtf8());
        QVERIFY(copied.startsWith("<div style=\"all:initial!important;display:block!important;position:relative!important;"));
        // The preview body holds exactly the combined code that the combined export copies, so the
        // preview shows what the shop will show.
        QVERIFY(page.contains("<body>" + copied + "</body></html>\r\n"));
        window().btnpelmoraClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kBoxCopied);
        QCOMPARE(QGuiApplication::clipboard()->text(), multiLine(expected.searchBoxCode));
    }

    // The kept code is in the layout of its preview: with the check box switched since, both
    // exports ask for a new preview, as before any preview, and switched back they export it.
    void exportsAfterSwitchingTheLayoutAskForAPreview_data() {
        QTest::addColumn<QString>("previewed");
        QTest::addColumn<bool>("combined");
        QTest::newRow("robustness: classic preview, modern search box") << "0" << false;
        QTest::newRow("robustness: classic preview, modern combined code") << "0" << true;
        QTest::newRow("robustness: modern preview, classic search box") << "1" << false;
        QTest::newRow("robustness: modern preview, classic combined code") << "1" << true;
    }
    void exportsAfterSwitchingTheLayoutAskForAPreview() {
        QFETCH(QString, previewed);
        QFETCH(bool, combined);
        const auto exportCode = [&] { combined ? window().btntiquClick() : window().btnpelmoraClick(); };
        fixture_.setField("chkxiandai", previewed);
        QVERIFY(fixture_.previewAndWait());
        // Flips the check box to the other layout after the preview.
        fixture_.setField("chkxiandai", previewed == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
        const WindowState before = fixture_.state();
        exportCode();
        fixture_.expectOneMessage(Icon::Information, kNoticeCaption, kNoPreviewText);
        // The refused export must leave the whole recorded window state, clipboard included, as it
        // was.
        compareStates(before, fixture_.state());

        fixture_.setField("chkxiandai", previewed);
        exportCode();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, combined ? kCombinedCopied : kBoxCopied);
        // With the layout switched back, the export succeeds and its copy holds the code shown
        // from the preview.
        QVERIFY(QGuiApplication::clipboard()->text().contains(fixture_.boxCodeShown().c_str()));
    }

    // The modern search box reads the height as a number: an invalid one stops the preview at
    // once. The banner width is a number only to its page, which fails while the code stands.
    void modernPreviewWithBadNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boxCodeKept");
        QTest::newRow("robustness: height") << "edtgaodu" << "4O" << true;
        // Blanks around a number make it invalid; no trimming is applied.
        QTest::newRow("robustness: height after a blank") << "edtgaodu" << " 35 " << true;
        // The banner width is checked only after the box code is made. The address is rewritten to
        // https and the box code is refreshed with the new button text "Go", while the old file
        // and page stay.
        QTest::newRow("robustness: banner width") << "edtzidingyikuan" << "95O" << false;
    }
    void modernPreviewWithBadNumbers() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, boxCodeKept);
        fixture_.setField("chkxiandai", "1");
        QVERIFY(fixture_.previewAndWait());
        const QByteArray firstPage = previewFile();
        const QUrl firstUrl = browser().url();
        const std::string firstBoxCode = fixture_.boxCodeShown();
        fixture_.setField("edtdizhi", "http://shop.taobao.com");
        fixture_.setField("edtanniuwenzi", "Go");
        fixture_.setField(field.toStdString(), text);
        window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, invalidNumberMessage(text));
        // When the height fails, the check comes before the address rewrite, so the http address
        // typed in stays.
        QCOMPARE(fixture_.fieldText("edtdizhi"),
                 QString(boxCodeKept ? "http://shop.taobao.com" : "https://shop.taobao.com"));
        const std::string boxCode = fixture_.boxCodeShown();
        if (boxCodeKept) QCOMPARE(boxCode, firstBoxCode);
        else QCOMPARE(boxCode, pelmora::generatePreview(settingsFromFields(window())).searchBoxCode);
        QVERIFY(boxCodeKept || boxCode.find("value=\"Go\"") != std::string::npos);
        QCOMPARE(previewFile(), firstPage);
        QCOMPARE(fixture_.requestedUrl(), firstUrl);
    }

    void previewWithBadNumberChangesNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("robustness: text box width") << "edtwenbenkuan" << "20x";
        QTest::newRow("robustness: empty border width") << "cbbxiankuan" << "";
        QTest::newRow("robustness: trailing blank in top margin") << "edtdingbianju" << "1 ";
        // 2147483648 is one past the largest 32-bit signed int, 2147483647, so it fails as an
        // integer like any text.
        QTest::newRow("robustness: banner height beyond 32 bits") << "edtzidingyigao" << "2147483648";
    }
    void previewWithBadNumberChangesNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        fixture_.setField("edtdizhi", "https://shop.taobao.com");
        fixture_.setField(field.toStdString(), text);
        window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, QString("'%1' is not a valid integer value.").arg(text));
        // These failures come before anything changes: the https address stays as typed, no box
        // code is shown, no preview file is written and the browser stays on the start page.
        QCOMPARE(fixture_.control<QLineEdit>("edtdizhi").text(), QStringLiteral("https://shop.taobao.com"));
        QVERIFY(fixture_.control<QPlainTextEdit>("mmoboxcode").document()->isEmpty());
        QVERIFY(!QFile::exists(fixture_.previewPath()));
        QCOMPARE(fixture_.requestedUrl(), QUrl(weblinks::kStartPage));
    }

    void previewFileFailureIsShownAndNotNavigated_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        // The reason text is the system error text that must end the message.
        QTest::newRow("robustness: a directory named files.html") << "directory" << "Is a directory";
        QTest::newRow("robustness: a link to a full disk, not written through") << "/dev/full"
                                                                                << "Too many levels of symbolic links";
    }
    void previewFileFailureIsShownAndNotNavigated() {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        // A directory or a symbolic link at the preview path blocks the file. The link case
        // requires that writing does not follow the link into the target.
        if (obstacle == "directory") QVERIFY(QDir().mkdir(fixture_.previewPath()));
        else QVERIFY(QFile::link(obstacle, fixture_.previewPath()));
        fixture_.setField("edtdizhi", "https://shop.taobao.com");
        window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                         QString("Cannot create file \"%1\". %2.").arg(fixture_.previewPath(), reason));
        // Even when the file cannot be written, the classic address rewrite and the box code have
        // already reached the screen, but the browser does not navigate.
        QCOMPARE(fixture_.control<QLineEdit>("edtdizhi").text(), QStringLiteral("http://shop.taobao.com"));
        QCOMPARE(fixture_.boxCodeShown(), pelmora::generatePreview(settingsFromFields(window())).searchBoxCode);
        QCOMPARE(fixture_.requestedUrl(), QUrl(weblinks::kStartPage));
    }

    void exportSearchBoxCopiesThePreviewCode() {
        QVERIFY(fixture_.previewAndWait());
        const pelmora::Settings previewed = settingsFromFields(window());
        // A change after the preview must not reach the export: it copies the preview's box code
        // as plain text with no HTML format.
        fixture_.setField("edtanniuwenzi", "Later");
        window().btnpelmoraClick();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(pelmora::generatePreview(previewed).searchBoxCode));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, "搜索框生成并提取成功！");
    }

    void exportCodeCombinesTheBannerWithThePreviewCode() {
        fixture_.setField("edtdizhi", "https://shop.taobao.com");
        QVERIFY(fixture_.previewAndWait());
        const std::string boxCode = fixture_.boxCodeShown();
        // The combined code uses the current settings for its own part and the box code kept from
        // the preview. The margin change therefore counts, while the later button text "Later"
        // must not appear.
        fixture_.setField("edtyoubianju", "12");
        fixture_.setField("edtanniuwenzi", "Later");
        window().btntiquClick();
        const pelmora::Settings now = settingsFromFields(window());
        const std::string combined = pelmora::combinedCode(now, boxCode);
        QCOMPARE(fixture_.allCodeShown(), combined);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(combined));
        QVERIFY(!QGuiApplication::clipboard()->text().contains("Later"));
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, "搜索框与自定义代码结合生成并提取完毕！");
    }

    void exportCodeWithBadNumberKeepsEverything() {
        QVERIFY(fixture_.previewAndWait());
        window().btntiquClick();
        // Clears the recorded message of the first export so expectOneMessage counts only the
        // failing one. The clipboard is reset so that an unwanted copy would show.
        fixture_.messages().shown.clear();
        const std::string combined = fixture_.allCodeShown();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        fixture_.setField("edtanniukuan", "$");
        window().btntiquClick();
        // A bad number aborts the export with the earlier combined code and the clipboard left
        // untouched.
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, "'$' is not a valid integer value.");
        QCOMPARE(fixture_.allCodeShown(), combined);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void exportBeforePreviewAsksForOne_data() {
        QTest::addColumn<bool>("combined");
        QTest::newRow("robustness: search box before any preview") << false;
        QTest::newRow("robustness: combined code before any preview") << true;
    }
    void exportBeforePreviewAsksForOne() {
        QFETCH(bool, combined);
        combined ? window().btntiquClick() : window().btnpelmoraClick();
        fixture_.expectOneMessage(Icon::Information, kNoticeCaption, kNoPreviewText);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // Without a preview nothing is copied and no combined code is shown.
        QVERIFY(fixture_.control<QPlainTextEdit>("mmoallcode").document()->isEmpty());
    }

    void colorFieldsStartReadable_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("background");
        QTest::newRow("nominal: colour scheme on red") << "edtsexi" << QColor(255, 0, 0);
        QTest::newRow("nominal: hot-word colour on black") << "edtrecise" << QColor(0, 0, 0);
        // An invalid QColor in the row means the background is not fixed; only the contrast
        // between text and background is checked.
        QTest::newRow("nominal: keyword colour on the scroll-bar colour") << "edtguanjianzise" << QColor();
        QTest::newRow("nominal: text box colour on the edit background") << "edtwenbense" << QColor();
        QTest::newRow("nominal: button text colour on the edit background") << "edtwenzise" << QColor();
    }
    void colorFieldsStartReadable() {
        QFETCH(QString, field);
        QFETCH(QColor, background);
        const QPalette palette = fixture_.control<QLineEdit>(field.toStdString()).palette();
        if (background.isValid()) QCOMPARE(palette.color(QPalette::Base), background);
        // The text colour must be what contrastingTextColor gives for the background, and must
        // differ from it.
        QCOMPARE(palette.color(QPalette::Text), contrastingTextColor(palette.color(QPalette::Base)));
        QVERIFY(palette.color(QPalette::Text) != palette.color(QPalette::Base));
        QCOMPARE(fixture_.control<QLineEdit>(field.toStdString()).font().pixelSize(), 11);
    }

    void doubleClickPicksColor_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("picked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColor");
        // The field text is the picked colour as uppercase hex in red, green, blue order, for
        // example (1, 2, 171) to #0102AB. The text turns white on dark colours and black on pale
        // ones such as #FFFFCC.
        QTest::newRow("nominal: keyword colour, pure red") << "edtguanjianzise" << QColor(255, 0, 0) << "#FF0000" << QColor(Qt::white);
        QTest::newRow("nominal: colour scheme, orange") << "edtsexi" << QColor(255, 51, 0) << "#FF3300" << QColor(Qt::white);
        QTest::newRow("nominal: hot-word colour, black") << "edtrecise" << QColor(0, 0, 0) << "#000000" << QColor(Qt::white);
        QTest::newRow("nominal: text box colour, pale yellow") << "edtwenbense" << QColor(255, 255, 204) << "#FFFFCC" << QColor(Qt::black);
        QTest::newRow("nominal: button text colour, red-green-blue order") << "edtwenzise" << QColor(1, 2, 171) << "#0102AB" << QColor(Qt::white);
    }
    void doubleClickPicksColor() {
        QFETCH(QString, field);
        QFETCH(QColor, picked);
        QFETCH(QString, text);
        QFETCH(QColor, textColor);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // Queues the answer the fake colour dialog returns; openedOn records the colour each
        // dialog opened on, black for the first one.
        fixture_.colors().answers.push_back(picked);
        QLineEdit* edit = &fixture_.doubleClick(field.toStdString());
        QCOMPARE(fixture_.colors().openedOn.size(), 1u);
        QCOMPARE(fixture_.colors().openedOn[0], QColor(Qt::black));
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->palette().color(QPalette::Base), picked);
        QCOMPARE(edit->palette().color(QPalette::Text), textColor);
        // Typing after a pick changes the text but leaves the picked background in place.
        QTest::keyClicks(edit, "9");
        QCOMPARE(edit->text(), text + "9");
        QCOMPARE(edit->palette().color(QPalette::Base), picked);
        QVERIFY(fixture_.messages().shown.empty());
    }

    void cancelledPickChangesNothing() {
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // The first pick answers green; the second dialog is cancelled.
        fixture_.colors().answers = {QColor(0, 128, 0), std::nullopt};
        fixture_.doubleClick("edtsexi");
        QLineEdit* field = &fixture_.control<QLineEdit>("edtrecise");
        const QPalette before = field->palette();
        fixture_.doubleClick("edtrecise");
        // A cancelled pick leaves the field's text and colours as they were.
        QCOMPARE(field->text(), QStringLiteral("#000"));
        QCOMPARE(field->palette().color(QPalette::Base), before.color(QPalette::Base));
        QCOMPARE(field->palette().color(QPalette::Text), before.color(QPalette::Text));
        fixture_.colors().answers = {std::nullopt};
        fixture_.doubleClick("edtwenzise");
        // The third dialog opens on green, the last colour picked, so a cancel does not change the
        // dialog's starting colour.
        QCOMPARE(fixture_.colors().openedOn.size(), 3u);
        QCOMPARE(fixture_.colors().openedOn[2], QColor(0, 128, 0));
    }

    void dialogOpensOnTheLastPickedColor() {
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        fixture_.colors().answers = {QColor(255, 51, 0), QColor(10, 20, 30)};
        fixture_.doubleClick("edtsexi");
        fixture_.doubleClick("edtwenbense");
        fixture_.doubleClick("edtguanjianzise");
        // Each dialog opens on the previous pick: black at first, then each answer in turn.
        const std::vector<QColor> expected = {QColor(Qt::black), QColor(255, 51, 0), QColor(10, 20, 30)};
        QCOMPARE(fixture_.colors().openedOn, expected);
    }

    void generatedCodeUsesTheFieldText() {
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        fixture_.colors().answers = {QColor(255, 51, 0)};
        fixture_.doubleClick("edtsexi");
        fixture_.setField("edtwenzise", "#abc");
        QVERIFY(fixture_.previewAndWait());
        const QString boxCode = QString::fromStdString(fixture_.boxCodeShown());
        // The picked colour appears in the border with the default zero width. The typed short
        // lowercase "#abc" is used exactly as written, with no normalising.
        QVERIFY(boxCode.contains("border:#FF3300 0px solid"));
        QVERIFY(boxCode.contains("color:#abc"));
    }

    void menuBarHoldsThreeLinks_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("accessKey");
        QTest::newRow("nominal: announcement first") << 0 << "N3" << " 首页公告(&H) " << QKeySequence(Qt::ALT | Qt::Key_H);
        QTest::newRow("nominal: download second") << 1 << "N1" << " 新版下载(&N) " << QKeySequence(Qt::ALT | Qt::Key_N);
        QTest::newRow("nominal: tutorials third") << 2 << "N2" << " 视频教程(&V) " << QKeySequence(Qt::ALT | Qt::Key_V);
    }
    void menuBarHoldsThreeLinks() {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, accessKey);
        auto* bar = window().findChild<QMenuBar*>("mm1");
        QVERIFY(bar != nullptr);
        QCOMPARE(window().menuBar(), bar);
        // Four top-level actions: three plain link items with no submenu, then the settings menu.
        QCOMPARE(bar->actions().size(), 4);  // the settings menu follows the links
        QAction* item = bar->actions().at(position);
        QCOMPARE(item->objectName(), name);
        QCOMPARE(item->text(), caption);
        QVERIFY(item->menu() == nullptr);
        // The & in each caption marks its Alt access key, which QKeySequence::mnemonic reads back.
        QCOMPARE(QKeySequence::mnemonic(item->text()), accessKey);
    }

    void downloadItemsOpenTheSystemBrowser_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("nominal: new version") << "N1";
        QTest::newRow("nominal: video tutorials") << "N2";
    }
    void downloadItemsOpenTheSystemBrowser() {
        QFETCH(QString, item);
        // Both N1 and N2 open the download page in the system browser through the fixture's URL
        // opener, with the window as owner and an https address. The embedded browser stays on the
        // start page.
        fixture_.control<QAction>(item.toStdString()).trigger();
        QCOMPARE(fixture_.urls().opened.size(), 1u);
        QCOMPARE(fixture_.urls().opened[0].address, QUrl(weblinks::kDownloadPage));
        QCOMPARE(fixture_.urls().opened[0].owner.data(), static_cast<QWidget*>(&window()));
        QCOMPARE(fixture_.urls().opened[0].address.scheme(), QStringLiteral("https"));
        QCOMPARE(fixture_.requestedUrl(), QUrl(weblinks::kStartPage));
        QVERIFY(fixture_.messages().shown.empty());
    }

    void browserStartsOnStartPageAndPreviewReplacesAnnouncement() {
        QCOMPARE(fixture_.requestedUrl(), QUrl(weblinks::kStartPage));
        // The start page has no explicit port, reported as -1, while the announcement page is on
        // the same host at port 1000.
        QCOMPARE(QUrl(weblinks::kStartPage).port(), -1);
        QCOMPARE(QUrl(weblinks::kAnnouncementPage).host(), QUrl(weblinks::kStartPage).host());
        QCOMPARE(QUrl(weblinks::kAnnouncementPage).port(), 1000);
        QVERIFY(QUrl(weblinks::kStartPage).host().endsWith(".example.com"));
        QVERIFY(fixture_.previewAndWait());
        QSignalSpy loaded(&browser(), &QWebEngineView::loadFinished);
        // N3 loads the announcement into the embedded browser in place of the preview, with no
        // system browser involved. A later preview brings the preview page back.
        fixture_.control<QAction>("N3").trigger();
        QCOMPARE(fixture_.requestedUrl(), QUrl(weblinks::kAnnouncementPage));
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(!pageText().contains(QStringLiteral("热搜：")));
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(pageText().contains(QStringLiteral("热搜：Quellox")));
        QVERIFY(fixture_.urls().opened.empty());
        QVERIFY(fixture_.messages().shown.empty());
    }

    void closingRemovesOnlyThePreviewThisWindowWrote_data() {
        QTest::addColumn<bool>("foreignFile");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("fileRemains");
        QTest::newRow("nominal: after a preview") << false << true << false;
        QTest::newRow("edge: without a preview") << false << false << false;
        QTest::newRow("robustness: a foreign files.html, no preview") << true << false << true;
        QTest::newRow("edge: a foreign file replaced by a preview") << true << true << false;
    }
    void closingRemovesOnlyThePreviewThisWindowWrote() {
        QFETCH(bool, foreignFile);
        QFETCH(bool, preview);
        QFETCH(bool, fileRemains);
        // A file already at the preview path before any preview counts as foreign to this window.
        if (foreignFile) {
            QFile file(fixture_.previewPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        if (foreignFile && preview) fixture_.messages().replaceAnswers.push_back(true);  // the user agrees
        if (preview) QVERIFY(fixture_.previewAndWait());
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // Closing deletes the preview file only when this window wrote it. A foreign file is kept
        // byte for byte, but once a preview has replaced it, the file is deleted as the window's
        // own. The code buffers go with the window.
        QVERIFY(window().close());
        QCOMPARE(QFile::exists(fixture_.previewPath()), fileRemains);
        if (fileRemains) QCOMPARE(previewFile(), QByteArray("mine"));
        QVERIFY(fixture_.findControl<QPlainTextEdit>("mmoboxcode") == nullptr);
        QVERIFY(fixture_.findControl<QPlainTextEdit>("mmoallcode") == nullptr);
        QVERIFY(fixture_.messages().shown.empty());
    }
};

// QTEST_MAIN builds main, which creates the application and runs every private slot of WindowTest
// in declaration order. The moc file included after it is what Q_OBJECT in this .cpp needs for the
// slots to be found.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
