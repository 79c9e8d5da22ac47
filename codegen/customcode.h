#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// What the custom banner code does to the shop page, found by parsing it as a browser does,
// inside the banner and followed by the positioning block and the search form. The code
// itself is never changed.
struct CustomCodeReport {
    // False for a code with more tags than kMostTagsInspected, which is not parsed: nesting makes
    // parsing take time in the square of the depth, and a banner holds a few dozen tags.
    bool inspected = true;
    // The elements that still hold what comes after the banner, so that the rest of the shop
    // page falls inside it, outermost first ("<div>", "<b>"), with "<!--" for a comment that
    // runs on; empty when the page goes on after the banner.
    std::vector<std::string> elementsLeftOpen;
    // The src attributes that load over plain http, in document order, as typed.
    std::vector<std::string> httpSources;
    // What of it would run as a script, each kind once in document order: "<script>", an event
    // handler's attribute ("onclick"), "javascript:" for an address that runs one. The shop
    // removes them, and the preview does not run them.
    std::vector<std::string> scripts;
};

inline constexpr std::size_t kMostTagsInspected = 2000;

CustomCodeReport inspectCustomCode(std::string_view customCode);

// Whether an address loads over plain http: "http:" in any case, after blanks.
bool isHttpAddress(std::string_view address);

}  // namespace pelmora
