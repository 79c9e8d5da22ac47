#include "ui/clipboardkeeper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace pelmora {

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

}  // namespace

ClipboardKeeper::ClipboardKeeper(QObject* parent) : QObject(parent) {
    QGuiApplication::instance()->installEventFilter(this);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardKeeper::clipboardChanged);
}

void ClipboardKeeper::keepCurrentText() {
    kept_ = QGuiApplication::clipboard()->text();
    keeping_ = true;
    userCopying_ = false;
}

// Only input is watched, and never taken: every event goes on to its widget.
bool ClipboardKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // A modifier alone changes nothing: the browser hands back keys its page left alone,
            // the Ctrl of Ctrl+C after the copy.
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (isModifierKey(key.key())) break;
            userCopying_ = key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            userCopying_ = qobject_cast<QMenu*>(watched) != nullptr;
            break;
        default: break;
    }
    return false;
}

// Another program's copy comes while this one is not the active one.
void ClipboardKeeper::clipboardChanged() {
    if (!keeping_ || restoring_) return;
    if (userCopying_ || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        keeping_ = false;
        return;
    }
    if (QGuiApplication::clipboard()->text() == kept_) return;
    // After the writer has finished with the clipboard.
    QMetaObject::invokeMethod(this, &ClipboardKeeper::restore, Qt::QueuedConnection);
}

void ClipboardKeeper::restore() {
    if (!keeping_) return;
    restoring_ = true;
    QGuiApplication::clipboard()->setText(kept_);
    restoring_ = false;
}

}  // namespace pelmora
