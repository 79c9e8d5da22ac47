#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "codegen/settings.h"
#include "codegen/settingsfile.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsfiledrop.h"
#include "ui/panel/settingsform.h"
#include "tests/support/standins.h"
#include "tests/support/windowfixture.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "SettingsFileWindow.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Settingsfilewindow");
const QString kSaveQuestion = QStringLiteral("设置已修改，是否保存？");
constexpr int kProgramTimeoutMs = 60000;

using Icon = MessageSink::Icon;
using Answer = MessageSink::Answer;
using Dialog = ScriptedSettingsFileChooser::Dialog;

// A text for every field that is not its default, of the sort the field holds: blanks, quotes
// and Chinese in texts, a CR LF in the custom code, the other choice of a choice.
std::vector<QString> everyFieldTexts() {
    std::vector<QString> texts;
    int number = 40;
    for (const SettingField& setting : settingFields()) {
        const QString name = QString::fromUtf8(setting.name.data(), static_cast<qsizetype>(setting.name.size()));
        switch (setting.kind) {
            case SettingKind::Text: texts.push_back(QStringLiteral("店铺 \"%1\" a|b").arg(name)); break;
            case SettingKind::MultiLineText: texts.push_back(QStringLiteral("<p>\r\n横幅 \"%1\"</p>").arg(name)); break;
            case SettingKind::WholeNumber: texts.push_back(QString::number(number++)); break;
            case SettingKind::Colour: texts.push_back(QStringLiteral("#12%1ef").arg(number++, 2, 16, QChar(u'0'))); break;
            case SettingKind::Choice: {
                const auto other = std::find_if(setting.choices.begin(), setting.choices.end(),
                                                [&](std::string_view choice) { return choice != setting.defaultText; });
                texts.push_back(QString::fromUtf8(other->data(), static_cast<qsizetype>(other->size())));
                break;
            }
        }
    }
    return texts;
}
const std::vector<QString> kEveryFieldTexts = everyFieldTexts();

// A settings file that sets every field to those texts, its keys in an order of their own (the
// alphabet's), written by Qt's JSON writer rather than the program's.
QByteArray everyFieldFile() {
    QJsonObject object;
    std::size_t index = 0;
    for (const SettingField& setting : settingFields())
        object.insert(QString::fromUtf8(setting.name.data(), static_cast<qsizetype>(setting.name.size())),
                      kEveryFieldTexts.at(index++));
    return QJsonDocument(object).toJson();
}
const QByteArray kEveryFieldFile = everyFieldFile();

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the window writes for fields holding these texts.
QByteArray settingsFileOf(const std::vector<QString>& texts) {
    return QByteArray::fromStdString(pelmora::formatSettingsFile(settingsOf(texts)));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct MenuItem {
    QString name;  // empty for a separator
    QString text;
    QKeySequence shortcut;
};

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runPelmoraGen(const QStringList& args) {
    QProcess program;
    program.start(QStringLiteral(PELMORA_GEN_PATH), args);
    if (!program.waitForFinished(kProgramTimeoutMs) || program.exitStatus() != QProcess::NormalExit) return {};
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

// Makes files larger than the limit fail to grow, as a full disk would; undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace

class SettingsFileWindowTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;
    ScriptedSettingsFileChooser files_;

    Tfrmpelmora& window() const { return fixture_.window(); }
    RecordingMessageSink& messages() { return fixture_.messages(); }
    QString pathIn(const QString& name) const { return QDir(fixture_.directory()).filePath(name); }

    void openThroughMenu(const QString& path) {
        files_.answers.push_back(path);
        window().NdakaiClick();
    }
    void saveAsThroughMenu(const QString& path) {
        files_.answers.push_back(path);
        window().NlingcunClick();
    }

    // Sends a drag of this data onto the widget and drops it there; true if both were taken.
    static bool dragAndDrop(QWidget& target, const QMimeData& data) {
        const QPoint point = target.rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(&target, &drop);
        return enter.isAccepted() && drop.isAccepted();
    }

    // The widget a drop at this point of the window reaches, found the way Qt finds it.
    QWidget& dropTargetAt(QWidget& widget, QPoint point) const {
        QWidget* target = window().childAt(widget.mapTo(&window(), point));
        while (target != nullptr && !target->acceptDrops()) target = target->parentWidget();
        if (target == nullptr) throw std::logic_error("nothing takes drops there");
        return *target;
    }

    // The settings file in use, seen through "保存设置": it writes there without asking. Changes
    // a field first, so that the file cannot hold the fields already.
    void expectSavesTo(const QString& path) {
        fixture_.setField("edtguanjianzi", fixture_.fieldText("edtguanjianzi") + u'+');
        const std::size_t asked = files_.asked.size();
        window().NbaocunClick();
        QCOMPARE(files_.asked.size(), asked);
        QCOMPARE(fileBytes(path), settingsFileOf(fixture_.fieldTexts()));
    }

    // What the window's preview and both exports produce, lines as the window keeps them.
    struct WindowTexts {
        QByteArray box;
        QByteArray preview;
        QByteArray combined;
    };
    void previewAndExport(WindowTexts& shown) {
        QVERIFY(fixture_.previewAndWait());
        shown.preview = fileBytes(fixture_.previewPath()).value_or("<no preview file>");
        window().btnpelmoraClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kBoxCopied);
        shown.box = QGuiApplication::clipboard()->text().toUtf8();
        window().btntiquClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kCombinedCopied);
        shown.combined = QGuiApplication::clipboard()->text().toUtf8();
    }

    void expectPelmoraGenGives(const WindowTexts& shown, const QStringList& settingsArgs) {
        const std::pair<QString, QByteArray> expected[] = {
            {"box", shown.box}, {"preview", shown.preview}, {"combined", shown.combined}};
        for (const auto& [what, windowText] : expected) {
            // The warnings, which the window shows under its browser, are left out here.
            const ProgramRun run = runPelmoraGen(settingsArgs + QStringList{"--print", what, "--no-warnings"});
            QVERIFY2(run.status == 0, qPrintable(what + ": " + QString::fromUtf8(run.err)));
            QVERIFY2(run.err.isEmpty(), qPrintable(QString::fromUtf8(run.err)));
            QVERIFY2(run.out == windowText, qPrintable("pelmora-gen --print " + what + " differs from the window"));
        }
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() {
        files_ = ScriptedSettingsFileChooser();
        QVERIFY(fixture_.open(WindowServices{.files = &files_}));
    }
    void cleanup() { fixture_.tearDown(); }

    void settingsMenuFollowsTheThreeLinks() {
        auto* bar = window().findChild<QMenuBar*>("mm1");
        QVERIFY(bar != nullptr);
        const QList<QAction*> top = bar->actions();
        QCOMPARE(top.size(), 4);
        const QStringList links = {"N3", "N1", "N2"};
        for (int i = 0; i < 3; ++i) QCOMPARE(top.at(i)->objectName(), links.at(i));
        QMenu* menu = top.at(3)->menu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("mmshezhi"));
        QCOMPARE(menu->title(), QStringLiteral("设置(&S)"));
        QCOMPARE(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | Qt::Key_S));
        const std::vector<MenuItem> expected = {
            {"Ndakai", "打开设置…", QKeySequence("Ctrl+O")},
            {"Nbaocun", "保存设置", QKeySequence("Ctrl+S")},
            {"Nlingcun", "另存为…", QKeySequence("Ctrl+Shift+S")},
            {"Ndaima", "从代码读入…", QKeySequence()},
            {"", "", QKeySequence()},
            {"Nshishiyulan", "实时预览", QKeySequence()},
            {"Nhuifu", "恢复默认设置", QKeySequence()},
        };
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), qsizetype(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QAction* item = items.at(qsizetype(i));
            QCOMPARE(item->isSeparator(), expected[i].name.isEmpty());
            if (item->isSeparator()) continue;
            QCOMPARE(item->objectName(), expected[i].name);
            QCOMPARE(item->text(), expected[i].text);
            QCOMPARE(item->shortcut(), expected[i].shortcut);
        }
    }

    void shortcutsWorkWhileAFieldHasTheFocus() {
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QWidget& field = fixture_.field("edtreci");
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(files_.asked.size(), 3u);
        QVERIFY(files_.asked[0].dialog == Dialog::Open);
        QVERIFY(files_.asked[1].dialog == Dialog::Save);
        QVERIFY(files_.asked[2].dialog == Dialog::Save);
        for (const auto& asked : files_.asked) QCOMPARE(asked.owner.data(), static_cast<QWidget*>(&window()));
        QCOMPARE(fixture_.fieldText("edtreci"), defaultText("edtreci"));
        QVERIFY(messages().shown.empty());
    }

    // ------------------------------------------------------------------------------------------
    // Opening

    void openingSetsEveryField() {
        const QString title = window().windowTitle();
        const QString path = pathIn("shop.json");
        QVERIFY(writeFile(path, kEveryFieldFile));
        openThroughMenu(path);
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldTexts(), kEveryFieldTexts);
        QCOMPARE(files_.asked.size(), 1u);
        QVERIFY(files_.asked[0].dialog == Dialog::Open);
        QCOMPARE(window().windowTitle(), title);
        QCOMPARE(window().findChild<QAction*>("Nbaocun")->toolTip(), path);
        expectSavesTo(path);
    }

    void openingTakesDefaultsForMissingKeys() {
        fixture_.setFields(kEveryFieldTexts);
        const QString path = pathIn("hot.json");
        QVERIFY(writeFile(path, R"({"edtreci": "甲|乙", "edtwenbenkuan": "wide"})"));
        openThroughMenu(path);
        QVERIFY(messages().shown.empty());
        std::vector<QString> expected = defaultTexts();
        textOf(expected, "edtreci") = QStringLiteral("甲|乙");
        textOf(expected, "edtwenbenkuan") = QStringLiteral("wide");
        QCOMPARE(fixture_.fieldTexts(), expected);
        // Whole numbers are the preview's business, as when typed.
        window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, invalidNumberMessage("wide"));
    }

    void invalidFileChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");  // "<folder>" makes a folder of that name
        QTest::addColumn<QString>("message");   // "%1" stands for the file's path
        QTest::newRow("robustness: malformed JSON, with where")
            << QByteArray("{\n  \"edtreci\": @}")
            << "malformed JSON in \"%1\" at byte 16: parse error at line 2, column 14: syntax error while parsing "
               "value - invalid literal; near '\"edtreci\": @'";
        QTest::newRow("robustness: an empty file") << QByteArray()
            << "malformed JSON in \"%1\" at byte 1: parse error at line 1, column 1: syntax error while parsing "
               "value - unexpected end of input; expected '[', '{', or a literal.";
        QTest::newRow("robustness: invalid UTF-8") << QByteArray("{\"edtreci\": \"\xC3(\"}")
            << "malformed JSON in \"%1\" at byte 15: parse error at line 1, column 15: syntax error while parsing "
               "value - invalid string: ill-formed UTF-8 byte; near '{\"edtreci\": \"\\xC3('";
        QTest::newRow("robustness: one byte more than a settings file may hold")
            << QByteArray("{}") + QByteArray(16 * 1024 * 1024 - 1, ' ')
            << QString::fromUtf8("\"%1\" is larger than the 16 MiB (16777216 bytes) a settings file may hold: nothing is "
                                 "read from it (设置文件超过 16 MiB，没有读取)");
        QTest::newRow("robustness: not an object") << QByteArray(R"(["edtreci", "a"])")
            << "\"%1\" holds a JSON array, not an object of settings.";
        QTest::newRow("robustness: a value that is no string") << QByteArray(R"({"edtreci": "a", "edtgaodu": 35})")
            << "setting 'edtgaodu' in \"%1\" is a JSON number, not a string.";
        QTest::newRow("robustness: an unknown key after good ones")
            << QByteArray("{\"edtreci\": \"a\", \"edtgaodu\": \"50\", \"edtyanse\": \"#fff\"}")
            << "unknown setting 'edtyanse' in \"%1\"";
        QTest::newRow("robustness: a layout that is neither 0 nor 1")
            << QByteArray(R"({"edtreci": "a", "chkxiandai": "2"})")
            << "setting 'chkxiandai' in \"%1\" must be '0' or '1', not '2'";
        QTest::newRow("robustness: a NUL character") << QByteArray(R"({"edtreci": "a\u0000b"})")
            << "setting 'edtreci' in \"%1\" contains a NUL character.";
        QTest::newRow("robustness: a missing file") << QByteArray("<missing>")
            << "Cannot open file \"%1\". No such file or directory.";
        QTest::newRow("robustness: a folder") << QByteArray("<folder>")
            << "Cannot open file \"%1\". file to open is a directory.";
    }
    void invalidFileChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString inUse = pathIn("in-use.json");
        QVERIFY(writeFile(inUse, "{}"));
        openThroughMenu(inUse);
        fixture_.setField("edtanniuwenzi", QStringLiteral("changed"));
        const QString path = pathIn("bad.json");
        if (bytes == "<folder>") QVERIFY(QDir().mkdir(path));
        else if (bytes != "<missing>") QVERIFY(writeFile(path, bytes));
        const WindowState before = fixture_.state();

        openThroughMenu(path);
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, message.arg(path));
        compareStates(before, fixture_.state());
        expectSavesTo(inUse);
    }

    void cancelledDialogsChangeNothing() {
        fixture_.setField("edtreci", QStringLiteral("x"));
        const WindowState before = fixture_.state();
        window().NdakaiClick();
        window().NlingcunClick();
        window().NbaocunClick();
        QCOMPARE(files_.asked.size(), 3u);
        compareStates(before, fixture_.state());
        QCOMPARE(filesIn(fixture_.directory()), QStringList());
        QVERIFY(messages().shown.empty());
        QVERIFY(window().close());  // no settings file in use: nothing to ask
        QVERIFY(messages().asked.empty());
    }

    // ------------------------------------------------------------------------------------------
    // Saving

    void saveAsksForANameOnlyTheFirstTime() {
        fixture_.setField("edtreci", QStringLiteral("一|二"));
        const QString first = pathIn("first.json");
        files_.answers = {first};
        window().NbaocunClick();
        QCOMPARE(files_.asked.size(), 1u);
        QVERIFY(files_.asked[0].dialog == Dialog::Save);
        QCOMPARE(files_.asked[0].folder, QString());
        QCOMPARE(fileBytes(first), settingsFileOf(fixture_.fieldTexts()));

        fixture_.setField("edtreci", QStringLiteral("三"));
        window().NbaocunClick();
        QCOMPARE(files_.asked.size(), 1u);
        const QByteArray firstBytes = settingsFileOf(fixture_.fieldTexts());
        QCOMPARE(fileBytes(first), firstBytes);

        QVERIFY(QDir().mkdir(pathIn("other")));
        const QString second = pathIn("other/second.json");
        saveAsThroughMenu(second);
        QCOMPARE(files_.asked.size(), 2u);
        QCOMPARE(files_.asked[1].folder, fixture_.directory());
        QCOMPARE(fileBytes(second), firstBytes);
        expectSavesTo(second);
        QCOMPARE(fileBytes(first), firstBytes);
        QVERIFY(messages().shown.empty());
    }

    void dialogsStartInTheFolderOfTheLastFile() {
        QVERIFY(QDir().mkpath(pathIn("a")));
        QVERIFY(QDir().mkpath(pathIn("b")));
        QVERIFY(writeFile(pathIn("a/shop.json"), "{}"));
        openThroughMenu(pathIn("a/shop.json"));
        window().NlingcunClick();
        QCOMPARE(files_.asked.back().folder, pathIn("a"));
        saveAsThroughMenu(pathIn("b/shop.json"));
        window().NdakaiClick();
        QCOMPARE(files_.asked.back().folder, pathIn("b"));
        QVERIFY(messages().shown.empty());
    }

    void savedFileOpensToTheSameFieldsAndBytes() {
        std::vector<QString> texts = defaultTexts();
        textOf(texts, "edtreci") = QStringLiteral("热销|\"新\\品\"|\t|");
        textOf(texts, "edtanniuwenzi") = QStringLiteral("搜 索\x01\x7F");
        textOf(texts, "mmozidingyi") = QStringLiteral("<img src=\"a.png\">\r\n\r\n<p>lone\nbreak</p>\r");
        fixture_.setFields(texts);
        const std::vector<QString> shown = fixture_.fieldTexts();
        const QString path = pathIn("shop.json");
        saveAsThroughMenu(path);
        const std::optional<QByteArray> saved = fileBytes(path);
        QCOMPARE(saved, settingsFileOf(shown));

        window().NhuifuClick();
        QCOMPARE(fixture_.fieldTexts(), defaultTexts());
        openThroughMenu(path);
        QCOMPARE(fixture_.fieldTexts(), shown);
        saveAsThroughMenu(pathIn("again.json"));
        QCOMPARE(fileBytes(pathIn("again.json")), saved);
        QVERIFY(messages().shown.empty());
    }

    void saveFailureKeepsTheOldFile_data() {
        QTest::addColumn<QString>("target");  // relative to the test folder; empty: the file in use
        QTest::addColumn<QString>("fault");   // what happens to the file in use
        QTest::addColumn<QString>("reason");  // "%1" stands for the path
        QTest::addColumn<int>("customCodeSize");
        constexpr int large = 64 * 1024;
        QTest::newRow("robustness: a missing folder")
            << "missing/shop.json" << "" << "No such file or directory." << large;
        QTest::newRow("robustness: a folder in the file's place")
            << "folder" << "" << "Filename refers to a directory." << large;
        QTest::newRow("robustness: a file in the folder's place")
            << "old.json/shop.json" << "" << "Not a directory." << large;
        QTest::newRow("robustness: a full disk") << "" << "full disk" << "File too large." << large;
        // A file between the 4 KiB the disk takes and the 16 KiB Qt's file devices buffer.
        QTest::newRow("robustness: a full disk, a file smaller than the write buffer")
            << "" << "full disk" << "File too large." << 7000;
        QTest::newRow("robustness: a read-only folder") << "read-only/shop.json" << "" << "Permission denied." << large;
        QTest::newRow("robustness: a read-only file")
            << "" << "read-only" << "Existing file %1 is not writable." << large;
    }
    void saveFailureKeepsTheOldFile() {
        QFETCH(QString, target);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(int, customCodeSize);
        const bool needsPermissions = target.startsWith("read-only") || fault == "read-only";
        if (needsPermissions && geteuid() == 0) QSKIP("permissions do not bind root");
        const QString old = pathIn("old.json");
        saveAsThroughMenu(old);
        const std::optional<QByteArray> oldBytes = fileBytes(old);
        QVERIFY(oldBytes.has_value());
        QVERIFY(QDir().mkdir(pathIn("folder")));
        QVERIFY(QDir().mkdir(pathIn("read-only")));
        QVERIFY(QFile::setPermissions(pathIn("read-only"), QFile::ReadOwner | QFile::ExeOwner));
        if (fault == "read-only") QVERIFY(QFile::setPermissions(old, QFile::ReadOwner));
        fixture_.setField("mmozidingyi", QString(customCodeSize, u'x'));
        const QStringList filesBefore = filesIn(fixture_.directory());
        const QString path = target.isEmpty() ? old : pathIn(target);
        {
            const std::unique_ptr<FileSizeLimit> limit =
                fault == "full disk" ? std::make_unique<FileSizeLimit>(4096) : nullptr;
            target.isEmpty() ? window().NbaocunClick() : saveAsThroughMenu(path);
        }
        fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                                  QString("Cannot save file \"%1\". %2").arg(path, reason.replace("%1", path)));
        QCOMPARE(fileBytes(old), oldBytes);
        QCOMPARE(filesIn(fixture_.directory()), filesBefore);
        QCOMPARE(filesIn(pathIn("folder")), QStringList());
        // The file in use stays the old one, and its changes are still unsaved.
        messages().answers = {Answer::Cancel};
        QVERIFY(!window().close());
        QCOMPARE(messages().asked.size(), 1u);
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner));
        expectSavesTo(old);
    }

    void savingATextNoFileCanHoldIsRefused() {
        fixture_.setField("edtguanjianzi", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        saveAsThroughMenu(pathIn("shop.json"));
        fixture_.expectOneMessage(
            Icon::Error, kErrorCaption,
            "setting 'edtguanjianzi' contains a NUL character, so it cannot go into a settings file.");
        QCOMPARE(filesIn(fixture_.directory()), QStringList());
        QVERIFY(window().close());
        QVERIFY(messages().asked.empty());
    }

    // ------------------------------------------------------------------------------------------
    // Closing

    void closeAsksWhenTheFieldsChangedSinceTheFile_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("fileUpdated");
        QTest::newRow("nominal: save") << int(Answer::Save) << false << true << true;
        QTest::newRow("nominal: discard") << int(Answer::Discard) << false << true << false;
        QTest::newRow("nominal: cancel") << int(Answer::Cancel) << false << false << false;
        QTest::newRow("robustness: a save that fails") << int(Answer::Save) << true << false << false;
    }
    void closeAsksWhenTheFieldsChangedSinceTheFile() {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        QFETCH(bool, fileUpdated);
        QVERIFY(QDir().mkdir(pathIn("shop")));
        const QString path = pathIn("shop/shop.json");
        saveAsThroughMenu(path);
        const std::optional<QByteArray> saved = fileBytes(path);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        fixture_.setField("edtreci", QStringLiteral("改过"));
        if (saveFails) QVERIFY(QFile::remove(path) && QDir().rmdir(pathIn("shop")));
        messages().answers = {Answer(answer)};

        QCOMPARE(window().close(), closes);
        QCOMPARE(messages().asked.size(), 1u);
        QCOMPARE(messages().asked[0].owner.data(), static_cast<QWidget*>(&window()));
        QCOMPARE(messages().asked[0].caption, kNoticeCaption);
        QCOMPARE(messages().asked[0].text, kSaveQuestion);
        QCOMPARE(window().isVisible(), !closes);
        QCOMPARE(fixture_.findControl<QPlainTextEdit>("mmoboxcode") == nullptr, closes);
        if (saveFails) {
            fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                                      QString("Cannot save file \"%1\". No such file or directory.").arg(path));
        } else {
            QVERIFY(messages().shown.empty());
            QCOMPARE(fileBytes(path), fileUpdated ? settingsFileOf(fixture_.fieldTexts()) : saved);
        }
        if (!closes) QCOMPARE(fixture_.fieldText("edtreci"), QStringLiteral("改过"));
    }

    void closeAsksNothingWithoutChanges_data() {
        QTest::addColumn<bool>("fileInUse");
        QTest::addColumn<QString>("hotWords");  // typed after the file was opened
        QTest::newRow("nominal: no settings file, fields changed") << false << "改过";
        QTest::newRow("nominal: a settings file, nothing changed") << true << QString();
        QTest::newRow("edge: a field changed and changed back") << true << defaultText("edtreci");
    }
    void closeAsksNothingWithoutChanges() {
        QFETCH(bool, fileInUse);
        QFETCH(QString, hotWords);
        if (fileInUse) saveAsThroughMenu(pathIn("shop.json"));
        if (!hotWords.isNull()) fixture_.setField("edtreci", hotWords);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        QVERIFY(window().close());
        QVERIFY(messages().asked.empty());
        QVERIFY(messages().shown.empty());
    }

    void restoringDefaultsKeepsTheFileInUse() {
        const QString path = pathIn("shop.json");
        QVERIFY(writeFile(path, kEveryFieldFile));
        openThroughMenu(path);
        window().NhuifuClick();
        QCOMPARE(fixture_.fieldTexts(), defaultTexts());
        QVERIFY(messages().shown.empty());
        messages().answers = {Answer::Cancel};
        QVERIFY(!window().close());
        QCOMPARE(messages().asked.size(), 1u);
        expectSavesTo(path);
        QCOMPARE(files_.asked.size(), 1u);
    }

    // ------------------------------------------------------------------------------------------
    // Dropping a file onto the window

    void droppedSettingsFileOpens_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("nominal: on the panel") << "pnl1";
        QTest::newRow("nominal: on the browser") << "wb1";
        QTest::newRow("edge: on a field that takes drops itself") << "edtreci";
        QTest::newRow("edge: on the custom code") << "mmozidingyi";
    }
    void droppedSettingsFileOpens() {
        QFETCH(QString, target);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        const QString path = pathIn("Shop.JSON");
        QVERIFY(writeFile(path, kEveryFieldFile));
        QMimeData data;  // as file managers give it: the address as text too, which fields take
        data.setUrls({QUrl::fromLocalFile(path)});
        data.setText(QUrl::fromLocalFile(path).toString());
        QWidget& widget = fixture_.field(target.toStdString());
        QVERIFY(dragAndDrop(dropTargetAt(widget, widget.rect().center()), data));
        QTRY_COMPARE(fixture_.fieldTexts(), kEveryFieldTexts);
        QVERIFY(messages().shown.empty());
        QVERIFY(files_.asked.empty());
        expectSavesTo(path);
    }

    void droppedInvalidFileIsReported() {
        const QString path = pathIn("bad.json");
        QVERIFY(writeFile(path, "[]"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const WindowState before = fixture_.state();
        QVERIFY(dragAndDrop(window(), data));
        QTRY_COMPARE(messages().shown.size(), 1u);
        fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                                  QString("\"%1\" holds a JSON array, not an object of settings.").arg(path));
        compareStates(before, fixture_.state());
    }

    void otherDropsAreLeftAlone_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("robustness: a file of another kind") << QList<QUrl>{QUrl::fromLocalFile("/tmp/shop.txt")};
        QTest::newRow("robustness: two settings files")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.json"), QUrl::fromLocalFile("/tmp/b.json")};
        QTest::newRow("robustness: a remote address") << QList<QUrl>{QUrl("http://example.com/shop.json")};
    }
    void otherDropsAreLeftAlone() {
        QFETCH(QList<QUrl>, urls);
        QMimeData data;
        data.setUrls(urls);
        auto* drops = window().findChild<SettingsFileDrop*>();
        QVERIFY(drops != nullptr);
        // The window opens a dropped file when the drop has ended; none may have been handed on.
        QSignalSpy opened(drops, &SettingsFileDrop::dropped);
        const WindowState before = fixture_.state();
        QVERIFY(!dragAndDrop(window(), data));
        QVERIFY(!dragAndDrop(fixture_.field("edtreci"), data));
        QCOMPARE(opened.count(), 0);
        compareStates(before, fixture_.state());
        QVERIFY(messages().shown.empty());
    }

    // Only the main window opens dropped settings files: a drop on another window of the
    // program, such as the browser windows a preview opens (the main window owns those), is that
    // window's own.
    void settingsFileDroppedOnAnotherWindowIsLeftAlone_data() {
        QTest::addColumn<bool>("ownedByTheWindow");
        QTest::newRow("robustness: a window the main window owns") << true;
        QTest::newRow("robustness: a window of its own") << false;
    }
    void settingsFileDroppedOnAnotherWindowIsLeftAlone() {
        QFETCH(bool, ownedByTheWindow);
        const QString path = pathIn("shop.json");
        QVERIFY(writeFile(path, kEveryFieldFile));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget other(ownedByTheWindow ? &window() : nullptr, Qt::Window);
        auto* field = new QLineEdit(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        auto* drops = window().findChild<SettingsFileDrop*>();
        QVERIFY(drops != nullptr);
        QSignalSpy opened(drops, &SettingsFileDrop::dropped);
        const WindowState before = fixture_.state();
        QVERIFY(!dragAndDrop(other, data));
        QVERIFY(!dragAndDrop(*field, data));
        QCOMPARE(opened.count(), 0);
        compareStates(before, fixture_.state());
        QVERIFY(messages().shown.empty());
        // The same drop on the main window opens the file.
        QVERIFY(dragAndDrop(window(), data));
        QTRY_COMPARE(fixture_.fieldTexts(), kEveryFieldTexts);
    }

    // ------------------------------------------------------------------------------------------
    // The same files drive pelmora-gen, run as a program

    void settingsFilesGiveTheSameTextsAsPelmoraGen_data() {
        QTest::addColumn<std::vector<QString>>("texts");
        std::vector<QString> shop = defaultTexts();
        textOf(shop, "edtdizhi") = QStringLiteral("https://店铺.taobao.com");
        textOf(shop, "edtreci") = QStringLiteral("新品|\"两个 词\"|特价||");
        textOf(shop, "edtanniuwenzi") = QStringLiteral("搜'索\"");
        textOf(shop, "edtguanjianzi") = QStringLiteral("连衣裙 \\ <b>");
        textOf(shop, "cbbxiankuan") = QStringLiteral("2");
        textOf(shop, "edtdingbianju") = QStringLiteral("20");
        std::vector<QString> crLf = defaultTexts();
        textOf(crLf, "mmozidingyi") = QStringLiteral("<div>\r\n<img src=\"横幅.png\" />\r\n\r\n</div>");
        std::vector<QString> mebibyte = defaultTexts();
        textOf(mebibyte, "mmozidingyi") = "<p>" + QString(1024 * 1024, u'x') + "</p>\r\n<p>热</p>";
        QTest::newRow("nominal: defaults") << defaultTexts();
        QTest::newRow("nominal: Chinese, quotes, bars and an https address") << shop;
        QTest::newRow("edge: CR LF in the custom code") << crLf;
        QTest::newRow("edge: 1 MiB of custom code") << mebibyte;
        std::vector<QString> modern = shop;
        textOf(modern, "chkxiandai") = QStringLiteral("1");
        textOf(modern, "edtgaodu") = QStringLiteral(" 0x23");
        QTest::newRow("nominal: the modern layout, numbers typed oddly") << modern;
        std::vector<QString> modernCrLf = crLf;
        textOf(modernCrLf, "chkxiandai") = QStringLiteral("1");
        QTest::newRow("edge: the modern layout, CR LF in the custom code") << modernCrLf;
    }
    void settingsFilesGiveTheSameTextsAsPelmoraGen() {
        QFETCH(std::vector<QString>, texts);
        fixture_.setFields(texts);
        const QString saved = pathIn("window.json");
        saveAsThroughMenu(saved);
        QVERIFY(messages().shown.empty());
        WindowTexts shown;
        previewAndExport(shown);
        if (QTest::currentTestFailed()) return;
        expectPelmoraGenGives(shown, {"--settings", saved});
        if (QTest::currentTestFailed()) return;

        // A script changes the file; the window opens what pelmora-gen wrote.
        const QStringList scripted = {"--settings", saved, "--set", "edtanniuwenzi=找一找"};
        const ProgramRun written = runPelmoraGen(scripted + QStringList{"--print", "settings"});
        QCOMPARE(written.status, 0);
        const QString fromScript = pathIn("script.json");
        QVERIFY(writeFile(fromScript, written.out));
        window().NhuifuClick();
        openThroughMenu(fromScript);
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldText("edtanniuwenzi"), QStringLiteral("找一找"));
        WindowTexts reopened;
        previewAndExport(reopened);
        if (QTest::currentTestFailed()) return;
        expectPelmoraGenGives(reopened, scripted);
    }

};

QTEST_MAIN(SettingsFileWindowTest)
#include "settingsfile_window_test.moc"
