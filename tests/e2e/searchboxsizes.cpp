/*
 * Builds the search box's pixel sizes from a Settings value, reading each of its nine string
 * fields through parseWholeNumber and returning every one as a double.
 */
#include "searchboxsizes.h"

#include "codegen/wholenumber.h"

namespace pelmora::e2e {

SearchBoxSizes searchBoxSizes(const Settings& s) {
    // A single conversion shared by every field, so all nine are read by the same rule.
    const auto px = [](const std::string& wholeNumber) -> double { return parseWholeNumber(wholeNumber); };
    return SearchBoxSizes{.textBoxWidth = px(s.edtwenbenkuan),
                          .buttonWidth = px(s.edtanniukuan),
                          .height = px(s.edtgaodu),
                          .border = px(s.cbbxiankuan),
                          .imageWidth = px(s.edtwenbentukuan),
                          .topMargin = px(s.edtdingbianju),
                          .rightMargin = px(s.edtyoubianju),
                          .bannerWidth = px(s.edtzidingyikuan),
                          .bannerHeight = px(s.edtzidingyigao)};
}

}  // namespace pelmora::e2e
