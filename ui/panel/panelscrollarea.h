#pragma once

#include <QScrollArea>

namespace pelmora {

// The settings panel's place in the window. Where the window has room, the whole panel: a layout
// gives this area the panel's height (and the horizontal scroll bar's, where the window is
// narrower than the panel) before an expanding neighbour gets any, and takes height from it
// only once that neighbour is down to its minimum. Where it has not, the part of the panel there
// is room for, with scroll bars; a control that takes the focus is scrolled into view, so the
// keyboard reaches every control. The area itself is no stop in the tab chain.
class PanelScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit PanelScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool narrowerThanPanel() const;
    void showFocusedControl(QWidget* control);

    bool narrower_ = false;
};

}  // namespace pelmora
