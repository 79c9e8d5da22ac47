/*
 * Drives real QMessageBox dialogs, opened by the main window and by MessageBoxSink, and checks
 * what each one shows. boxShownBy runs an action, reads the box it opens (owner, caption, text,
 * accessible label text, icon, buttons) and clicks OK to close it. expectBox then requires exactly
 * one box, owned by the window, with only an OK button labelled in Chinese. init builds a fresh
 * window in a temporary current directory, and cleanup destroys the window before restoring the
 * directory. Texts that hold markup must be shown literally, never as rich text.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "modaldialog.h"
#include "ui/Unitpelmora.h"
#include "ui/services/messagesink.h"
#include "ui/services/programsetup.h"
#include "tests/support/standins.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "MessageBox.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Messagebox");
const QString kNoticeCaption = QStringLiteral("提示信息");

// What a real message box showed, read while it was open.
struct ShownBox {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    QString readText;  // the text as drawn and as a screen reader reads it
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString okText;
};

// Runs the action and reads the one message box it opens, then dismisses it with its OK button.
std::optional<ShownBox> boxShownBy(const std::function<void()>& action, int& boxes) {
    std::optional<ShownBox> shown;
    // answerDialogs returns how many QMessageBox dialogs the action opened. expectBox needs 1, and
    // the test that expects no box checks for 0.
    boxes = answerDialogs<QMessageBox>(action, [&](QMessageBox& box) {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // The label's accessible name is what a screen reader reads. When the label is not found,
        // "<no label>" makes the readText comparison fail.
        QAccessibleInterface* read = label ? QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label)) : nullptr;
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        shown = ShownBox{.owner = box.parentWidget(),
                         .caption = box.windowTitle(),
                         .text = box.text(),
                         .readText = read ? read->text(QAccessible::Name) : QStringLiteral("<no label>"),
                         .icon = box.icon(),
                         .buttons = box.standardButtons(),
                         .okText = ok ? ok->text() : QString()};
        if (ok != nullptr) ok->click();
    });
    return shown;
}

}  // namespace

// Registers MessageSink::Icon with the meta-type system so that it can be a QTest data column.
Q_DECLARE_METATYPE(MessageSink::Icon)

// The window's messages in real message boxes: what each shows, its caption, icon and button.
class MessageBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDirectory_;
    RecordingUrlOpener urls_;
    std::unique_ptr<Tfrmpelmora> window_;

    void expectBox(const std::optional<ShownBox>& shown, int boxes, const QString& caption, const QString& text,
                   QMessageBox::Icon icon) const {
        QCOMPARE(boxes, 1);
        QVERIFY(shown.has_value());
        QCOMPARE(shown->owner, static_cast<QWidget*>(window_.get()));
        QCOMPARE(shown->caption, caption);
        QCOMPARE(shown->text, text);
        // readText must equal text, which shows that the label holds the text as plain characters;
        // rich text would be read without its tags.
        QCOMPARE(shown->readText, text);
        QCOMPARE(shown->icon, icon);
        QCOMPARE(shown->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown->okText, QStringLiteral("确定"));
    }

private slots:
    // Installs Chinese Qt translations so that standard buttons carry Chinese text, such as 确定 for
    // OK.
    void initTestCase() { useChineseQtTexts(*qApp); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        previousDirectory_ = QDir::currentPath();
        // Each test runs with a fresh temporary directory as its current directory, which cleanup
        // restores and removes.
        QVERIFY(QDir::setCurrent(dir_->path()));
        urls_ = RecordingUrlOpener();
        window_ = std::make_unique<Tfrmpelmora>(WindowServices{.urls = &urls_});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        // The window goes first, while the directory it was made in still exists.
        window_.reset();
        QDir::setCurrent(previousDirectory_);
        dir_.reset();
    }

    void errorShowsTheTypedTextAsWritten_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("robustness: bold markup") << "<b>5</b>";
        QTest::newRow("robustness: a character reference") << "&lt;";
        QTest::newRow("robustness: an image") << "<img src=\"banner.png\">";
        QTest::newRow("robustness: a line break tag") << "1<br>2";
    }
    void errorShowsTheTypedTextAsWritten() {
        QFETCH(QString, typed);
        // Markup typed in edtgaodu is not an integer, so btntiaoshiClick reports it in a Critical
        // error box whose expected text carries the markup verbatim.
        window_->findChild<QLineEdit*>(QStringLiteral("edtgaodu"))->setText(typed);
        int boxes = 0;
        const std::optional<ShownBox> shown = boxShownBy([this] { window_->btntiaoshiClick(); }, boxes);
        expectBox(shown, boxes, kErrorCaption, QStringLiteral("'%1' is not a valid integer value.").arg(typed),
                  QMessageBox::Critical);
    }

    void noticeAndConfirmationAreShownWithoutErrorIcon() {
        int boxes = 0;
        // The order of steps matters. Extracting before 调试效果 gives the Information notice.
        // btntiaoshiClick then opens no box, and after it both extractions succeed with NoIcon
        // confirmations.
        std::optional<ShownBox> shown = boxShownBy([this] { window_->btnpelmoraClick(); }, boxes);
        expectBox(shown, boxes, kNoticeCaption, QStringLiteral("请先点击“调试效果”生成搜索框，再提取代码。"),
                  QMessageBox::Information);
        shown = boxShownBy([this] { window_->btntiaoshiClick(); }, boxes);
        QCOMPARE(boxes, 0);
        shown = boxShownBy([this] { window_->btnpelmoraClick(); }, boxes);
        expectBox(shown, boxes, kNoticeCaption, QStringLiteral("搜索框生成并提取成功！"), QMessageBox::NoIcon);
        shown = boxShownBy([this] { window_->btntiquClick(); }, boxes);
        expectBox(shown, boxes, kNoticeCaption, QStringLiteral("搜索框与自定义代码结合生成并提取完毕！"), QMessageBox::NoIcon);
    }

    void everyMessageIsPlainText_data() {
        QTest::addColumn<MessageSink::Icon>("icon");
        QTest::addColumn<QMessageBox::Icon>("boxIcon");
        QTest::newRow("nominal: a confirmation") << MessageSink::Icon::None << QMessageBox::NoIcon;
        QTest::newRow("nominal: a notice") << MessageSink::Icon::Information << QMessageBox::Information;
        QTest::newRow("nominal: an error") << MessageSink::Icon::Error << QMessageBox::Critical;
    }
    void everyMessageIsPlainText() {
        QFETCH(MessageSink::Icon, icon);
        QFETCH(QMessageBox::Icon, boxIcon);
        // The italics, the entity and the link must all appear as typed, and so must the caption's
        // <b> tags, for each of the three icons.
        const QString text = QStringLiteral("<i>斜体</i> &amp; <a href=\"http://example.com/\">link</a>");
        MessageBoxSink sink;
        int boxes = 0;
        const std::optional<ShownBox> shown =
            boxShownBy([&] { sink.show(window_.get(), QStringLiteral("<b>caption</b>"), text, icon); }, boxes);
        expectBox(shown, boxes, QStringLiteral("<b>caption</b>"), text, boxIcon);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "messagebox_test.moc"
