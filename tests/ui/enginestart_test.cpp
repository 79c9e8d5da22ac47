#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "ui/services/enginestart.h"

using namespace pelmora;

namespace {

// Notes whether it has been painted, and whether it is being painted now.
class NotingWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool painted = false;
    bool painting = false;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        painting = true;
        QPainter(this).fillRect(rect(), Qt::gray);
        painted = true;
        painting = false;
    }
};

// A window with one child, as the main window holds its panel.
struct PaintedWindow {
    NotingWidget window;
    NotingWidget* child = new NotingWidget(&window);
};

}  // namespace

class EngineStartTest : public QObject {
    Q_OBJECT

private slots:
    // The start waits for the first paint and runs from the event loop once the window and its
    // children are painted, then never again.
    void startsOnceAfterTheFirstPaint() {
        PaintedWindow shown;
        shown.window.resize(200, 100);
        shown.child->setGeometry(10, 10, 50, 20);
        EngineStartAfterFirstPaint engineStart;
        int starts = 0;
        bool allPaintedAtStart = false;
        bool startedWhilePainting = false;
        engineStart.schedule(shown.window, [&] {
            ++starts;
            allPaintedAtStart = shown.window.painted && shown.child->painted;
            startedWhilePainting = shown.window.painting || shown.child->painting;
        });
        QCoreApplication::processEvents();
        QCOMPARE(starts, 0);

        shown.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_COMPARE(starts, 1);
        QVERIFY(allPaintedAtStart);
        QVERIFY(!startedWhilePainting);

        shown.window.repaint();
        shown.window.update();
        QCoreApplication::processEvents();
        QCOMPARE(starts, 1);
    }

    // A window that goes between its first paint and the event loop takes its start with it.
    void startGoesWithItsWindow() {
        auto shown = std::make_unique<PaintedWindow>();
        shown->window.resize(200, 100);
        EngineStartAfterFirstPaint engineStart;
        int starts = 0;
        engineStart.schedule(shown->window, [&] { ++starts; });
        QPixmap picture(shown->window.size());
        shown->window.render(&picture);
        QVERIFY(shown->window.painted);
        shown.reset();
        QCoreApplication::processEvents();
        QCOMPARE(starts, 0);
    }
};

QTEST_MAIN(EngineStartTest)
#include "enginestart_test.moc"
