#pragma once

#include "codegen/settings.h"

namespace pelmora::e2e {

// The search box's sizes in pixels, each setting read as the code generation reads a whole
// number. The tests' comments name them by the letters given here.
struct SearchBoxSizes {
    double textBoxWidth;  // W, edtwenbenkuan
    double buttonWidth;   // B, edtanniukuan
    double height;        // H, edtgaodu
    double border;        // L, cbbxiankuan: the width of every border of both controls
    double imageWidth;    // P, edtwenbentukuan: the keyword image's width, the text's padding-left
    double topMargin;     // T, edtdingbianju
    double rightMargin;   // R, edtyoubianju
    double bannerWidth;   // edtzidingyikuan
    double bannerHeight;  // edtzidingyigao

    // W + B: the two controls side by side, the modern positioning block's width.
    double controlsWidth() const { return textBoxWidth + buttonWidth; }
    // Where the modern controls start in the banner, the button ending R px left of its right edge.
    double controlsLeft() const { return bannerWidth - rightMargin - controlsWidth(); }
};

SearchBoxSizes searchBoxSizes(const Settings& s);

}  // namespace pelmora::e2e
