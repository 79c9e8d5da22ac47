#include "ui/panel/colorfields.h"

#include <QLineEdit>
#include <QPalette>

namespace pelmora {

QString ColorToHex(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Perceived brightness after ITU-R BT.601, on a 0 to 255 scale.
QColor contrastingTextColor(const QColor& background) {
    const QColor rgb = background.toRgb();
    const int brightness = (299 * rgb.red() + 587 * rgb.green() + 114 * rgb.blue()) / 1000;
    return brightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

void paintColorField(QLineEdit& field, const QColor& background) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, contrastingTextColor(background));
    field.setPalette(palette);
}

}  // namespace pelmora
