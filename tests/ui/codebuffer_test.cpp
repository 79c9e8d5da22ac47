#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include "ui/panel/codebuffer.h"

using namespace pelmora;

class CodeBufferTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void codeBufferCopiesExactPlainText_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("nominal: CR LF lines") << QString::fromUtf8("<div>热搜：</div>\r\n<a>x</a>\r\n");
        QTest::newRow("robustness: non-breaking space and tab") << QString::fromUtf8("a\u00a0b\tc\r\n");
        QTest::newRow("edge: no final line break") << QStringLiteral("<b>x</b>");
    }
    void codeBufferCopiesExactPlainText() {
        QFETCH(QString, code);
        CodeBuffer buffer;
        buffer.setPlainText(code);
        buffer.selectAll();
        buffer.copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), code);
        QCOMPARE(copied->formats(), QStringList{"text/plain"});
    }
};

QTEST_MAIN(CodeBufferTest)
#include "codebuffer_test.moc"
