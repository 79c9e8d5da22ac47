#pragma once

#include <functional>

#include "codegen/settings.h"

class QObject;
class QWidget;

namespace pelmora {

// The settings live in the window's fields: each is the child named after its setting.
Settings settingsFromFields(const QWidget& form);
void fillFieldsWithSettings(QWidget& form, const Settings& settings);
// The layout the fields choose, read from its one field without the others.
Layout layoutInFields(const QWidget& form);

// How a field changed: typed into (a key, a paste; the text may change again at once), or
// chosen at once (the check box).
enum class FieldChange { Typed, Chosen };
// Calls `changed` after each change of a field's text, whatever made it, while `context` lives.
void watchFieldChanges(QWidget& form, QObject& context, const std::function<void(FieldChange)>& changed);

// Lets every single-line field hold a text of any length: by default a line edit keeps only
// the first 32767 characters of what is typed or pasted into it.
void liftLengthLimits(QWidget& form);

}  // namespace pelmora
