#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// Splits the hot-words text at "|" and at blanks (codes 1 to 32); a word in double quotes may
// hold blanks and "|", with "" standing for one quote. An unterminated quoted word runs to the
// end of the text. Bytes of multi-byte UTF-8 characters are never delimiters.
std::vector<std::string> splitHotWords(std::string_view text);

// Splits the hot-words text at "|" only, each word as typed without the blanks around it;
// empty words are left out.
std::vector<std::string> splitTypedHotWords(std::string_view text);

// How the words are taken from the field and written. Classic: split as splitHotWords says,
// every text written as given. Typed: split as splitTypedHotWords says, each text escaped for
// its place (escaping.h), so that the page shows the word and searches for it as typed.
enum class HotWordTexts { Classic, Typed };

// What the hot-words line is made of.
struct HotWordLinks {
    std::string_view words;        // the hot-words field
    std::string_view colour;       // of the line and its links
    std::string_view shopAddress;  // whose search each link opens
    // The declarations in front of the line's colour and of each link's, and what follows each
    // colour: how a layout holds the line against a host page's style sheet.
    std::string_view lineStyle = "font-size:12px;margin-top:5px;";
    std::string_view linkStyle = "text-decoration:none;";
    std::string_view colourEnd{};
    // Whether each link writes the colour after its style, or takes the line's by inheritance.
    bool colourOnLinks = true;
    HotWordTexts texts = HotWordTexts::Classic;
};

// Writes the hot-words line that ends the search box code into `block`: whole lines, each
// ending in CR LF, with one link per word; an empty field gives an empty line.
void writeHotWordsBlock(const HotWordLinks& links, std::string& block);

}  // namespace pelmora
