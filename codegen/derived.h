#pragma once

#include <cstdint>
#include <string>

#include "codegen/settings.h"

namespace pelmora {

struct DerivedNumbers {
    std::int32_t outerWidth;         // W + B + 4L + P: width of the positioning block
    std::int32_t topShift;           // H - T + 5: upward shift of the positioning block
    std::int32_t rightShift;         // R - P - 2L: right offset of the positioning block
    std::int32_t boxInputWidth;      // W - P: keyword input width in the search box code
    std::int32_t previewInputWidth;  // W - 2L: keyword input width in the preview page

    bool operator==(const DerivedNumbers&) const = default;
};

// Parses W, B, L, P, H, T, R in that order; the first invalid one throws InvalidWholeNumber.
// The arithmetic wraps around in 32 bits, as the numbers are written into the HTML unclamped.
DerivedNumbers computeDerivedNumbers(const Settings& settings);

// Turns every "https" (exact case) in the address into "http": the classic rule, from when shop
// pages were served over plain http.
void rewriteShopAddress(std::string& address);

// Makes the address an https one, as a page served over https needs its form target and links
// to be: "https://…" stays as typed, "http://…" becomes "https://…" (the scheme in any case),
// "//…" gets "https:" in front and any other text "https://".
void secureShopAddress(std::string& address);

// The rule of the layout the settings choose, applied to their shop address.
void applyShopAddressRule(Settings& settings);

}  // namespace pelmora
