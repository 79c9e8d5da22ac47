#include "ui/services/enginestart.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace pelmora {

void EngineStartAfterFirstPaint::schedule(QWidget& window, std::function<void()> start) {
    start_ = std::move(start);
    window.installEventFilter(this);
}

// The window's paint event comes first in a repaint, its children's follow in the same call and
// the picture goes to the screen before control returns to the event loop: the start waits for
// the loop, so that the whole panel is on screen before the engine holds the thread.
bool EngineStartAfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, watched, std::exchange(start_, nullptr));
    }
    return false;
}

}  // namespace pelmora
