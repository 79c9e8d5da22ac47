#pragma once

#include <QFileDialog>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace pelmora {

// Asks the user for the name of a settings file, or of a file to read a code from: file dialogs in
// the program, a script in tests.
class SettingsFileChooser {
public:
    virtual ~SettingsFileChooser() = default;
    // The file to open, or nothing when cancelled. The dialog starts in the given folder, or in
    // the current directory when it is empty.
    virtual std::optional<QString> openName(QWidget* owner, const QString& folder) = 0;
    // The file to save to, ".json" added to a name typed without a suffix, or nothing when
    // cancelled. Starts like openName.
    virtual std::optional<QString> saveName(QWidget* owner, const QString& folder) = 0;
    // The web page or text file (.html, .htm, .txt) to read a search box code from, or nothing
    // when cancelled. Starts like openName.
    virtual std::optional<QString> openCodeName(QWidget* owner, const QString& folder) = 0;
};

class FileDialogSettingsChooser final : public SettingsFileChooser {
public:
    std::optional<QString> openName(QWidget* owner, const QString& folder) override;
    std::optional<QString> saveName(QWidget* owner, const QString& folder) override;
    std::optional<QString> openCodeName(QWidget* owner, const QString& folder) override;
};

// The dialog either question shows: settings files (*.json) in the folder. The save dialog adds
// the suffix itself, so that it asks before replacing the file that will be written.
std::unique_ptr<QFileDialog> settingsFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& folder);

// The dialog openCodeName shows: web pages and text files in the folder, or every file.
std::unique_ptr<QFileDialog> codeFileDialog(QWidget* owner, const QString& folder);

}  // namespace pelmora
