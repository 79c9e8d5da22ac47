/*
 * Checks that plainText, read from a real QPlainTextEdit, returns UTF-8 bytes with every line
 * break written as CR LF, whatever break the text was typed with. Other characters, such as tabs,
 * a non-breaking space and Chinese, must pass through unchanged.
 */
#include <QPlainTextEdit>
#include <QtTest>

#include "ui/panel/crlftext.h"

using namespace pelmora;

class CrLfTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void multiLineTextUsesCrLf_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("nominal: lines joined by CR LF") << "a\nb\nc" << QByteArray("a\r\nb\r\nc");
        QTest::newRow("nominal: CR LF input kept") << "a\r\nb" << QByteArray("a\r\nb");
        QTest::newRow("edge: a final line break") << "a\n" << QByteArray("a\r\n");
        QTest::newRow("edge: empty") << "" << QByteArray();
        QTest::newRow("edge: a lone CR is a line break") << "a\rb" << QByteArray("a\r\nb");
        // QChar::LineSeparator is a break inside one paragraph, and it must also come out as CR
        // LF.
        QTest::newRow("edge: a soft line break") << QString("a") + QChar::LineSeparator + "b" << QByteArray("a\r\nb");
        // The literal is split so that the b is not read as part of the \xa0 hex escape; C2 A0 is
        // U+00A0 in UTF-8.
        QTest::newRow("robustness: non-breaking space kept") << QString::fromUtf8("a\u00a0b") << QByteArray("a\xc2\xa0" "b");
        QTest::newRow("robustness: tabs and Chinese kept") << QString::fromUtf8("\t热搜") << QByteArray("\t热搜");
    }
    void multiLineTextUsesCrLf() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, read);
        QPlainTextEdit edit;
        edit.setPlainText(typed);
        QCOMPARE(QByteArray::fromStdString(plainText(edit)), read);
    }
};

QTEST_MAIN(CrLfTextTest)
#include "crlftext_test.moc"
