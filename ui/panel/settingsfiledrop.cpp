#include "ui/panel/settingsfiledrop.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace pelmora {

std::optional<QString> draggedSettingsFile(const QMimeData* data) {
    if (data == nullptr) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1) return std::nullopt;
    const QUrl& url = urls.constFirst();
    if (!url.isLocalFile() || !url.fileName().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return std::nullopt;
    return url.toLocalFile();
}

// A drag from another program has no source here. One that starts inside this program (a page
// of the browser can start one and name any file in it) never opens a settings file: only the
// user picks the file the window reads and later saves to.
bool startedInThisProgram(const QDropEvent& drag) { return drag.source() != nullptr; }

SettingsFileDrop::SettingsFileDrop(QWidget& window) : QObject(&window), window_(window) {
    window.setAcceptDrops(true);  // for drops on the panel, its groups and labels
    QCoreApplication::instance()->installEventFilter(this);
}

bool SettingsFileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    if (startedInThisProgram(*drag)) return false;
    const std::optional<QString> path = draggedSettingsFile(drag->mimeData());
    if (!path) return false;
    drag->acceptProposedAction();
    if (type == QEvent::Drop) emit dropped(*path);
    return true;
}

}  // namespace pelmora
