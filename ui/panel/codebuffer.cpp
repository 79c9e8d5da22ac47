#include "ui/panel/codebuffer.h"

#include <QMimeData>
#include <QTextDocument>

#include "ui/panel/crlftext.h"

namespace pelmora {

namespace {

// A plain text layout that lays out nothing, for a document nobody sees: the edit asks it for
// the places of blocks and lines (where the cursor is, how large the text is) and gets none.
class NoTextLayout final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    QRectF blockBoundingRect(const QTextBlock& /*block*/) const override { return {}; }

protected:
    void documentChanged(int /*from*/, int /*charsRemoved*/, int /*charsAdded*/) override {}
};

}  // namespace

CodeBuffer::CodeBuffer(QWidget* parent) : QPlainTextEdit(parent) {
    auto* code = new QTextDocument(this);
    code->setDocumentLayout(new NoTextLayout(code));
    setDocument(code);
}

QMimeData* CodeBuffer::createMimeDataFromSelection() const {
    auto* copied = new QMimeData;
    copied->setText(withCrLfLineBreaks(textCursor().selectedText()));
    return copied;
}

}  // namespace pelmora
