#include "ui/panel/panelscrollarea.h"

#include <QApplication>
#include <QScrollBar>

namespace pelmora {

PanelScrollArea::PanelScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocusedControl(now); });
}

// The panel's minimum size is its full size: it is never laid out smaller, only shown in part.
QSize PanelScrollArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    QSize whole = widget() ? widget()->minimumSize() : QSize();
    if (narrower_) whole.rheight() += horizontalScrollBar()->sizeHint().height();
    return whole + QSize(frame, frame);
}

bool PanelScrollArea::narrowerThanPanel() const {
    return widget() != nullptr && width() - 2 * frameWidth() < widget()->minimumWidth();
}

// The horizontal scroll bar takes its height below the panel, which the area asks for then.
void PanelScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (narrowerThanPanel() == narrower_) return;
    narrower_ = !narrower_;
    updateGeometry();
}

// The whole control with a little of what is around it (ensureWidgetVisible would show no more
// than a field's text cursor); of a control larger than the area, as much as it holds.
void PanelScrollArea::showFocusedControl(QWidget* control) {
    if (control == nullptr || widget() == nullptr || !widget()->isAncestorOf(control)) return;
    constexpr int kAround = 8;
    const QRect place(control->mapTo(widget(), QPoint(0, 0)), control->size());
    ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + kAround, place.height() / 2 + kAround);
}

}  // namespace pelmora
