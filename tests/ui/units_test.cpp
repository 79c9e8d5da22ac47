#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "codegen/settings.h"
#include "ui/apptitle.h"
#include "ui/codebuffer.h"
#include "ui/colorfields.h"
#include "ui/handlerguard.h"
#include "ui/previewfile.h"
#include "ui/previewscheme.h"
#include "ui/settingsform.h"
#include "ui/testing/fakes.h"

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs each test in a fresh temporary current directory.
class CurrentDirectory {
public:
    CurrentDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~CurrentDirectory() { QDir::setCurrent(previous_); }
    QString path(const QString& name) const { return QDir(dir_.path()).absoluteFilePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// A window with the settings fields, as the main window names them.
class SettingsForm : public QWidget {
public:
    SettingsForm() {
        for (const pelmora::SettingField& setting : pelmora::settingFields()) {
            const QString name = QString::fromUtf8(setting.name.data(), static_cast<qsizetype>(setting.name.size()));
            QWidget* field = name == u"mmozidingyi" ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                                    : static_cast<QWidget*>(new QLineEdit(this));
            field->setObjectName(name);
        }
    }
};

}  // namespace

class UnitsTest : public QObject {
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

    void errorBoxTextEndsInDot_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nominal: a letter gets a dot") << QByteArray("'x' is not a valid integer value")
                                                      << "'x' is not a valid integer value.";
        QTest::newRow("nominal: a final dot stays single") << QByteArray("Done.") << "Done.";
        QTest::newRow("edge: '/' sorts after '.'") << QByteArray("path/") << "path/.";
        QTest::newRow("edge: '-' sorts before '.'") << QByteArray("a-") << "a-";
        QTest::newRow("edge: '!' sorts before '.'") << QByteArray("Stop!") << "Stop!";
        QTest::newRow("edge: a quote sorts before '.'") << QByteArray("'") << "'";
        QTest::newRow("edge: UTF-8 text ends in a high byte") << QByteArray("出错") << QString::fromUtf8("出错.");
        QTest::newRow("edge: empty text") << QByteArray() << "";
    }
    void errorBoxTextEndsInDot() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(std::string_view(message.constData(), static_cast<std::size_t>(message.size()))), shown);
    }

    void handlerFailureBecomesErrorBox() {
        RecordingMessageSink sink;
        QWidget owner;
        int stepsDone = 0;
        runHandler(&owner, sink, [&] {
            ++stepsDone;
            throw std::runtime_error("Broken");
        });
        QCOMPARE(stepsDone, 1);
        QCOMPARE(sink.shown.size(), 1u);
        QCOMPARE(sink.shown[0].owner.data(), &owner);
        QCOMPARE(sink.shown[0].caption, applicationTitle());
        QCOMPARE(sink.shown[0].text, QStringLiteral("Broken."));
        QVERIFY(sink.shown[0].icon == MessageSink::Icon::Error);
    }

    void handlerSuccessShowsNothing() {
        RecordingMessageSink sink;
        bool ran = false;
        runHandler(nullptr, sink, [&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(sink.shown.empty());
    }

    void handlerFailureOfUnknownKindIsShown() {
        RecordingMessageSink sink;
        runHandler(nullptr, sink, [] { throw 42; });
        QCOMPARE(sink.shown.size(), 1u);
        QCOMPARE(sink.shown[0].text, QStringLiteral("Unexpected error."));
    }

    void previewUrlNamesTheFile_data() {
        QTest::addColumn<QString>("directory");
        QTest::newRow("nominal: a directory") << "/tmp/shop";
        QTest::newRow("edge: the root directory") << "/";
        QTest::newRow("edge: blanks and Chinese in the path") << QString::fromUtf8("/tmp/我的 店铺");
        QTest::newRow("edge: characters special in addresses") << "/tmp/a#b?c%d";
    }
    void previewUrlNamesTheFile() {
        QFETCH(QString, directory);
        const QString path = QDir(directory).absoluteFilePath("files.html");
        const QUrl url = previewUrl(path);
        QCOMPARE(url.scheme(), QString::fromLatin1(kPreviewScheme));
        QVERIFY(url.host().isEmpty());
        QCOMPARE(url.path(), path);
        QCOMPARE(QUrl(url.toString()).path(), path);
        QVERIFY(!url.path().startsWith("//"));
    }

    void previewFileHoldsExactlyTheBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nominal: CR LF lines and UTF-8") << QByteArray("<p>热搜：</p>\r\n<b>x</b>\r\n");
        QTest::newRow("edge: empty") << QByteArray();
        QTest::newRow("edge: larger than one write") << QByteArray(3 * 1024 * 1024, 'a');
    }
    void previewFileHoldsExactlyTheBytes() {
        QFETCH(QByteArray, bytes);
        CurrentDirectory cwd;
        QFile old(cwd.path("files.html"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4 * 1024 * 1024, 'z'));
        old.close();
        PreviewFile file("files.html");
        QCOMPARE(file.write(bytes.toStdString()), cwd.path("files.html"));
        QCOMPARE(fileBytes(cwd.path("files.html")), bytes);
    }

    void previewFileFailureIsReported_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("robustness: a directory of that name") << "directory" << "Is a directory";
        QTest::newRow("robustness: a full disk") << "/dev/full" << "No space left on device";
        QTest::newRow("robustness: a missing directory on the way") << "dangling" << "No such file or directory";
    }
    void previewFileFailureIsReported() {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        CurrentDirectory cwd;
        const QString path = cwd.path("files.html");
        if (obstacle == "directory") QVERIFY(QDir().mkdir(path));
        if (obstacle == "/dev/full") QVERIFY(QFile::link("/dev/full", path));
        if (obstacle == "dangling") QVERIFY(QFile::link(cwd.path("gone/target.html"), path));
        PreviewFile file("files.html");
        try {
            file.write("<p>x</p>\r\n");
            QFAIL("the write passed as success");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QString("Cannot create file \"%1\". %2").arg(path, reason));
        }
    }

    void previewFileRemovesOnlyWhatItWrote() {
        CurrentDirectory cwd;
        PreviewFile file("files.html");
        QFile foreign(cwd.path("files.html"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        file.removeWritten();
        QVERIFY(QFile::exists(cwd.path("files.html")));
        file.write("x");
        file.removeWritten();
        QVERIFY(!QFile::exists(cwd.path("files.html")));
    }

    void previewFileKeepsWhatItCouldNotOpen() {
        CurrentDirectory cwd;
        QVERIFY(QDir().mkdir(cwd.path("files.html")));
        PreviewFile file("files.html");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.write("x"));
        file.removeWritten();
        QVERIFY(QFileInfo(cwd.path("files.html")).isDir());
    }

    void multiLineTextUsesCrLf_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("nominal: lines joined by CR LF") << "a\nb\nc" << QByteArray("a\r\nb\r\nc");
        QTest::newRow("nominal: CR LF input kept") << "a\r\nb" << QByteArray("a\r\nb");
        QTest::newRow("edge: a final line break") << "a\n" << QByteArray("a\r\n");
        QTest::newRow("edge: empty") << "" << QByteArray();
        QTest::newRow("edge: a lone CR is a line break") << "a\rb" << QByteArray("a\r\nb");
        QTest::newRow("edge: a soft line break") << QString("a") + QChar::LineSeparator + "b" << QByteArray("a\r\nb");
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

    void colorToHexWritesRedGreenBlue_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("nominal: pure red") << QColor(255, 0, 0) << "#FF0000";
        QTest::newRow("nominal: red 255 green 51 blue 0") << QColor(255, 51, 0) << "#FF3300";
        QTest::newRow("nominal: black") << QColor(0, 0, 0) << "#000000";
        QTest::newRow("edge: digit order red, green, blue") << QColor(0x12, 0x34, 0x56) << "#123456";
        QTest::newRow("edge: upper-case letters, leading zeros") << QColor(0x0a, 0xbc, 0x0d) << "#0ABC0D";
        QTest::newRow("edge: white") << QColor(255, 255, 255) << "#FFFFFF";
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
        QTest::newRow("edge: pure green is light") << QColor(0, 255, 0) << QColor(Qt::black);
        QTest::newRow("edge: pure blue is dark") << QColor(0, 0, 255) << QColor(Qt::white);
        QTest::newRow("edge: mid grey is light") << QColor(128, 128, 128) << QColor(Qt::black);
        QTest::newRow("edge: just darker grey is dark") << QColor(127, 127, 127) << QColor(Qt::white);
    }
    void textContrastsWithBackground() {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(contrastingTextColor(background), text);
    }

    void settingsRoundTripThroughFields() {
        SettingsForm form;
        pelmora::Settings settings;
        int serial = 0;
        for (const pelmora::SettingField& setting : pelmora::settingFields())
            settings.*setting.text = "text " + std::to_string(++serial) + " 中";
        settings.mmozidingyi = "<img \r\nsrc=\"a\" />\r\n";
        writeSettings(form, settings);
        QVERIFY(readSettings(form) == settings);
        QCOMPARE(form.findChild<QLineEdit*>("edtgaodu")->text(), QString::fromUtf8("text 2 中"));
    }

    void missingFieldIsAnError() {
        QWidget form;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, readSettings(form));
    }
};

QTEST_MAIN(UnitsTest)
#include "units_test.moc"
