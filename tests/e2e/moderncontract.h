#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "codegen/settings.h"
#include "pastedlayout.h"

namespace pelmora::e2e {

// The modern layout's contract, each part checked against the settings' sizes (searchboxsizes.h)
// with QTest's macros: a check returns at its first failure, which the calling test reports.
// The figures are CSS pixels; devicePixelRatio, the page's device pixels to a CSS pixel, says
// where an engine may snap a figure to device pixels or to its layout units, which are exact at 1.

// A CSS colour as getComputedStyle() writes it.
QString computedColour(const std::string& colour);

// Border boxes W × H and B × H side by side, L px borders, the keyword text L + P px in, the
// colours and images of the settings.
void verifyModernControls(const PastedLayout& m, const Settings& s, bool doctype, double devicePixelRatio = 1);

// The block T px below the banner's top, the button's right edge R px left of the banner's,
// the banner W × H with hidden overflow.
void verifyModernPlacement(const PastedLayout& m, const Settings& s);

// The hot-words line 5 px under the controls, from the input's left edge, its links searching
// for each word.
void verifyModernHotWordsLine(const PastedLayout& m, const Settings& s, const QStringList& hotWords,
                              bool searchBoxAlone, double devicePixelRatio = 1);

// The form posts the keyword to the shop's search in a new window.
void verifyModernForm(const PastedLayout& m, const Settings& s);

// In a shop page with style sheets of its own: the whole contract for the combined code, and
// beyond it what a shop's rules would move: the form at the block's corner, the hot-words line
// the block's width with nothing painted behind it, each link a box of its own inside the line,
// seen, with no margin or padding, every text in the engine's own spacing and wrapping.
void verifyModernInShopPage(const PastedLayout& m, const Settings& s, const QStringList& hotWords, bool doctype,
                            double devicePixelRatio = 1);

}  // namespace pelmora::e2e
