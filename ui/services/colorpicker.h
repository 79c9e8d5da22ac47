#pragma once

#include <QColor>
#include <optional>

class QColorDialog;
class QWidget;

namespace pelmora {

// Asks the user for a colour: the colour dialog in the program, a script in tests.
class ColorPicker {
public:
    virtual ~ColorPicker() = default;
    // Opens on the given colour; the confirmed colour, or nothing when cancelled.
    virtual std::optional<QColor> pick(QWidget* owner, const QColor& initial) = 0;
};

// The window's colour dialog dlgColor1, a child of the owner given at construction. Its custom
// colours last for this run only.
class ColorDialogPicker final : public ColorPicker {
public:
    explicit ColorDialogPicker(QWidget* owner);
    std::optional<QColor> pick(QWidget* owner, const QColor& initial) override;

private:
    QColorDialog* dlgColor1_;
};

}  // namespace pelmora
