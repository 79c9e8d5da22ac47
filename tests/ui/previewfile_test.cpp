#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <stdexcept>

#include <sys/stat.h>

#include "tests/support/windowfixture.h"
#include "ui/preview/previewfile.h"

using namespace pelmora;
using namespace pelmora::testing;

class PreviewFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void previewFileHoldsExactlyTheBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nominal: CR LF lines and UTF-8") << QByteArray("<p>热搜：</p>\r\n<b>x</b>\r\n");
        QTest::newRow("edge: empty") << QByteArray();
        QTest::newRow("edge: larger than one write") << QByteArray(3 * 1024 * 1024, 'a');
    }
    void previewFileHoldsExactlyTheBytes() {
        QFETCH(QByteArray, bytes);
        TemporaryCurrentDirectory cwd;
        QVERIFY(cwd.isValid());
        QFile old(cwd.filePath("files.html"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4 * 1024 * 1024, 'z'));
        old.close();
        PreviewFile file("files.html");
        QCOMPARE(file.write(bytes.toStdString()), cwd.filePath("files.html"));
        QCOMPARE(fileBytes(cwd.filePath("files.html")).value_or("<unreadable>"), bytes);
    }

    void previewFileFailureIsReported_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("robustness: a directory of that name") << "directory" << "Is a directory";
        // A link is never written through, wherever it points.
        QTest::newRow("robustness: a link to a full disk") << "/dev/full" << "Too many levels of symbolic links";
        QTest::newRow("robustness: a dangling link") << "dangling" << "Too many levels of symbolic links";
        // A FIFO would hold the window until another program read it: refused at once, unread.
        QTest::newRow("robustness: a FIFO") << "fifo" << "It is not a regular file.";
    }
    void previewFileFailureIsReported() {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        TemporaryCurrentDirectory cwd;
        QVERIFY(cwd.isValid());
        const QString path = cwd.filePath("files.html");
        if (obstacle == "directory") QVERIFY(QDir().mkdir(path));
        if (obstacle == "/dev/full") QVERIFY(QFile::link("/dev/full", path));
        if (obstacle == "dangling") QVERIFY(QFile::link(cwd.filePath("gone/target.html"), path));
        if (obstacle == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        PreviewFile file("files.html");
        try {
            file.write("<p>x</p>\r\n");
            QFAIL("the write passed as success");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString("Cannot create file \"%1\". %2").arg(path, reason));
        }
        if (obstacle == "fifo") QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    void previewFileRemovesOnlyWhatItWrote() {
        TemporaryCurrentDirectory cwd;
        QVERIFY(cwd.isValid());
        PreviewFile file("files.html");
        QFile foreign(cwd.filePath("files.html"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        file.removeWritten();
        QVERIFY(QFile::exists(cwd.filePath("files.html")));
        file.write("x");
        file.removeWritten();
        QVERIFY(!QFile::exists(cwd.filePath("files.html")));
    }

    void previewFileKeepsWhatItCouldNotOpen() {
        TemporaryCurrentDirectory cwd;
        QVERIFY(cwd.isValid());
        QVERIFY(QDir().mkdir(cwd.filePath("files.html")));
        PreviewFile file("files.html");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.write("x"));
        file.removeWritten();
        QVERIFY(QFileInfo(cwd.filePath("files.html")).isDir());
    }
};

QTEST_MAIN(PreviewFileTest)
#include "previewfile_test.moc"
