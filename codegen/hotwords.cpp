#include "codegen/hotwords.h"

#include <algorithm>

#include "codegen/escaping.h"
#include "codegen/linelist.h"
#include "codegen/piecewriter.h"

namespace pelmora {

namespace {

constexpr char kDelimiter = '|';
constexpr char kQuote = '"';

bool isBlank(char c) { return c >= 1 && c <= 32; }

// Hands out the words one at a time. A word is a view into the text, or into the scanner's own
// buffer for a quoted word whose doubled quotes had to be undone; it stays valid until the next.
class HotWordScanner {
public:
    explicit HotWordScanner(std::string_view text) : text_(text) {}

    template <typename OnWord>
    void forEach(OnWord onWord) {
        skipBlanks();
        while (!atEnd()) {
            onWord(peek() == kQuote ? quotedItem() : plainItem());
            skipBlanks();
            if (!atEnd() && peek() == kDelimiter) {
                if (pos_ + 1 == text_.size()) onWord(std::string_view());
                ++pos_;
                skipBlanks();
            }
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    void skipBlanks() {
        while (!atEnd() && isBlank(peek())) ++pos_;
    }

    std::string_view plainItem() {
        const std::size_t start = pos_;
        while (!atEnd() && peek() != kDelimiter && !isBlank(peek())) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    std::string_view quotedItem() {
        ++pos_;
        const std::size_t start = pos_;
        const std::size_t quote = text_.find(kQuote, pos_);
        if (quote == std::string_view::npos) {
            pos_ = text_.size();
            return text_.substr(start);
        }
        pos_ = quote + 1;
        if (atEnd() || peek() != kQuote) return text_.substr(start, quote - start);
        unquoted_.assign(text_.substr(start, quote - start));
        for (;;) {
            unquoted_.push_back(kQuote);
            ++pos_;
            const std::size_t next = text_.find(kQuote, pos_);
            if (next == std::string_view::npos) {
                unquoted_.append(text_.substr(pos_));
                pos_ = text_.size();
                return unquoted_;
            }
            unquoted_.append(text_.substr(pos_, next - pos_));
            pos_ = next + 1;
            if (atEnd() || peek() != kQuote) return unquoted_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string unquoted_;
};

// Calls onWord with each word between "|", blanks around it dropped, empty ones left out.
template <typename OnWord>
void forEachTypedHotWord(std::string_view text, OnWord onWord) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(kDelimiter, start), text.size());
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
        if (first < last) onWord(text.substr(first, last - first));
        start = end + 1;
    }
}

// How the texts of one layout reach the line: as given, or escaped for their places.
struct TextsAsGiven {
    static std::string_view html(std::string_view text) { return text; }
    static std::string_view cssValue(std::string_view text) { return text; }
    static std::string_view queryWord(std::string_view text) { return text; }
    template <typename OnWord>
    static void forEachWord(std::string_view words, OnWord onWord) {
        HotWordScanner(words).forEach(onWord);
    }
};

struct TextsEscaped {
    static HtmlText html(std::string_view text) { return {text}; }
    static CssValueText cssValue(std::string_view text) { return {text}; }
    static QueryWordText queryWord(std::string_view text) { return {text}; }
    template <typename OnWord>
    static void forEachWord(std::string_view words, OnWord onWord) {
        forEachTypedHotWord(words, onWord);
    }
};

// The template the line fills, in the notation of docs/modern-layout.md ("The template"): {field}
// is a field of `links`, each text written as `Texts` says, and a template's lines follow each
// other without a line break. With an empty field
// <div style="{lineStyle}"></div>
// and otherwise
// <div style="{lineStyle}color:{css:colour}{colourEnd}">热搜：{LINK LINES}</div>
// where each word adds one link line, its style "{linkStyle}" alone where the links take the
// line's colour (colourOnLinks false):
// <a style="{linkStyle}color:{css:colour}{colourEnd}" href="{shopAddress}/search.htm?keyword=
// {query:WORD}" target="_blank">{WORD}</a>&nbsp;<CRLF>
template <typename Texts, typename Out>
void writeLine(Out& out, const HotWordLinks& links) {
    out << "<div style=\"" << links.lineStyle;
    if (links.words.empty()) {
        out << "\"></div>";
        return;
    }
    out << "color:" << Texts::cssValue(links.colour) << links.colourEnd << "\">" << "热搜：";
    Texts::forEachWord(links.words, [&](std::string_view word) {
        out << "<a style=\"" << links.linkStyle;
        if (links.colourOnLinks) out << "color:" << Texts::cssValue(links.colour) << links.colourEnd;
        out << "\" href=\"" << Texts::html(links.shopAddress) << "/search.htm?keyword=" << Texts::queryWord(word)
            << "\" target=\"_blank\">" << Texts::html(word) << "</a>&nbsp;\r\n";
    });
    out << "</div>";
}

}  // namespace

std::vector<std::string> splitTypedHotWords(std::string_view text) {
    std::vector<std::string> words;
    forEachTypedHotWord(text, [&](std::string_view word) { words.emplace_back(word); });
    return words;
}

std::vector<std::string> splitHotWords(std::string_view text) {
    std::vector<std::string> words;
    HotWordScanner(text).forEach([&](std::string_view word) { words.emplace_back(word); });
    return words;
}

// A CR LF in the hot-words text may come apart where a word is cut out of it (a closing quote
// between the CR and the LF), so any line break there has the block normalised as it is
// written; the colour and the address are written whole.
void writeHotWordsBlock(const HotWordLinks& links, std::string& block) {
    const bool withLoneLineBreaks = holdsLineBreak(links.words) || holdsLoneLineBreak(links.colour) ||
                                    holdsLoneLineBreak(links.shopAddress);
    writeLines(block, withLoneLineBreaks, [&](auto& out) {
        if (links.texts == HotWordTexts::Typed) {
            writeLine<TextsEscaped>(out, links);
        } else {
            writeLine<TextsAsGiven>(out, links);
        }
    });
}

}  // namespace pelmora
