#include "codegen/hotwords.h"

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

void appendLinkLine(std::string& out, const Settings& s, std::string_view item) {
    for (std::string_view piece : {std::string_view("<a style=\"text-decoration:none;color:"),
                                   std::string_view(s.edtrecise), std::string_view("\" href=\""),
                                   std::string_view(s.edtdizhi),
                                   std::string_view("/search.htm?keyword="), item,
                                   std::string_view("\" target=\"_blank\">"), item,
                                   std::string_view("</a>&nbsp;\r\n")}) {
        out.append(piece);
    }
}

}  // namespace

std::vector<std::string> splitHotWords(std::string_view text) { return HotWordScanner(text).items(); }

std::string hotWordsBlock(const Settings& s) {
    if (s.edtreci.empty()) return "<div style=\"font-size:12px;margin-top:5px;\"></div>\r\n";
    const std::vector<std::string> items = splitHotWords(s.edtreci);
    std::string block = concat("<div style=\"font-size:12px;margin-top:5px;color:", s.edtrecise,
                               "\">", "热搜：");
    block.reserve(block.size() + items.size() * (s.edtrecise.size() + s.edtdizhi.size() + 80) +
                  s.edtreci.size() * 2 + 8);
    for (const std::string& item : items) appendLinkLine(block, s, item);
    block.append("</div>");
    return normalizeLines(block);
}

std::string wrappedHotWordsBlock(std::string_view hotWordsBlock) {
    return normalizeLines(
        concat("<div style=\"font-size:12px;margin-top:-10px;\">", hotWordsBlock, "</div>"));
}

}  // namespace pelmora
