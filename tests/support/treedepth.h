#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmora::testing {

// The depth of the deepest element of the tree the HTML parser builds, the root element at
// depth 1: what the markup shape's nesting estimate must never fall below.
inline std::size_t treeDepth(std::string_view html) {
    struct Freer {
        void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    };
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, Freer> output(gumbo_parse_with_options(&options, html.data(), html.size()));
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending{{output->root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        deepest = std::max(deepest, depth);
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            pending.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth + 1);
        }
    }
    return deepest;
}

}  // namespace pelmora::testing
