#include <QDir>
#include <QUrl>
#include <QtTest>

#include "ui/previewscheme.h"

using namespace pelmora;

class PreviewSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void previewUrlNamesTheFile_data() {
        QTest::addColumn<QString>("directory");
        QTest::newRow("nominal: a directory") << "/tmp/shop";
        QTest::newRow("edge: the root directory") << "/";
        QTest::newRow("edge: blanks and Chinese in the path") << QString::fromUtf8("/tmp/我的 店铺");
        QTest::newRow("edge: characters special in addresses") << "/tmp/a#b?c%d";
    }
    // The address names the file alone: a page shown under it learns nothing of the folders.
    void previewUrlNamesTheFile() {
        QFETCH(QString, directory);
        const QString path = QDir(directory).absoluteFilePath("files.html");
        const QUrl url = previewUrl(path);
        QCOMPARE(url.toString(QUrl::FullyEncoded), QStringLiteral("pelmora-preview:files.html"));
        QCOMPARE(QUrl(url.toString()), url);
    }
};

QTEST_MAIN(PreviewSchemeTest)
#include "previewscheme_test.moc"
