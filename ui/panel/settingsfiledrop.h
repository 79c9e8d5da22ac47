#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace pelmora {

// The file a drag carries when it is one local file whose name ends in ".json".
std::optional<QString> draggedSettingsFile(const QMimeData* data);

// Whether the drag started in a widget of this program rather than in another program.
bool startedInThisProgram(const QDropEvent& drag);

// Takes a settings file dropped anywhere on a window. The fields and the browser take drops
// themselves (inserting the file's address, showing the file), and the browser makes its inner
// widgets when it likes, so the drop is caught on its way to any widget of the window. Only drops
// from other programs (a file manager) count: a drag started inside the program goes its way.
class SettingsFileDrop final : public QObject {
    Q_OBJECT

public:
    explicit SettingsFileDrop(QWidget& window);

signals:
    void dropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};

}  // namespace pelmora
