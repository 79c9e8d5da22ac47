#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <utility>
#include <vector>

#include "tests/support/standins.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/codereaddialog.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "CodeReadWindow.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Codereadwindow");
constexpr int kProgramTimeoutMs = 60000;

using Icon = MessageSink::Icon;
using Dialog = ScriptedSettingsFileChooser::Dialog;
// Settings by name, in the order given.
using Texts = std::vector<std::pair<QString, QString>>;

// The code pelmora-gen prints for these settings: "box" or "combined"; empty if it fails.
QByteArray generated(const Texts& settings, const QString& what) {
    QStringList args;
    for (const auto& [name, text] : settings) args << QStringLiteral("--set") << name + u'=' + text;
    QProcess program;
    program.start(QStringLiteral(PELMORA_GEN_PATH), args << QStringLiteral("--print") << what);
    if (!program.waitForFinished(kProgramTimeoutMs) || program.exitCode() != 0) return {};
    return program.readAllStandardOutput();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The default texts with these in their fields' places.
std::vector<QString> defaultsWith(const Texts& changed) {
    std::vector<QString> texts = defaultTexts();
    for (const auto& [name, text] : changed) textOf(texts, name.toStdString()) = text;
    return texts;
}

}  // namespace

class CodeReadWindowTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    Tfrmpelmora& window() const { return fixture_.window(); }
    RecordingMessageSink& messages() { return fixture_.messages(); }
    ScriptedSettingsFileChooser& files() { return fixture_.files(); }
    QString pathIn(const QString& name) const { return QDir(fixture_.directory()).filePath(name); }
    QLabel& warningLine() const { return fixture_.control<QLabel>("lblwarnings"); }

    // The dialog the menu item opened; null when none is open.
    CodeReadDialog* openDialog() const {
        for (auto* dialog : window().findChildren<CodeReadDialog*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    CodeReadDialog& openFromMenu() {
        fixture_.control<QAction>("Ndaima").trigger();
        CodeReadDialog* dialog = openDialog();
        if (dialog == nullptr) throw std::logic_error("从代码读入… opened no dialog");
        return *dialog;
    }
    static QPlainTextEdit& textBox(CodeReadDialog& dialog) {
        return *dialog.findChild<QPlainTextEdit*>(QStringLiteral("mmodaima"));
    }
    static void click(CodeReadDialog& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Pastes the code into the dialog's text box with the keyboard, as the user does.
    static void paste(CodeReadDialog& dialog, const QByteArray& code) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(code));
        QTest::keyClick(&textBox(dialog), Qt::Key_V, Qt::ControlModifier);
    }
    // What the user sees of the settings file in use: where 保存设置 writes.
    QString fileInUse() const { return fixture_.control<QAction>("Nbaocun").toolTip(); }

    // A code that is not read leaves the window as it was and the dialog open with its text.
    void expectNotRead(CodeReadDialog& dialog, const WindowState& before, const QString& shownBefore,
                       const QString& warningsBefore, const QString& message) {
        QCOMPARE(messages().shown.size(), 1u);
        QCOMPARE(messages().shown[0].owner.data(), static_cast<QWidget*>(&dialog));
        QCOMPARE(messages().shown[0].caption, kErrorCaption);
        QCOMPARE(messages().shown[0].text, message);
        QVERIFY(messages().shown[0].icon == Icon::Error);
        messages().shown.clear();
        compareStates(before, fixture_.state());
        QCOMPARE(fileInUse(), shownBefore);
        QCOMPARE(warningLine().text(), warningsBefore);
        QCOMPARE(openDialog(), &dialog);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { QVERIFY(fixture_.open()); }
    void cleanup() { fixture_.tearDown(); }

    // Codes pelmora-gen writes, pasted over typed fields: each setting the code holds is read,
    // what it cannot give back exactly is on the warnings line.
    void pastedCodeSetsTheFields_data() {
        QTest::addColumn<Texts>("typed");      // in the fields before
        QTest::addColumn<Texts>("generated");  // given to pelmora-gen
        QTest::addColumn<QString>("what");
        QTest::addColumn<Texts>("expected");   // the fields after, the others at their defaults
        QTest::addColumn<QString>("warnings");
        const QString quoted = QStringLiteral("宝贝 \"新款\" 上市");
        QTest::newRow("nominal: classic combined code, a double quote in the keyword")
            << Texts{{"edtanniuwenzi", "找"}, {"edtreci", "旧|词"}}
            << Texts{{"edtguanjianzi", quoted}, {"edtgaodu", "40"}, {"edtreci", "裙|鞋"},
                     {"mmozidingyi", "<img src=\"banner.png\" />"}, {"edtzidingyigao", "180"}}
            << "combined"
            << Texts{{"edtguanjianzi", quoted}, {"edtgaodu", "40"}, {"edtreci", "裙|鞋"},
                     {"mmozidingyi", "<img src=\"banner.png\" />"}, {"edtzidingyigao", "180"}}
            << QStringLiteral("注意：默认关键字含有双引号，经典排版中它会提前结束所在的属性："
                              "按代码的字节读取，浏览器只读到引号为止");
        QTest::newRow("nominal: modern search box code alone keeps the banner typed")
            << Texts{{"mmozidingyi", "<p>横幅</p>"}, {"edtzidingyigao", "200"}, {"edtgaodu", "50"}}
            << Texts{{"chkxiandai", "1"}, {"edtanniuwenzi", "找一找"}, {"edtdizhi", "https://shop.taobao.com"}}
            << "box"
            << Texts{{"chkxiandai", "1"}, {"edtanniuwenzi", "找一找"}, {"edtdizhi", "https://shop.taobao.com"},
                     {"mmozidingyi", "<p>横幅</p>"}, {"edtzidingyigao", "200"}}
            << QStringLiteral("注意：只有搜索框代码，没有横幅：自定义代码保持原来的设置；"
                              "只有搜索框代码，没有横幅：横幅宽度保持原来的设置；"
                              "只有搜索框代码，没有横幅：横幅高度保持原来的设置；"
                              "只有搜索框代码，没有横幅：右边距保持原来的设置；"
                              "只有搜索框代码，没有横幅：顶边距保持原来的设置");
    }
    void pastedCodeSetsTheFields() {
        QFETCH(Texts, typed);
        QFETCH(Texts, generated);
        QFETCH(QString, what);
        QFETCH(Texts, expected);
        QFETCH(QString, warnings);
        const QByteArray code = ::generated(generated, what);
        QVERIFY(!code.isEmpty());
        fixture_.setFields(defaultsWith(typed));

        CodeReadDialog& dialog = openFromMenu();
        QVERIFY(dialog.isModal());
        paste(dialog, code);
        QCOMPARE(textBox(dialog).toPlainText(), QString::fromUtf8(code).replace("\r\n", "\n"));
        click(dialog, "btnduru");

        QVERIFY(messages().shown.empty());
        QCOMPARE(openDialog(), nullptr);
        QCOMPARE(fixture_.fieldTexts(), defaultsWith(expected));
        QCOMPARE(warningLine().text(), warnings);
        QVERIFY(!warningLine().isHidden());
        QVERIFY(files().asked.empty());
    }

    // A code read exactly leaves nothing on the warnings line, not even the last preview's.
    void codeReadExactlyClearsTheWarningsLine() {
        fixture_.setField("edtdingbianju", QStringLiteral("-5"));
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(!warningLine().isHidden());
        const Texts settings{{"edtdingbianju", "7"}, {"edtdizhi", "http://shop.taobao.com"}};
        const QByteArray code = generated(settings, QStringLiteral("combined"));
        QVERIFY(!code.isEmpty());
        CodeReadDialog& dialog = openFromMenu();
        paste(dialog, code);
        click(dialog, "btnduru");
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldTexts(), defaultsWith(settings));
        QCOMPARE(warningLine().text(), QString());
        QVERIFY(warningLine().isHidden());
    }

    // Texts typed or opened that are not read: the error box says why in Chinese, and nothing
    // changes, neither the fields, the file in use, the preview nor the warnings line.
    void codeNotReadChangesNothing_data() {
        QTest::addColumn<QByteArray>("file");   // opened through the file dialog; empty: none
        QTest::addColumn<QString>("typed");     // typed into the text box instead (keys of ASCII only)
        QTest::addColumn<QString>("message");   // "%1" stands for the file's path
        QTest::newRow("robustness: a text without a search box")
            << QByteArray() << "<p>Shop news</p><form action=\"x\"><input name=\"keyword\"></form>" << "代码中没有本程序生成的搜索框.";
        QTest::newRow("robustness: an empty text box") << QByteArray() << "" << "代码中没有本程序生成的搜索框.";
        QTest::newRow("robustness: a file that is not UTF-8")
            << QByteArray("<p>\xC3(</p>") << "" << "代码不是 UTF-8 文本（第 3 个字节起）：请先把它存成 UTF-8.";
        QTest::newRow("robustness: a file holding a NUL byte")
            << QByteArray("<p>a\0b</p>", 10) << "" << "代码的第 4 个字节是 NUL：它不是文本.";
        QTest::newRow("robustness: a missing file")
            << QByteArray("<missing>") << "" << "Cannot open file \"%1\". No such file or directory.";
    }
    void codeNotReadChangesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // A settings file in use, changed fields, a preview and its warnings.
        const QString inUse = pathIn("in-use.json");
        QVERIFY(writeFile(inUse, R"({"edtdingbianju": "-5"})"));
        files().answers.push_back(inUse);
        window().NdakaiClick();
        fixture_.setField("edtanniuwenzi", QStringLiteral("改过"));
        QVERIFY(fixture_.previewAndWait());
        const QString warningsBefore = warningLine().text();
        QVERIFY(!warningsBefore.isEmpty());
        QVERIFY(messages().shown.empty());

        const WindowState before = fixture_.state();
        CodeReadDialog& dialog = openFromMenu();
        const QString path = pathIn("shop.html");
        if (!file.isEmpty()) {
            if (file != "<missing>") QVERIFY(writeFile(path, file));
            files().answers.push_back(path);
            click(dialog, "btndakai");
            if (file == "<missing>") {
                expectNotRead(dialog, before, inUse, warningsBefore, message.arg(path));
                QCOMPARE(textBox(dialog).toPlainText(), QString());
                return;
            }
        } else {
            QTest::keyClicks(&textBox(dialog), typed);
        }
        const QString text = textBox(dialog).toPlainText();
        QCOMPARE(text, file.isEmpty() ? typed : QString::fromUtf8(file));
        click(dialog, "btnduru");
        expectNotRead(dialog, before, inUse, warningsBefore, message);
        QCOMPARE(textBox(dialog).toPlainText(), text);
        // Still open, the dialog reads what is pasted over the text.
        textBox(dialog).selectAll();
        paste(dialog, generated({{"edtanniuwenzi", "再找"}}, QStringLiteral("combined")));
        click(dialog, "btnduru");
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldText("edtanniuwenzi"), QStringLiteral("再找"));
        QCOMPARE(fileInUse(), inUse);
    }

    // The file dialog asks for web pages and text files where the settings file in use lies; the
    // file fills the text box, which 读入 reads.
    void openedFileIsRead() {
        QVERIFY(QDir().mkdir(pathIn("shop")));
        const QString inUse = pathIn("shop/in-use.json");
        QVERIFY(writeFile(inUse, "{}"));
        files().answers.push_back(inUse);
        window().NdakaiClick();
        const Texts settings{{"edtanniuwenzi", "搜一下"}, {"edtreci", "甲|乙|丙"}, {"chkxiandai", "1"},
                             {"edtdizhi", "https://shop.taobao.com"},
                             {"mmozidingyi", "<div>\r\n<img src=\"横幅.png\">\r\n</div>"}};
        const QByteArray code = generated(settings, QStringLiteral("combined"));
        QVERIFY(!code.isEmpty());
        const QString path = pathIn("shop/page.htm");
        QVERIFY(writeFile(path, "<!DOCTYPE html><html><body><div class=\"shop\">" + code + "</div></body></html>"));

        CodeReadDialog& dialog = openFromMenu();
        files().answers.push_back(path);
        click(dialog, "btndakai");
        QCOMPARE(files().asked.size(), 2u);
        QVERIFY(files().asked[1].dialog == Dialog::OpenCode);
        QCOMPARE(files().asked[1].owner.data(), static_cast<QWidget*>(&dialog));
        QCOMPARE(files().asked[1].folder, pathIn("shop"));
        QVERIFY(textBox(dialog).toPlainText().contains(QStringLiteral("<div class=\"shop\">")));
        click(dialog, "btnduru");
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldTexts(), defaultsWith(settings));
        QCOMPARE(warningLine().text(), QString());
        // Reading is not opening: the settings file stays in use, and closing asks to save.
        QCOMPARE(fileInUse(), inUse);
        QVERIFY(!window().close());
        QCOMPARE(messages().asked.size(), 1u);
    }

    // An opened file's text edited afterwards is read as the text box shows it.
    void editedFileTextIsReadAsShown() {
        const QString path = pathIn("shop.txt");
        QVERIFY(writeFile(path, "\xC3("));
        CodeReadDialog& dialog = openFromMenu();
        files().answers.push_back(path);
        click(dialog, "btndakai");
        textBox(dialog).selectAll();
        paste(dialog, generated({{"edtgaodu", "44"}}, QStringLiteral("box")));
        click(dialog, "btnduru");
        QVERIFY(messages().shown.empty());
        QCOMPARE(fixture_.fieldText("edtgaodu"), QStringLiteral("44"));
    }

    void cancelledDialogsChangeNothing() {
        const WindowState before = fixture_.state();
        CodeReadDialog& dialog = openFromMenu();
        click(dialog, "btndakai");  // the file dialog cancelled
        QCOMPARE(files().asked.size(), 1u);
        QCOMPARE(textBox(dialog).toPlainText(), QString());
        paste(dialog, generated({{"edtgaodu", "44"}}, QStringLiteral("box")));
        QVERIFY(!textBox(dialog).toPlainText().isEmpty());
        const QPointer<CodeReadDialog> closed(&dialog);
        click(dialog, "btnquxiao");
        QCOMPARE(openDialog(), nullptr);
        QTRY_VERIFY(closed.isNull());  // deleted once closed
        QGuiApplication::clipboard()->setText(before.clipboard);
        compareStates(before, fixture_.state());
        QVERIFY(warningLine().isHidden());
        QVERIFY(messages().shown.empty());
        QVERIFY(window().close());  // no settings file in use, nothing to ask
    }
};

QTEST_MAIN(CodeReadWindowTest)
#include "coderead_window_test.moc"
