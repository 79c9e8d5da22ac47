#pragma once

#include <QString>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace pelmora {

// A multi-line edit's raw text (as a document or a selection gives it) with its paragraph and
// line separators written as CR LF; everything else stays as typed.
QString withCrLfLineBreaks(QString rawText);

// A multi-line edit's text with its lines joined by CR LF, and the reverse.
std::string plainText(const QPlainTextEdit& edit);
void setPlainText(QPlainTextEdit& edit, std::string_view text);

}  // namespace pelmora
