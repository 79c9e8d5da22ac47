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

// Walks the tree with a stack of its own: the code may nest deeper than the call stack goes.
void collectHttpSources(const GumboNode* root, std::vector<std::string>& sources) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (!isElement(node)) continue;
        const GumboAttribute* src = gumbo_get_attribute(&node->v.element.attributes, "src");
        if (src && isHttpAddress(src->value)) sources.emplace_back(src->value);
        const GumboVector& children = node->v.element.children;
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
        return {.inspected = false, .elementsLeftOpen = {}, .httpSources = {}};
    }
    const std::string page = concat("<!DOCTYPE html><body><div>", customCode, "<div><form></form></div></div><",
                                    kPageGoesOn, "></", kPageGoesOn, ">");
    const std::unique_ptr<GumboOutput, OutputFreer> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size()));
    CustomCodeReport report;
    collectHttpSources(output->root, report.httpSources);
    // What holds the last node holds the rest of the page: the marker, or the text or comment it
    // became, or the element it was put before (a table's).
    const GumboNode* last = lastDescendant(output->root);
    const bool isMarker = isElement(last) && tagName(last->v.element) == kPageGoesOn;
    if (!(isMarker && isBody(last->parent))) report.elementsLeftOpen = elementsHolding(last, isMarker);
    return report;
}

}  // namespace pelmora
