#pragma once

#include <QPlainTextEdit>

namespace pelmora {

// A hidden multi-line edit holding generated code. Copying from it puts the selected code on the
// clipboard as plain text only, with its CR LF line breaks: pasted as HTML, the code would turn
// into its own rendering instead of its source. It is never shown, so its text is never laid
// out: a banner with an inline image is one line of hundreds of KiB, whose layout alone took
// seconds. Setting, selecting and copying the text need no layout.
class CodeBuffer final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeBuffer(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace pelmora
