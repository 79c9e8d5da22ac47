#pragma once

#include <string>
#include <string_view>

#include "codegen/linelist.h"

namespace pelmora::testing {

// The lines of the text, each followed by CR LF: the text written whole through a LineListWriter,
// as the generation writes its texts.
inline std::string normalizeLines(std::string_view text) {
    std::string lines;
    LineListWriter writer(lines);
    writer << text;
    writer.finish();
    return lines;
}

}  // namespace pelmora::testing
