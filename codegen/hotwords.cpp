#include "codegen/hotwords.h"

#include <array>

#include "codegen/concat.h"
#include "codegen/linelist.h"

namespace pelmora {

namespace {

constexpr char kDelimiter = '|';
constexpr char kQuote = '"';

bool isBlank(char c) { return c >= 1 && c <= 32; }

class HotWordScanner {
public:
    explicit HotWordScanner(std::string_view text) : text_(text) {}

    std::vector<std::string> items() {
        std::vector<std::string> result;
        skipBlanks();
        while (!atEnd()) {
            result.push_back(peek() == kQuote ? quotedItem() : plainItem());
            skipBlanks();
            if (!atEnd() && peek() == kDelimiter) {
                if (pos_ + 1 == text_.size()) result.emplace_back();
                ++pos_;
                skipBlanks();
            }
        }
        return result;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    void skipBlanks() {
        while (!atEnd() && isBlank(peek())) ++pos_;
    }

    std::string plainItem() {
        const std::size_t start = pos_;
        while (!atEnd() && peek() != kDelimiter && !isBlank(peek())) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string quotedItem() {
        std::string item;
        ++pos_;
        for (;;) {
            const std::size_t quote = text_.find(kQuote, pos_);
            if (quote == std::string_view::npos) {
                item.append(text_.substr(pos_));
                pos_ = text_.size();
                return item;
            }
            item.append(text_.substr(pos_, quote - pos_));
            pos_ = quote + 1;
            if (atEnd() || peek() != kQuote) return item;
            item.push_back(kQuote);
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

using LinkLinePieces = std::array<std::string_view, 9>;

LinkLinePieces linkLinePieces(const Settings& s, std::string_view item) {
    return {"<a style=\"text-decoration:none;color:", s.edtrecise, "\" href=\"", s.edtdizhi,
            "/search.htm?keyword=", item, "\" target=\"_blank\">", item, "</a>&nbsp;\r\n"};
}

std::size_t linkLinesSize(const Settings& s, const std::vector<std::string>& items) {
    std::size_t size = 0;
    for (const std::string& item : items) {
        for (std::string_view piece : linkLinePieces(s, item)) size += piece.size();
    }
    return size;
}

void appendLinkLine(std::string& out, const Settings& s, std::string_view item) {
    for (std::string_view piece : linkLinePieces(s, item)) out.append(piece);
}

// Ends in its own line break, so that normalising the block can keep its buffer.
constexpr std::string_view kBlockClosing = "</div>\r\n";

}  // namespace

std::vector<std::string> splitHotWords(std::string_view text) { return HotWordScanner(text).items(); }

std::string hotWordsBlock(const Settings& s) {
    if (s.edtreci.empty()) return "<div style=\"font-size:12px;margin-top:5px;\"></div>\r\n";
    const std::vector<std::string> items = splitHotWords(s.edtreci);
    std::string block = concat("<div style=\"font-size:12px;margin-top:5px;color:", s.edtrecise,
                               "\">", "热搜：");
    block.reserve(block.size() + linkLinesSize(s, items) + kBlockClosing.size());
    for (const std::string& item : items) appendLinkLine(block, s, item);
    block.append(kBlockClosing);
    return normalizeLines(std::move(block));
}

std::string wrappedHotWordsBlock(std::string_view hotWordsBlock) {
    return normalizeLines(
        concat("<div style=\"font-size:12px;margin-top:-10px;\">", hotWordsBlock, kBlockClosing));
}

}  // namespace pelmora
