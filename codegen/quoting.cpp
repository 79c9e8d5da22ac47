#include "codegen/quoting.h"

namespace pelmora {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character at the start of `text`, or 0 when its first byte starts
// none: a lead byte without its continuation bytes, an overlong form, a surrogate or a code
// point past U+10FFFF.
std::size_t characterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i))) return 0;
    }
    return length;
}

}  // namespace

std::string excerpt(std::string_view text) {
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size(); ++characters) {
        if (characters == kMostQuotedCharacters) return std::string(text.substr(0, at)) + "…";
        const std::size_t length = characterLength(text.substr(at));
        at += length == 0 ? 1 : length;
    }
    return std::string(text);
}

// Characters are counted from the end as the lead bytes in front of their continuation bytes; a
// continuation byte with no lead byte in reach counts as a character of its own.
std::string excerptOfEnd(std::string_view text) {
    std::size_t at = text.size();
    for (std::size_t characters = 0; at > 0; ++characters) {
        if (characters == kMostQuotedCharacters) return "…" + std::string(text.substr(at));
        std::size_t start = at - 1;
        while (start > 0 && at - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
        at = characterLength(text.substr(start, at - start)) == at - start ? start : at - 1;
    }
    return std::string(text);
}

std::string inQuotes(std::string_view text) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string result = "'";
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        const std::size_t length = characterLength(text);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            result.append("\\x").append(1, hexDigits[byte >> 4]).append(1, hexDigits[byte & 0xF]);
            text.remove_prefix(1);
        } else {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    result.push_back('\'');
    return result;
}

std::string quotedExcerpt(std::string_view text) { return inQuotes(excerpt(text)); }

}  // namespace pelmora
