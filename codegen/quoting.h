#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How messages quote what the user gave: never more than a short excerpt of it, so that a
// message about a text of many megabytes stays one short line.
namespace pelmora {

// The most characters of a text a message quotes.
inline constexpr std::size_t kMostQuotedCharacters = 80;

// The first kMostQuotedCharacters characters of the text, followed by "…" when there are more.
// A character is a whole UTF-8 sequence, or a byte that is part of none, so the cut never falls
// inside a character.
std::string excerpt(std::string_view text);

// The last kMostQuotedCharacters characters of the text, after "…" when there are more.
std::string excerptOfEnd(std::string_view text);

// Quotes a text for a one-line message: 'TEXT', control characters and bytes that are part of no
// UTF-8 character shown as \xHH.
std::string inQuotes(std::string_view text);

// inQuotes of the text's excerpt.
std::string quotedExcerpt(std::string_view text);

}  // namespace pelmora
