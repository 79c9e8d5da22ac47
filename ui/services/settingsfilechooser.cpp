#include "ui/services/settingsfilechooser.h"

namespace pelmora {

namespace {

std::optional<QString> chosenName(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::unique_ptr<QFileDialog> settingsFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& folder) {
    const bool opens = mode == QFileDialog::AcceptOpen;
    auto dialog = std::make_unique<QFileDialog>(owner, opens ? QStringLiteral("打开设置") : QStringLiteral("保存设置"),
                                                folder, QStringLiteral("设置文件 (*.json)"));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(opens ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!opens) dialog->setDefaultSuffix(QStringLiteral("json"));
    return dialog;
}

std::unique_ptr<QFileDialog> codeFileDialog(QWidget* owner, const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(owner, QStringLiteral("打开代码"), folder);
    dialog->setNameFilters({QStringLiteral("网页或文本 (*.html *.htm *.txt)"), QStringLiteral("所有文件 (*)")});
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::optional<QString> FileDialogSettingsChooser::openName(QWidget* owner, const QString& folder) {
    return chosenName(*settingsFileDialog(owner, QFileDialog::AcceptOpen, folder));
}

std::optional<QString> FileDialogSettingsChooser::saveName(QWidget* owner, const QString& folder) {
    return chosenName(*settingsFileDialog(owner, QFileDialog::AcceptSave, folder));
}

std::optional<QString> FileDialogSettingsChooser::openCodeName(QWidget* owner, const QString& folder) {
    return chosenName(*codeFileDialog(owner, folder));
}

}  // namespace pelmora
