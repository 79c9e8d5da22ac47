#pragma once

#include <QColor>
#include <QString>

class QLineEdit;

namespace pelmora {

// "#" and red, green, blue, each as two upper-case hexadecimal digits.
QString ColorToHex(const QColor& colour);

// Black on light backgrounds, white on dark ones, so a colour field's text stays readable.
QColor contrastingTextColor(const QColor& background);

// Gives a colour field this background, with text that contrasts with it.
void paintColorField(QLineEdit& field, const QColor& background);

}  // namespace pelmora
