#include <QGroupBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include "ui/Unitpelmora.h"
#include "tests/support/windowfixture.h"

// Where the window first appears under a real window manager, which frames it only once it is
// shown, and how it fits the screens people have. Runs on a virtual display with a window
// manager (see with-window-manager.sh); each screen of the table on one of its own.
using namespace pelmora;
using namespace pelmora::testing;

namespace {

const QString kWithWindowManager = QStringLiteral(PELMORA_WITH_WINDOW_MANAGER);
// Set for the run on one screen of the table: the row's name.
constexpr char kScreenRowVariable[] = "PELMORA_SCREEN_ROW";
constexpr int kScreenRunTimeoutMs = 120000;

constexpr QSize kClientSize(1084, 792);
constexpr int kPanelHeight = 382;
constexpr int kBrowserAreaMinimum = 200;

// A screen, and how the window meets it: whole (client area 1084 × 792), or lower, with the
// panel scrolling sideways where the screen is narrower than the panel and down where the
// browser area is at its minimum.
struct Screen {
    const char* name;
    QSize pixels;
    const char* scaleFactor;  // QT_SCALE_FACTOR
    int taskBar;              // pixels at the bottom that the window manager keeps free
    bool whole;
    bool scrollsSideways;
    bool scrollsDown;
};
// The window's frame is 1084 × 792 plus the menu bar (20 to 30 pixels high) plus the window
// manager's title bar and borders (about 30 pixels).
const Screen kScreens[] = {
    {"1920x1080", {1920, 1080}, "1", 0, true, false, false},
    {"1920x1080 at 125%", {1920, 1080}, "1.25", 0, true, false, false},   // 1536 × 864
    {"1920x1080 at 150%", {1920, 1080}, "1.5", 0, false, false, false},   // 1280 × 720
    {"1366x768", {1366, 768}, "1", 0, false, false, false},
    {"1366x768 with a task bar", {1366, 768}, "1", 40, false, false, false},
    {"1280x720", {1280, 720}, "1", 0, false, false, false},
    {"1024x768", {1024, 768}, "1", 0, false, true, false},
    {"800x600", {800, 600}, "1", 0, false, true, true},
};

const Screen* screenRow(const QString& name) {
    for (const Screen& screen : kScreens)
        if (name == QLatin1String(screen.name)) return &screen;
    return nullptr;
}

// Every control of the panel and every label beside one.
QList<QWidget*> panelParts(const QWidget& panel) {
    QList<QWidget*> parts;
    for (const QGroupBox* group : panel.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        for (QWidget* part : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!part->objectName().startsWith(QStringLiteral("qt_"))) parts << part;
    return parts;
}

// Whether the whole part is in the visible part of the area.
bool wholeInView(const QWidget& part, const QScrollArea& area) {
    const QRect place(part.mapTo(area.viewport(), QPoint(0, 0)), part.size());
    return part.isVisible() && area.viewport()->rect().contains(place);
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    // Shows the window and waits for the window manager's frame around it.
    bool showFramed() const {
        Tfrmpelmora& window = fixture_.window();
        window.show();
        return QTest::qWaitForWindowExposed(&window) &&
               QTest::qWaitFor([&] { return window.frameGeometry().height() > window.height(); });
    }

    // The checks of one row, on its own screen; the window's browser engine is not needed.
    void checkOnThisScreen(const Screen& row) {
        const QScreen& screen = *QGuiApplication::primaryScreen();
        QCOMPARE(screen.devicePixelRatio(), QByteArray(row.scaleFactor).toDouble());
        QCOMPARE(screen.geometry().size() * screen.devicePixelRatio(), QSizeF(row.pixels));
        const QRect available = screen.availableGeometry();
        QCOMPARE(available.height(), qRound((row.pixels.height() - row.taskBar) / screen.devicePixelRatio()));

        QVERIFY(fixture_.open(WindowFixture::Engine::HeldBack));
        QVERIFY2(showFramed(), "no window manager framed the window");
        Tfrmpelmora& window = fixture_.window();
        QTRY_COMPARE(window.frameGeometry().center(), available.center());
        const QRect frame = window.frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3×%4")
            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));

        const QWidget& client = *window.centralWidget();
        const QWidget& browserArea = fixture_.field("pnlliulanqi");
        auto& area = fixture_.control<QScrollArea>("panelScrollArea");
        QWidget& panel = fixture_.field("pnl1");
        qInfo("available %d,%d %d×%d; frame %d,%d %d×%d; client %d×%d; browser area %d high, panel area %d",
              available.x(), available.y(), available.width(), available.height(), frame.x(), frame.y(),
              frame.width(), frame.height(), client.width(), client.height(), browserArea.height(), area.height());
        if (row.whole) {
            QCOMPARE(client.size(), kClientSize);
            QCOMPARE(browserArea.geometry(), QRect(0, 0, 1084, 410));
            QCOMPARE(area.geometry(), QRect(0, 410, 1084, kPanelHeight));
        } else {
            // Lower only as far as the screen needs it, and narrower only on a narrower screen.
            QCOMPARE(frame.height(), available.height());
            if (row.scrollsSideways) QCOMPARE(frame.width(), available.width());
            else QCOMPARE(client.width(), kClientSize.width());
        }
        QTRY_COMPARE(area.horizontalScrollBar()->isVisible(), row.scrollsSideways);
        QTRY_COMPARE(area.verticalScrollBar()->isVisible(), row.scrollsDown);
        QCOMPARE(panel.height(), kPanelHeight);
        if (row.scrollsDown) {
            QCOMPARE(browserArea.height(), kBrowserAreaMinimum);
        } else {
            QVERIFY(browserArea.height() >= kBrowserAreaMinimum);
            const int scrollBar = row.scrollsSideways ? area.horizontalScrollBar()->height() : 0;
            QCOMPARE(area.height(), kPanelHeight + scrollBar);
        }

        // The keyboard reaches every control in view, and the scroll bars every other part.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fixture_.field("edtdizhi").setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        QSet<QWidget*> tabbedTo;
        while (focused != nullptr && panel.isAncestorOf(focused) && !tabbedTo.contains(focused)) {
            tabbedTo << focused;
            QTRY_VERIFY2(wholeInView(*focused, area), qPrintable(focused->objectName()));
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        }
        const QList<QWidget*> parts = panelParts(panel);
        QVERIFY(parts.size() > 40);
        for (QWidget* part : parts) {
            if (part->focusPolicy() & Qt::TabFocus) QVERIFY2(tabbedTo.contains(part), qPrintable(part->objectName()));
            const QRect place(part->mapTo(&panel, QPoint(0, 0)), part->size());
            area.ensureVisible(place.center().x(), place.center().y(), (place.width() + 1) / 2, (place.height() + 1) / 2);
            QVERIFY2(wholeInView(*part, area), qPrintable(part->objectName()));
        }
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void cleanup() { fixture_.tearDown(); }

    void frameIsCentredOnTheDesktop() {
        QVERIFY(fixture_.open());
        QVERIFY2(showFramed(), "no window manager framed the window");
        const Tfrmpelmora& window = fixture_.window();
        const QRect desktop = window.screen()->availableGeometry();
        QTRY_COMPARE(window.frameGeometry().center(), desktop.center());
        QVERIFY(desktop.contains(window.frameGeometry()));
        QCOMPARE(window.centralWidget()->size(), kClientSize);
    }

    void windowStaysWhereItIsMovedLater() {
        QVERIFY(fixture_.open());
        QVERIFY2(showFramed(), "no window manager framed the window");
        Tfrmpelmora& window = fixture_.window();
        const QRect desktop = window.screen()->availableGeometry();
        QTRY_COMPARE(window.frameGeometry().center(), desktop.center());
        const QPoint corner = desktop.topLeft() + QPoint(30, 40);
        window.move(corner);
        QTRY_COMPARE(window.frameGeometry().topLeft(), corner);
    }

    // The browser, which comes after the first paint, joins the window that is on screen: the
    // window is not made anew, so it stays where it is and what was clicked in it counts.
    void windowStaysTheSameWhenTheBrowserComes() {
        QVERIFY(fixture_.open(WindowFixture::Engine::HeldBack));
        QVERIFY2(showFramed(), "no window manager framed the window");
        Tfrmpelmora& window = fixture_.window();
        QTRY_COMPARE(window.frameGeometry().center(), window.screen()->availableGeometry().center());
        const WId shown = window.winId();
        const QRect frame = window.frameGeometry();
        QVERIFY(fixture_.engineStart().release());
        QSignalSpy loaded(&fixture_.browser(), &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QVERIFY(fixture_.browser().isVisible());
        QCOMPARE(window.winId(), shown);
        QCOMPARE(window.frameGeometry(), frame);
    }

    // On every screen of the table the whole frame is on the available area (the screen without
    // the task bar), in its centre; the panel is whole where there is room and scrolls where not,
    // and every control stays reachable. Each row runs this program again on a display of the
    // row's size, at its scale.
    void windowFitsTheScreen_data() {
        QTest::addColumn<QString>("name");
        for (const Screen& screen : kScreens) QTest::newRow(screen.name) << QString::fromLatin1(screen.name);
    }
    void windowFitsTheScreen() {
        QFETCH(QString, name);
        const Screen& row = *screenRow(name);
        if (qEnvironmentVariable(kScreenRowVariable) == name) return checkOnThisScreen(row);

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kScreenRowVariable), name);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(row.scaleFactor));
        run.setProcessEnvironment(environment);
        const QString size = QStringLiteral("%1x%2").arg(row.pixels.width()).arg(row.pixels.height());
        run.start(kWithWindowManager, {"--screen", size, "--task-bar", QString::number(row.taskBar),
                                       QCoreApplication::applicationFilePath(), "windowFitsTheScreen:" + name});
        QVERIFY(run.waitForFinished(kScreenRunTimeoutMs));
        const QByteArray output = run.readAll();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : WindowPlacementTest::windowFitsTheScreen(" + name.toUtf8() + ")"),
                 output.constData());
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "windowplacement_test.moc"
