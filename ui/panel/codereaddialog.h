#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QPushButton;

namespace pelmora {

class MessageSink;
class SettingsFileChooser;

// "从代码读入…": a search box code, combined code or saved shop page, pasted into the text box
// or opened from a file into it, to read the settings from. 读入 hands the code to the window
// and closes the dialog; a code the window cannot read is shown in an error box, and the dialog
// stays open with the text as it was.
class CodeReadDialog : public QDialog {
    Q_OBJECT

public:
    // Sets the window's fields from the code's bytes; throws where the code is not read,
    // changing nothing then.
    using Read = std::function<void(std::string_view code)>;

    // The file dialog starts in `folder`; errors go to `messages`.
    CodeReadDialog(QWidget* window, MessageSink& messages, SettingsFileChooser& files, QString folder, Read read);

    // The code 读入 reads: an opened file's own bytes while the text box shows them unchanged
    // (so that a file that is not UTF-8 text is told as such), otherwise the text box's text.
    std::string code() const;

public slots:
    void btndakaiClick();  // a file into the text box
    void btnduruClick();

private:
    MessageSink& messages_;
    SettingsFileChooser& files_;
    const QString folder_;
    const Read read_;
    QPlainTextEdit* text_;  // mmodaima
    // The file last opened into the text box: its bytes and the text the box showed for them.
    struct OpenedFile {
        std::string bytes;
        QString shown;
    };
    std::optional<OpenedFile> opened_;
};

}  // namespace pelmora
