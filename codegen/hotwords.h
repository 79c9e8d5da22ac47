#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codegen/settings.h"

namespace pelmora {

// Splits the hot-words text at "|" and at blanks (codes 1 to 32); a word in double quotes may
// hold blanks and "|", with "" standing for one quote. An unterminated quoted word runs to the
// end of the text. Bytes of multi-byte UTF-8 characters are never delimiters.
std::vector<std::string> splitHotWords(std::string_view text);

// The hot-words line that ends the search box code: whole lines, each ending in CR LF.
// The settings' shop address must already be rewritten.
std::string hotWordsBlock(const Settings& settings);

// The hot-words block inside the preview page's wrapper, pulled up under the search box.
std::string wrappedHotWordsBlock(std::string_view hotWordsBlock);

}  // namespace pelmora
