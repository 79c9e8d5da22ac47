#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "codegen/settings.h"

class QPlainTextEdit;
class QWidget;

// The settings live in the window's fields: each is the child named after its setting.
pelmora::Settings readSettings(const QWidget& form);
void writeSettings(QWidget& form, const pelmora::Settings& settings);

// Lets every single-line field hold a text of any length: by default a line edit keeps only
// the first 32767 characters of what is typed or pasted into it.
void liftLengthLimits(QWidget& form);

// A multi-line edit's raw text (as a document or a selection gives it) with its paragraph and
// line separators written as CR LF; everything else stays as typed.
QString withCrLfLineBreaks(QString rawText);

// A multi-line edit's text with its lines joined by CR LF, and the reverse.
std::string plainText(const QPlainTextEdit& edit);
void setPlainText(QPlainTextEdit& edit, std::string_view text);
