#pragma once

#include "codegen/settings.h"

class QWidget;

namespace pelmora {

// The settings live in the window's fields: each is the child named after its setting.
Settings settingsFromFields(const QWidget& form);
void fillFieldsWithSettings(QWidget& form, const Settings& settings);
// The layout the fields choose, read from its one field without the others.
Layout layoutInFields(const QWidget& form);

// Lets every single-line field hold a text of any length: by default a line edit keeps only
// the first 32767 characters of what is typed or pasted into it.
void liftLengthLimits(QWidget& form);

}  // namespace pelmora
