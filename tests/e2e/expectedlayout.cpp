#include "expectedlayout.h"

#include <algorithm>
#include <initializer_list>

#include "searchboxsizes.h"

namespace pelmora::e2e {

namespace {

Rect bannerInPage(const Settings& s, PageKind kind) {
    const EngineDefaults& ua = kEngineDefaults;
    // The preview page's own body style adds padding-left:7px and padding-top:2px.
    const double paddingLeft = kind == PageKind::Preview ? 7 : 0;
    const double paddingTop = kind == PageKind::Preview ? 2 : 0;
    const SearchBoxSizes size = searchBoxSizes(s);
    return Rect{ua.bodyMargin + paddingLeft, ua.bodyMargin + paddingTop, size.bannerWidth, size.bannerHeight};
}

// Border-box size of the keyword input. The preview sets width and height; the pasted code
// sets width and line-height, so there the content is one line-height tall.
Rect inputSize(const Preview& t, PageKind kind) {
    const EngineDefaults& ua = kEngineDefaults;
    const SearchBoxSizes size = searchBoxSizes(t.settings);
    const bool preview = kind == PageKind::Preview;
    const double declaredWidth = preview ? t.numbers.previewInputWidth : t.numbers.boxInputWidth;
    // padding-left is the image width from the settings, padding-right the engine's own
    const double frameX = size.imageWidth + ua.textInputPaddingRight + 2 * size.border;
    const double frameY = ua.textInputPaddingTop + ua.textInputPaddingBottom + 2 * size.border;
    if (textInputIsBorderBoxSized(kind))
        return Rect{0, 0, std::max(declaredWidth, frameX),
                    preview ? std::max(size.height, frameY) : size.height + frameY};
    return Rect{0, 0, declaredWidth + frameX, size.height + frameY};
}

// Border-box size of the submit button, which is border-box sized in every mode.
Rect buttonSize(const Preview& t, PageKind kind) {
    const EngineDefaults& ua = kEngineDefaults;
    const SearchBoxSizes size = searchBoxSizes(t.settings);
    const double frameY = ua.buttonPaddingTop + ua.buttonPaddingBottom + 2 * size.border;
    const double width = std::max(size.buttonWidth, 2 * ua.buttonPaddingSide + 2 * size.border);
    return Rect{0, 0, width, kind == PageKind::Preview ? std::max(size.height, frameY) : size.height + frameY};
}

// The block floats right below the line that holds the image (the image fills the banner's
// width, so nothing fits beside it), then moves up by topShift and left by rightShift.
// A negative topShift is written "top:--N", which CSS drops as invalid: then it does not move up.
Rect positioningBlock(const Preview& t, double bannerWidth, double imageLineHeight) {
    const DerivedNumbers& n = t.numbers;
    const double shiftUp = n.topShift >= 0 ? n.topShift : 0;
    return Rect{bannerWidth - n.rightShift - n.outerWidth, imageLineHeight - shiftUp,
                static_cast<double>(n.outerWidth), searchBoxSizes(t.settings).height};
}

// Adjoining vertical margins collapse into the largest positive one plus the most negative one.
double collapsedMargin(std::initializer_list<double> margins) {
    const double positive = std::max(0.0, std::max(margins));
    const double negative = std::min(0.0, std::min(margins));
    return positive + negative;
}

// The line follows the form: the pasted form is as tall as its height setting, the preview's
// form as tall as its one line of controls. The form's bottom margin (quirks mode only), the
// preview wrapper's margin-top:-10px and the line's margin-top:5px collapse into one.
double hotWordsLineTop(const Preview& t, PageKind kind, const ExpectedLayout& layout) {
    const bool preview = kind == PageKind::Preview;
    const double formHeight = preview ? std::max(layout.input.bottom(), layout.button.bottom()) - layout.block.top
                                      : searchBoxSizes(t.settings).height;
    const double formMargin = kind == PageKind::PastedWithDoctype ? 0 : kEngineDefaults.quirksFormMarginBottom;
    const double wrapperMargin = preview ? -10 : 0;
    return layout.block.top + formHeight + collapsedMargin({formMargin, wrapperMargin, 5});
}

}  // namespace

Rect Rect::united(const Rect& other) const {
    const double l = std::min(left, other.left);
    const double t = std::min(top, other.top);
    return Rect{l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
}

bool textInputIsBorderBoxSized(PageKind kind) { return kind != PageKind::PastedWithDoctype; }

ExpectedLayout expectedLayout(const Preview& t, PageKind kind, const FontHeights& fonts) {
    ExpectedLayout layout{};
    layout.bannerInPage = bannerInPage(t.settings, kind);
    layout.block = positioningBlock(t, layout.bannerInPage.width, fonts.imageLine);
    layout.input = inputSize(t, kind);
    layout.button = buttonSize(t, kind);
    // The form fills the block's width; the button wraps when both controls do not fit in it.
    layout.oneLine = layout.input.width + layout.button.width <= layout.block.width;
    layout.input.left = layout.block.left;
    layout.input.top = layout.block.top;
    layout.button.left = layout.oneLine ? layout.input.right() : layout.block.left;
    layout.button.top = layout.oneLine ? layout.block.top : layout.input.bottom();
    const Rect banner{0, 0, layout.bannerInPage.width, layout.bannerInPage.height};
    layout.searchBoxInsideBanner = banner.contains(layout.input.united(layout.button));
    layout.hotWordsLine = Rect{layout.block.left, hotWordsLineTop(t, kind, layout), layout.block.width,
                               fonts.hotWordsLine};
    layout.buttonUnderHotWords = layout.button.overlaps(layout.hotWordsLine);
    return layout;
}

}  // namespace pelmora::e2e
