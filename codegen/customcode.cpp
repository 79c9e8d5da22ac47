#include "codegen/customcode.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "codegen/concat.h"

namespace pelmora {

namespace {

// Stands for what follows the banner in the shop page; a name no HTML element has.
constexpr std::string_view kPageGoesOn = "pelmora-page-goes-on";

struct OutputFreer {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

std::string_view tagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return {original.data, original.length};
}

bool isElement(const GumboNode* node) { return node->type == GUMBO_NODE_ELEMENT; }

// The last node in document order under `node`.
const GumboNode* lastDescendant(const GumboNode* node) {
    while (isElement(node) && node->v.element.children.length > 0) {
        const GumboVector& children = node->v.element.children;
        node = static_cast<const GumboNode*>(children.data[children.length - 1]);
    }
    return node;
}

bool isBody(const GumboNode* node) { return isElement(node) && node->v.element.tag == GUMBO_TAG_BODY; }

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text starts with the word (in small letters), in any case.
bool startsWithInAnyCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lowered(text[i]) != word[i]) return false;
    return true;
}

// An address runs a script where, read as a browser reads it (leading blanks and control
// characters dropped, tabs and line breaks dropped anywhere), its scheme is javascript:.
bool isScriptAddress(std::string_view address) {
    std::string read;
    for (const char c : address) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (read.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
        read.push_back(c);
        if (read.size() == 11) break;
    }
    return startsWithInAnyCase(read, "javascript:");
}

// The attributes whose value a browser follows as an address.
bool takesAddress(std::string_view name) {
    constexpr std::string_view kAddressAttributes[] = {"href", "src", "action", "formaction", "data",
                                                       "poster", "background", "xlink:href"};
    for (const std::string_view attribute : kAddressAttributes)
        if (name == attribute) return true;
    return false;
}

void noteOnce(std::vector<std::string>& found, std::string_view what) {
    if (std::find(found.begin(), found.end(), what) == found.end()) found.emplace_back(what);
}

// Walks the tree with a stack of its own: the code may nest deeper than the call stack goes.
void collectSourcesAndScripts(const GumboNode* root, CustomCodeReport& report) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (!isElement(node)) continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_SCRIPT) noteOnce(report.scripts, "<script>");
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view name = attribute->name;
            if (name == "src" && isHttpAddress(attribute->value)) report.httpSources.emplace_back(attribute->value);
            if (startsWithInAnyCase(name, "on")) noteOnce(report.scripts, name);
            if (takesAddress(name) && isScriptAddress(attribute->value)) noteOnce(report.scripts, "javascript:");
        }
        const GumboVector& children = element.children;
        for (unsigned i = children.length; i-- > 0;) pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
}

std::vector<std::string> elementsHolding(const GumboNode* last, bool isMarker) {
    std::vector<std::string> open;
    if (last->type == GUMBO_NODE_COMMENT) open.emplace_back("<!--");
    if (!isMarker && isElement(last)) open.push_back(concat("<", tagName(last->v.element), ">"));
    for (const GumboNode* node = last->parent; node && !isBody(node); node = node->parent) {
        if (isElement(node)) open.insert(open.begin(), concat("<", tagName(node->v.element), ">"));
    }
    return open;
}

}  // namespace

bool isHttpAddress(std::string_view address) {
    const std::size_t start = address.find_first_not_of(" \t\n\f\r");
    if (start == std::string_view::npos || address.size() - start < 5) return false;
    constexpr std::string_view kScheme = "http:";
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = address[start + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kScheme[i]) return false;
    }
    return true;
}

CustomCodeReport inspectCustomCode(std::string_view customCode) {
    if (static_cast<std::size_t>(std::count(customCode.begin(), customCode.end(), '<')) > kMostTagsInspected) {
        return {.inspected = false, .elementsLeftOpen = {}, .httpSources = {}, .scripts = {}};
    }
    const std::string page = concat("<!DOCTYPE html><body><div>", customCode, "<div><form></form></div></div><",
                                    kPageGoesOn, "></", kPageGoesOn, ">");
    const std::unique_ptr<GumboOutput, OutputFreer> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size()));
    CustomCodeReport report;
    collectSourcesAndScripts(output->root, report);
    // What holds the last node holds the rest of the page: the marker, or the text or comment it
    // became, or the element it was put before (a table's).
    const GumboNode* last = lastDescendant(output->root);
    const bool isMarker = isElement(last) && tagName(last->v.element) == kPageGoesOn;
    if (!(isMarker && isBody(last->parent))) report.elementsLeftOpen = elementsHolding(last, isMarker);
    return report;
}

}  // namespace pelmora
