#pragma once

#include <cstddef>
#include <string_view>

namespace pelmora {

// What decides the time and memory the HTML parser (gumbo 0.10) takes on a text besides its
// length, read in one pass without building the tree: how deep the tree may nest and how many
// attributes one tag holds. The parser checks scopes and formatting elements against its stack
// of open elements at every tag, and every attribute against the tag's others, so a text of a
// few hundred KB that nests tens of thousands deep takes seconds to minutes (and its tree
// overflows the call stack when it is freed), and a tag of many attributes takes long too.
struct MarkupShape {
    // At or above the depth of the deepest element of the tree the parser builds (the root
    // element at depth 1): the open elements as the parser's rules close them (end tags in
    // scope, optional end tags, void and self-closed foreign elements, raw text, comments), the
    // formatting elements it may open again, and the elements a table implies. Where the text
    // does something those rules leave out, it counts high.
    std::size_t nesting = 0;
    std::size_t nestingAt = 0;  // the byte where the tag that first reached it starts
    std::size_t attributes = 0;  // the most attributes of one tag
    std::size_t attributesAt = 0;
};

// How deep and how many attributes a text may go to.
struct MarkupBounds {
    std::size_t nesting;
    std::size_t attributes;
};

// Reads the whole text, or up to the first tag that passes a bound, which the shape then
// describes (the nesting there is one more than the bound, the attributes its own).
MarkupShape measureMarkup(std::string_view html, MarkupBounds bounds);

}  // namespace pelmora
