#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// How the modern layout writes a typed text into its place in the page so that it stays that
// text: it cannot end the attribute, the CSS value, the URL or the element it stands in. Each
// writer sends the text to a piece writer (piecewriter.h) as runs of kept bytes and the
// replacements between them. Bytes of multi-byte UTF-8 characters are always kept.
namespace pelmora {

namespace escaping {

// "\HH " for each ASCII code: the CSS escape of a character, the blank ending the hex digits.
struct CssEscapes {
    std::array<std::array<char, 4>, 128> text{};
    std::array<std::size_t, 128> size{};
    constexpr CssEscapes() {
        constexpr char hex[] = "0123456789ABCDEF";
        for (std::size_t c = 0; c < 128; ++c) {
            std::size_t n = 0;
            text[c][n++] = '\\';
            if (c >= 16) text[c][n++] = hex[c / 16];
            text[c][n++] = hex[c % 16];
            text[c][n++] = ' ';
            size[c] = n;
        }
    }
    constexpr std::string_view of(char c) const {
        const auto code = static_cast<unsigned char>(c);
        return {text[code].data(), size[code]};
    }
};
inline constexpr CssEscapes kCssEscapes;

// "%HH" for each ASCII code.
struct PercentEscapes {
    std::array<std::array<char, 3>, 128> text{};
    constexpr PercentEscapes() {
        constexpr char hex[] = "0123456789ABCDEF";
        for (std::size_t c = 0; c < 128; ++c) text[c] = {'%', hex[c / 16], hex[c % 16]};
    }
    constexpr std::string_view of(char c) const { return {text[static_cast<unsigned char>(c)].data(), 3}; }
};
inline constexpr PercentEscapes kPercentEscapes;

constexpr bool isControl(char c) { return (c >= 0 && c < 32) || c == 127; }

// An HTML attribute value in double quotes or an element's text.
constexpr std::string_view html(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
    }
}

// A CSS string in single quotes inside a style attribute: CSS escapes for what ends the string
// or the line, HTML references for what ends the attribute.
constexpr std::string_view cssString(char c) {
    if (c == '\'' || c == '\\' || isControl(c)) return kCssEscapes.of(c);
    return html(c);
}

// A CSS value inside a style attribute, such as a colour. What could end the declaration, the
// attribute or the style, start a comment or a string, is written as a CSS escape; so are the
// parentheses when they do not pair up, as an open one would take in the declarations after it.
struct CssValue {
    bool parenthesesPair;
    constexpr std::string_view operator()(char c) const {
        switch (c) {
        case ';': case '!': case '{': case '}': case '\\': case '"': case '\'': case '*': case '<': case '>':
        case '&':
            return kCssEscapes.of(c);
        case '(': case ')':
            return parenthesesPair ? std::string_view() : kCssEscapes.of(c);
        default:
            return isControl(c) ? kCssEscapes.of(c) : std::string_view();
        }
    }
};

constexpr bool parenthesesPair(std::string_view text) {
    std::size_t open = 0;
    for (const char c : text) {
        if (c == '(') ++open;
        if (c == ')' && open-- == 0) return false;
    }
    return open == 0;
}

// A word in a URL's query, in an attribute: only what would change the address is encoded,
// blanks and controls among it; non-ASCII characters stay for the browser to encode as the
// page's charset says.
constexpr std::string_view queryWord(char c) {
    switch (c) {
    case '&': case '#': case '%': case '+': case '"': case '\'': case '<': case '>':
        return kPercentEscapes.of(c);
    default:
        return (c >= 0 && c <= ' ') || c == 127 ? kPercentEscapes.of(c) : std::string_view();
    }
}

// Writes `text` with each byte that `replacement` maps to a text replaced by that text.
template <typename Out, typename Replacement>
void writeReplaced(Out& out, std::string_view text, Replacement replacement) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view with = replacement(text[i]);
        if (with.empty()) continue;
        out << text.substr(kept, i - kept) << with;
        kept = i + 1;
    }
    out << text.substr(kept);
}

}  // namespace escaping

// The kinds of place a typed text stands in.
struct HtmlText {
    std::string_view text;  // an attribute value in double quotes, or an element's text
};
struct CssStringText {
    std::string_view text;  // inside '…' in a style attribute: an image address in url('…')
};
struct CssValueText {
    std::string_view text;  // one value of a declaration in a style attribute: a colour
};
struct QueryWordText {
    std::string_view text;  // a query's value in an href attribute
};

template <typename Out>
Out& operator<<(Out& out, HtmlText t) {
    escaping::writeReplaced(out, t.text, escaping::html);
    return out;
}
template <typename Out>
Out& operator<<(Out& out, CssStringText t) {
    escaping::writeReplaced(out, t.text, escaping::cssString);
    return out;
}
template <typename Out>
Out& operator<<(Out& out, CssValueText t) {
    escaping::writeReplaced(out, t.text, escaping::CssValue{escaping::parenthesesPair(t.text)});
    return out;
}
template <typename Out>
Out& operator<<(Out& out, QueryWordText t) {
    escaping::writeReplaced(out, t.text, escaping::queryWord);
    return out;
}

}  // namespace pelmora
