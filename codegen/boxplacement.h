#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codegen/settings.h"

namespace pelmora {

// The margins that put the search box (dx, dy) CSS pixels from where the settings put it over
// the banner, as a drag or an arrow key moves it. Either layout moves the box a pixel for a
// pixel of either margin (the classic positioning block's offsets are the margins less sums of
// other settings), so the move adds dy to the top margin and takes dx from the right one.
struct BoxMargins {
    std::string right;  // edtyoubianju
    std::string top;    // edtdingbianju
};

// None when a margin is no whole number, or the moved one would not fit one.
std::optional<BoxMargins> marginsAfterMove(const Settings& settings, std::int64_t dx, std::int64_t dy);

}  // namespace pelmora
