#pragma once

#include <string>
#include <string_view>

#include "codegen/derived.h"
#include "codegen/settings.h"

namespace pelmora {

// The form with the keyword input and the submit button, followed by the hot-words block.
// The settings' shop address must already be rewritten.
std::string searchBoxCode(const Settings& settings, const DerivedNumbers& numbers,
                          std::string_view hotWordsBlock);

// The page the preview shows: the search box over the banner on the shop backdrop, not yet
// normalised. Parses the height, so an invalid one throws InvalidWholeNumber.
std::string previewPage(const Settings& settings, const DerivedNumbers& numbers,
                        std::string_view wrappedHotWordsBlock);

// The banner with the given search box code inside its positioning block.
std::string combinedCode(const Settings& settings, const DerivedNumbers& numbers,
                         std::string_view boxCode);

}  // namespace pelmora
