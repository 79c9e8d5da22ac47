#pragma once

#include <string_view>

namespace pelmora {

// Whether a browser reads the text as a CSS colour: "#" and 3, 4, 6 or 8 hexadecimal digits, a
// colour name, "transparent", "currentcolor", or rgb(), rgba(), hsl() or hsla() with their
// arguments, separated by commas or by blanks with the alpha after a "/". Letters in either case,
// blanks around the whole. Other colour functions (hwb(), lab(), color(), calc() in an argument)
// and the system colours are not taken.
bool isCssColour(std::string_view text);

}  // namespace pelmora
