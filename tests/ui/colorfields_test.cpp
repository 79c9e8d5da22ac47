/*
 * Checks two colour helpers against fixed tables. ColorToHex must write a hash and six upper-case
 * hex digits in red, green, blue order. contrastingTextColor must pick black or white text for a
 * background. Each test slot reads its rows from the matching _data slot through QFETCH.
 */
#include <QColor>
#include <QtTest>

#include "ui/panel/colorfields.h"

using namespace pelmora;

class ColorFieldsTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the default locale to C so that results do not vary with the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void colorToHexWritesRedGreenBlue_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("nominal: pure red") << QColor(255, 0, 0) << "#FF0000";
        QTest::newRow("nominal: red 255 green 51 blue 0") << QColor(255, 51, 0) << "#FF3300";
        QTest::newRow("nominal: black") << QColor(0, 0, 0) << "#000000";
        QTest::newRow("edge: digit order red, green, blue") << QColor(0x12, 0x34, 0x56) << "#123456";
        QTest::newRow("edge: upper-case letters, leading zeros") << QColor(0x0a, 0xbc, 0x0d) << "#0ABC0D";
        QTest::newRow("edge: white") << QColor(255, 255, 255) << "#FFFFFF";
        // Hue 120 at full saturation and value is pure green, so the hex must come from the
        // colour's red, green and blue, whatever spec the colour was built in.
        QTest::newRow("edge: a colour given in HSV") << QColor::fromHsv(120, 255, 255) << "#00FF00";
    }
    void colorToHexWritesRedGreenBlue() {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(ColorToHex(color), hex);
    }

    void textContrastsWithBackground_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("nominal: white takes black") << QColor(255, 255, 255) << QColor(Qt::black);
        QTest::newRow("nominal: black takes white") << QColor(0, 0, 0) << QColor(Qt::white);
        QTest::newRow("nominal: pure red is dark") << QColor(255, 0, 0) << QColor(Qt::white);
        QTest::newRow("nominal: yellow is light") << QColor(255, 255, 0) << QColor(Qt::black);
        // The pure red and pure green rows rule out a plain average of the channels: both average
        // 85 (255/3), yet red takes white text and green takes black, so green must weigh more
        // than red.
        QTest::newRow("edge: pure green is light") << QColor(0, 255, 0) << QColor(Qt::black);
        QTest::newRow("edge: pure blue is dark") << QColor(0, 0, 255) << QColor(Qt::white);
        // Grey 128 and grey 127 differ by one step and fall on opposite sides, which pins the
        // light/dark threshold between them.
        QTest::newRow("edge: mid grey is light") << QColor(128, 128, 128) << QColor(Qt::black);
        QTest::newRow("edge: just darker grey is dark") << QColor(127, 127, 127) << QColor(Qt::white);
    }
    void textContrastsWithBackground() {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(contrastingTextColor(background), text);
    }
};

QTEST_MAIN(ColorFieldsTest)
#include "colorfields_test.moc"
