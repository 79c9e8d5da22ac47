#include "ui/panel/crlftext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace pelmora {

// Starts from the raw text because plain-text export turns non-breaking spaces into blanks.
QString withCrLfLineBreaks(QString rawText) {
    rawText.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return rawText.replace(u'\n', QStringLiteral("\r\n"));
}

std::string plainText(const QPlainTextEdit& edit) {
    return withCrLfLineBreaks(edit.document()->toRawText()).toStdString();
}

void setPlainText(QPlainTextEdit& edit, std::string_view text) {
    edit.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace pelmora
