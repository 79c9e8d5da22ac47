#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// A text's lines: split at CR LF, lone CR and lone LF; a final line break ends the last line
// rather than starting an empty one, and an empty text has no lines.
std::vector<std::string_view> splitLines(std::string_view text);

// The lines of the text, each followed by CR LF.
std::string normalizeLines(std::string_view text);
// The same, reusing the text's buffer when its line breaks are already all CR LF.
std::string normalizeLines(std::string&& text);

}  // namespace pelmora
