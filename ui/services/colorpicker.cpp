#include "ui/services/colorpicker.h"

#include <QColorDialog>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Qt's colour dialog reads its custom colours from the user's Qt settings, shared by every Qt
// program, when it is first made, and writes them back whenever a dialog goes. The program keeps
// nothing between runs: Qt's user settings of this process live in a folder of this run,
// removed when the program ends.
void keepQtUserSettingsForThisRun() {
    static const QTemporaryDir runFolder;
    if (runFolder.isValid()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runFolder.path());
}

}  // namespace

namespace pelmora {

ColorDialogPicker::ColorDialogPicker(QWidget* owner) {
    keepQtUserSettingsForThisRun();
    dlgColor1_ = new QColorDialog(owner);
    dlgColor1_->setObjectName(QStringLiteral("dlgColor1"));
}

std::optional<QColor> ColorDialogPicker::pick(QWidget* /*owner*/, const QColor& initial) {
    dlgColor1_->setCurrentColor(initial);
    if (dlgColor1_->exec() != QDialog::Accepted) return std::nullopt;
    return dlgColor1_->selectedColor();
}

}  // namespace pelmora
