#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codegen/generation.h"

namespace pelmora {

// What the code of a preview will not show as its settings say, on a shop page served over
// https, and the commonest slips in typing the settings (an address copied whole from the
// browser, a colour that is none). Each warning names the setting it is about and quotes no more
// than an excerpt (quoting.h) of what was typed.
struct LayoutWarning {
    std::string_view field;  // the setting's name
    std::string chinese;     // for the window: names the field by its caption
    std::string english;     // for pelmora-gen: names the field by its setting name
};

// The warnings for this preview's settings, in the order of the table in warnings.cpp; none
// when the code shows everything as the settings say.
std::vector<LayoutWarning> layoutWarnings(const Preview& preview);

}  // namespace pelmora
