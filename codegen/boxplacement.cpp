#include "codegen/boxplacement.h"

#include <limits>

#include "codegen/wholenumber.h"

namespace pelmora {

std::optional<BoxMargins> marginsAfterMove(const Settings& settings, std::int64_t dx, std::int64_t dy) {
    const std::optional<std::int32_t> right = tryParseWholeNumber(settings.edtyoubianju);
    const std::optional<std::int32_t> top = tryParseWholeNumber(settings.edtdingbianju);
    if (!right || !top) return std::nullopt;
    const auto fits = [](std::int64_t value) {
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    };
    // Moves beyond 32 bits are refused before they are added.
    if (!fits(dx) || !fits(dy)) return std::nullopt;
    const std::int64_t movedRight = std::int64_t{*right} - dx;
    const std::int64_t movedTop = std::int64_t{*top} + dy;
    if (!fits(movedRight) || !fits(movedTop)) return std::nullopt;
    return BoxMargins{std::string(DecimalText(static_cast<std::int32_t>(movedRight))),
                      std::string(DecimalText(static_cast<std::int32_t>(movedTop)))};
}

}  // namespace pelmora
