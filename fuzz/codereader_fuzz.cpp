// The code reader fed arbitrary text: it reads a search box or refuses the text, the nesting it
// estimates is never below the parser's, and the settings it reads generate code that it reads
// back to the same settings.
#include <gumbo.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/codereader.h"
#include "codegen/customcode.h"
#include "codegen/derived.h"
#include "codegen/generation.h"
#include "codegen/markupshape.h"
#include "codegen/placetemplate.h"
#include "codegen/settings.h"
#include "codegen/wholenumber.h"
#include "fuzz/check.h"
#include "tests/support/treedepth.h"

namespace {

using pelmora::CodeKind;
using pelmora::ReadCode;
using pelmora::Settings;
using pelmora::fuzz::require;
using pelmora::testing::treeDepth;

bool warnsAbout(const ReadCode& read, std::string_view field) {
    for (const pelmora::ReadWarning& warning : read.warnings) {
        if (warning.field == field) return true;
    }
    return false;
}

// A text the classic code writes as given but a browser reads otherwise.
bool breaksTheClassicCode(const std::string& text) {
    return text.find('"') != std::string::npos || text.find('<') != std::string::npos;
}

bool holdsAForm(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text.find("<form") != std::string::npos;
}

bool holdsAFormEnd(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text.find("</form") != std::string::npos;
}

Settings withAddressRule(Settings s) {
    pelmora::applyShopAddressRule(s);
    return s;
}

std::optional<ReadCode> readOrRefuse(std::string_view text) {
    try {
        return pelmora::readCode(text, pelmora::defaultSettings());
    } catch (const pelmora::CodeReadError& error) {
        require(!error.english().empty() && !error.chinese().empty(), "a refusal says why");
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = pelmora::fuzz::asText(data, size);
    if (pelmora::isUtf8WithoutNul(text)) {
        constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
        const pelmora::MarkupShape shape = pelmora::measureMarkup(text, {kAny, kAny});
        require(treeDepth(text) <= shape.nesting, "the nesting estimated is at least the parser's");
    }
    const std::optional<ReadCode> first = readOrRefuse(text);
    if (!first) return 0;
    require(first->settings.chkxiandai == (first->layout == pelmora::Layout::Modern ? "1" : "0"),
            "the layout read is the setting's");

    // Generated again from what was read, in the code of the kind read.
    pelmora::Preview preview;
    try {
        preview = pelmora::generatePreview(first->settings);
    } catch (const pelmora::InvalidWholeNumber&) {
        require(false, "the settings read generate a search box");
    }
    const bool combined = first->kind == CodeKind::Combined;
    const std::string code =
        combined ? pelmora::combinedCode(preview.settings, preview.searchBoxCode) : preview.searchBoxCode;
    const std::optional<ReadCode> second = readOrRefuse(code);
    // A banner code that leaves an element open (a comment, a form, which the parser lets no
    // other form into) may hold the search box written after it, whatever the reader did: the
    // text it came from closed it later.
    if (combined && (!pelmora::inspectCustomCode(first->settings.mmozidingyi).elementsLeftOpen.empty() ||
                     holdsAForm(first->settings.mmozidingyi))) {
        return 0;
    }
    // What the classic code cannot hold may cut off the rest of its attribute, its tag, or the
    // whole code (a double quote, then a single quote that never ends).
    const bool classic = first->layout == pelmora::Layout::Classic;
    // A classic address holding a form's tag ends the code's form or opens another in the
    // parser's tree: which form the controls are then read from is a guess the reader cannot
    // check (it names the address's double quote only).
    const std::string& address = first->settings.edtdizhi;
    if (classic && (holdsAForm(address) || holdsAFormEnd(address))) return 0;
    bool breaking = false;
    for (const pelmora::SettingField& field : pelmora::settingFields()) {
        breaking = breaking || (classic && field.name != "mmozidingyi" && breaksTheClassicCode(first->settings.*field.text));
    }
    if (!second) {
        require(breaking, "the code generated from what was read is read");
        return 0;
    }
    require(second->layout == first->layout, "the same layout");
    if (!first->warnings.empty() && first->warnings.front().field.empty()) return 0;  // two boxes

    // Every setting read cleanly the first time reads the same, and cleanly, the second time;
    // the classic code names what it cannot hold, and what a text it cannot hold cuts off. The
    // code generated reads back exactly unless it holds such a text.
    const Settings a = withAddressRule(first->settings);
    const Settings b = withAddressRule(second->settings);
    for (const pelmora::SettingField& field : pelmora::settingFields()) {
        if (warnsAbout(*first, field.name)) continue;
        if (warnsAbout(*second, field.name)) {
            require(breaking, "a setting read cleanly reads cleanly again, unless the classic code cannot hold a text");
            continue;
        }
        require(a.*field.text == b.*field.text, "a setting read cleanly reads the same again");
    }
    if (!breaking) require(second->sameBytes, "the code generated reads back exactly");
    return 0;
}
