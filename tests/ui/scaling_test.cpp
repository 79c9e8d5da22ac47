#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <optional>

#include "ui/Unitpelmora.h"
#include "tests/support/windowfixture.h"

// The window on a screen scaled by QT_SCALE_FACTOR, as seen on the screen: texts, controls and
// the browser's page drawn in the screen's pixels at that scale, none at half size or scaled up
// from it. Runs on a virtual display (see with-window-manager.sh), once for each scale.
using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The rows and columns of the image's part that hold pixels darker than mid grey.
std::optional<QRect> inkIn(const QImage& image, const QRect& part) {
    QRect ink;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink.isNull() ? std::nullopt : std::optional(ink);
}

int countOf(const QImage& image, const QRect& part, QRgb colour, QRect& found) {
    int count = 0;
    found = QRect();
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (image.pixel(x, y) == colour) {
                ++count;
                found |= QRect(x, y, 1, 1);
            }
    return count;
}

}  // namespace

class ScalingTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;
    double scale_ = 1;

    // What the screen shows of the window, in the screen's pixels.
    QImage onScreen() const {
        Tfrmpelmora& window = fixture_.window();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A part of the window in the screen's pixels.
    QRect inPixels(const QWidget& part) const {
        const QRectF place(part.mapTo(&fixture_.window(), QPoint(0, 0)), part.size());
        return QRectF(place.topLeft() * scale_, place.size() * scale_).toAlignedRect();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        scale_ = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QVERIFY(scale_ >= 1);
    }
    void init() {
        QVERIFY(fixture_.open());
        fixture_.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture_.window()));
    }
    void cleanup() { fixture_.tearDown(); }

    // The window is drawn in pixels of the screen's scale: the whole window, a label's text as
    // large as its font draws it at that scale, a field's frame on its edges at that scale.
    void panelIsDrawnAtTheScale() {
        Tfrmpelmora& window = fixture_.window();
        QCOMPARE(window.devicePixelRatio(), scale_);
        QCOMPARE(window.windowHandle()->devicePixelRatio(), scale_);
        const QImage shown = onScreen();
        QCOMPARE(shown.size(), (QSizeF(window.size()) * scale_).toSize());

        // The label's text as its font draws it at this scale, into an image of its own.
        auto& label = fixture_.control<QLabel>("lbl2");
        QImage expected((QSizeF(label.size()) * scale_).toSize(), QImage::Format_RGB32);
        expected.setDevicePixelRatio(scale_);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setFont(label.font());
        painter.drawText(label.rect(), int(label.alignment()), label.text());
        painter.end();
        const std::optional<QRect> glyphs = inkIn(expected, expected.rect());
        const std::optional<QRect> text = inkIn(shown, inPixels(label));
        QVERIFY(glyphs && text);
        QVERIFY2(qAbs(text->height() - glyphs->height()) <= 1 && qAbs(text->width() - glyphs->width()) <= 1,
                 qPrintable(QStringLiteral("text %1×%2 pixels, drawn at the scale %3×%4")
                                .arg(text->width()).arg(text->height()).arg(glyphs->width()).arg(glyphs->height())));
        QVERIFY(text->height() >= 8 * scale_);

        // The field's frame: the first and last pixels darker than the panel's background on a row
        // through its middle.
        const QRect field = inPixels(fixture_.field("edtdizhi"));
        const QRect middleRow(field.left() - 2, field.center().y(), field.width() + 4, 1);
        int left = -1;
        int right = -1;
        for (int x = middleRow.left(); x <= middleRow.right(); ++x) {
            if (qGray(shown.pixel(x, middleRow.top())) >= 215) continue;
            if (left < 0) left = x;
            right = x;
        }
        QVERIFY2(qAbs(left - field.left()) <= 1 && qAbs(right - field.right()) <= 1,
                 qPrintable(QStringLiteral("frame from %1 to %2, the field from %3 to %4")
                                .arg(left).arg(right).arg(field.left()).arg(field.right())));
    }

    // The page knows the scale and draws a square of 40 CSS pixels as 40 × the scale screen
    // pixels of its exact colour: drawn at the scale, not scaled up (which would blur its edges).
    void browserDrawsAtTheScale() {
        QWebEngineView& browser = fixture_.browser();
        const QString page = QStringLiteral(
            "<!DOCTYPE html><body style='margin:0;background:#fff'>"
            "<div style='margin:20px;width:40px;height:40px;background:#1030f0'></div>");
        QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
        browser.setHtml(page);
        QVERIFY(loaded.wait(kLoadTimeoutMs));
        QCOMPARE(loaded.first().first().toBool(), true);

        std::optional<double> pageScale;
        browser.page()->runJavaScript(QStringLiteral("window.devicePixelRatio"),
                                      [&](const QVariant& result) { pageScale = result.toDouble(); });
        QTRY_VERIFY_WITH_TIMEOUT(pageScale.has_value(), kLoadTimeoutMs);
        QCOMPARE(*pageScale, scale_);

        const int side = qRound(40 * scale_);
        const QRect area = inPixels(browser);
        QRect square;
        QTRY_VERIFY_WITH_TIMEOUT(countOf(onScreen(), area, qRgb(0x10, 0x30, 0xf0), square) == side * side,
                                 kLoadTimeoutMs);
        QCOMPARE(square.size(), QSize(side, side));
        QVERIFY(qAbs(square.left() - area.left() - 20 * scale_) <= 1);
        QVERIFY(qAbs(square.top() - area.top() - 20 * scale_) <= 1);
    }
};

QTEST_MAIN(ScalingTest)
#include "scaling_test.moc"
