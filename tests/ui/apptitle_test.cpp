#include <QtTest>

#include "ui/services/apptitle.h"

using namespace pelmora;

class ApplicationTitleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void applicationTitleFollowsProgramFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("nominal: the program") << "/usr/local/bin/pelmora" << "pelmora";
        QTest::newRow("nominal: cut at the first dot") << "/opt/pelmora.bin.old" << "pelmora";
        QTest::newRow("nominal: later characters lower-cased") << "/opt/PELMORA.EXE" << "Pelmora";
        QTest::newRow("edge: dots in the directory do not count") << "/home/a.b/Tool" << "Tool";
        QTest::newRow("edge: the first character is not upper-cased") << "/x/pELMORA" << "pelmora";
        QTest::newRow("edge: non-ASCII letters lower-cased") << QString::fromUtf8("/x/ÄÖÜ.1") << QString::fromUtf8("Äöü");
        QTest::newRow("edge: a leading dot leaves nothing") << "/x/.hidden" << "";
    }
    void applicationTitleFollowsProgramFileName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }
};

QTEST_MAIN(ApplicationTitleTest)
#include "apptitle_test.moc"
