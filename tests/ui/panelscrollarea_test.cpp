#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "ui/panel/panelscrollarea.h"

// The panel's area beside an expanding neighbour of a minimum height, as the window holds the
// browser area above the panel.
using namespace pelmora;

namespace {

constexpr QSize kPanel(1084, 382);
constexpr int kNeighbourMinimum = 200;

struct Host {
    QWidget window;
    QWidget* neighbour = new QWidget;
    PanelScrollArea* area = new PanelScrollArea;
    QWidget* panel = new QWidget;
    QLineEdit* topLeft = new QLineEdit(panel);
    QLineEdit* bottomRight = new QLineEdit(panel);

    Host() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        neighbour->setMinimumHeight(kNeighbourMinimum);
        neighbour->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        neighbour->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(neighbour);
        layout->addWidget(area);
        panel->setMinimumSize(kPanel);
        panel->setMaximumHeight(kPanel.height());
        topLeft->setGeometry(17, 22, 100, 21);
        bottomRight->setGeometry(950, 340, 100, 21);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(panel);
    }

    bool shown(QSize size) {
        window.resize(size);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    int scrollBarHeight() const { return area->horizontalScrollBar()->sizeHint().height(); }
};

// Whether the whole control is in the visible part of the area.
bool wholeInView(const QWidget& control, const QScrollArea& area) {
    const QRect place(control.mapTo(area.viewport(), QPoint(0, 0)), control.size());
    return control.isVisible() && area.viewport()->rect().contains(place);
}

}  // namespace

class PanelScrollAreaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Host> host_;

private slots:
    void init() { host_ = std::make_unique<Host>(); }
    void cleanup() { host_.reset(); }

    // The neighbour gives way down to its minimum before the panel's area does; the area
    // grows by the horizontal scroll bar's height when it is narrower than the panel.
    void areaKeepsThePanelsHeightWhileTheNeighbourCanGiveWay_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("narrower");
        QTest::addColumn<int>("areaHeight");  // without the scroll bar's
        QTest::addColumn<bool>("scrollsDown");
        QTest::newRow("nominal: room for both") << QSize(1084, 792) << false << 382 << false;
        QTest::newRow("nominal: wider and higher") << QSize(1600, 1000) << false << 382 << false;
        QTest::newRow("edge: the neighbour at its minimum") << QSize(1084, 582) << false << 382 << false;
        // The vertical scroll bar takes its width beside the panel.
        QTest::newRow("edge: lower: the panel scrolls") << QSize(1200, 500) << false << 300 << true;
        QTest::newRow("edge: narrower than the panel") << QSize(900, 792) << true << 382 << false;
        QTest::newRow("edge: narrower, the neighbour at its minimum") << QSize(1083, 582) << true << 382 << true;
        QTest::newRow("edge: narrower and lower") << QSize(800, 500) << true << 300 << true;
    }
    void areaKeepsThePanelsHeightWhileTheNeighbourCanGiveWay() {
        QFETCH(QSize, size);
        QFETCH(bool, narrower);
        QFETCH(int, areaHeight);
        QFETCH(bool, scrollsDown);
        QVERIFY(host_->shown(size));
        const int scrollBar = narrower ? host_->scrollBarHeight() : 0;
        // With the scroll bar, the area is that much higher where there is room for it.
        const int expectedArea = std::min(areaHeight + scrollBar, size.height() - kNeighbourMinimum);
        QTRY_COMPARE(host_->area->geometry(), QRect(0, size.height() - expectedArea, size.width(), expectedArea));
        QCOMPARE(host_->neighbour->geometry(), QRect(0, 0, size.width(), size.height() - expectedArea));
        QTRY_COMPARE(host_->area->horizontalScrollBar()->isVisible(), narrower);
        QTRY_COMPARE(host_->area->verticalScrollBar()->isVisible(), scrollsDown);
        QCOMPARE(host_->panel->height(), kPanel.height());
        QVERIFY(host_->panel->width() >= kPanel.width());
    }

    // Whatever takes the focus, the Tab key, a click on a label's buddy or a screen reader, a
    // control out of view is scrolled into it. The area itself is passed over by the Tab key.
    void controlTakingTheFocusIsScrolledIntoView() {
        QVERIFY(host_->shown({800, 480}));
        QTRY_VERIFY(host_->area->verticalScrollBar()->isVisible());
        QVERIFY(wholeInView(*host_->topLeft, *host_->area));
        QVERIFY(!wholeInView(*host_->bottomRight, *host_->area));

        host_->bottomRight->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(wholeInView(*host_->bottomRight, *host_->area));
        QVERIFY(!wholeInView(*host_->topLeft, *host_->area));

        QTest::keyClick(host_->bottomRight, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), host_->topLeft);
        QTRY_VERIFY(wholeInView(*host_->topLeft, *host_->area));
        QTest::keyClick(host_->topLeft, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), host_->bottomRight);
        QTRY_VERIFY(wholeInView(*host_->bottomRight, *host_->area));
    }

    // The focus going elsewhere leaves the panel where the user scrolled it.
    void focusOutsideThePanelLeavesItsScrolling() {
        QVERIFY(host_->shown({800, 480}));
        QTRY_VERIFY(host_->area->horizontalScrollBar()->isVisible());
        host_->area->horizontalScrollBar()->setValue(120);
        host_->area->verticalScrollBar()->setValue(30);
        host_->neighbour->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), host_->neighbour);
        QCOMPARE(host_->area->horizontalScrollBar()->value(), 120);
        QCOMPARE(host_->area->verticalScrollBar()->value(), 30);
    }
};

QTEST_MAIN(PanelScrollAreaTest)
#include "panelscrollarea_test.moc"
