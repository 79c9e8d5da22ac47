#pragma once

#include <QString>

class QWidget;

namespace pelmora {

// Where the window's messages go: message boxes in the program, a recorder in tests.
class MessageSink {
public:
    enum class Icon { None, Information, Error };
    enum class Answer { Save, Discard, Cancel };

    virtual ~MessageSink() = default;
    // Shows the text as written (plain text) with an OK button, owned by the given window;
    // returns once it is dismissed.
    virtual void show(QWidget* owner, const QString& caption, const QString& text, Icon icon) = 0;
    // Asks the question with Save, Discard and Cancel buttons, owned by the given window; closing
    // the box without a button is Cancel.
    virtual Answer askToSave(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Asks whether to replace a file, with Replace and Cancel buttons; true for Replace. Closing
    // the box without a button is Cancel.
    virtual bool askToReplace(QWidget* owner, const QString& caption, const QString& text) = 0;
};

class MessageBoxSink final : public MessageSink {
public:
    void show(QWidget* owner, const QString& caption, const QString& text, Icon icon) override;
    Answer askToSave(QWidget* owner, const QString& caption, const QString& text) override;
    bool askToReplace(QWidget* owner, const QString& caption, const QString& text) override;
};

}  // namespace pelmora
