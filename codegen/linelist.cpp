#include "codegen/linelist.h"

#include <algorithm>

namespace pelmora {

namespace {

// Keeps the next CR and the next LF apart, each found with a memchr-speed search, instead of
// testing every character against both; "none" is the text's size.
class LineBreakFinder {
public:
    explicit LineBreakFinder(std::string_view text)
        : text_(text), nextCr_(find('\r', 0)), nextLf_(find('\n', 0)) {}

    std::size_t next(std::size_t from) {
        if (nextCr_ < from) nextCr_ = find('\r', from);
        if (nextLf_ < from) nextLf_ = find('\n', from);
        return std::min(nextCr_, nextLf_);
    }

private:
    std::size_t find(char c, std::size_t from) const { return std::min(text_.find(c, from), text_.size()); }

    std::string_view text_;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

template <typename OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    LineBreakFinder breaks(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = breaks.next(start);
        onLine(text.substr(start, end - start));
        if (end == text.size()) return;
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
}

bool breaksAreAllCrLf(std::string_view text) {
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
        if (lf == 0 || text[lf - 1] != '\r') return false;
    }
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != '\n') return false;
    }
    return true;
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string normalizeLines(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16 + 2);
    forEachLine(text, [&](std::string_view line) { result.append(line).append("\r\n"); });
    return result;
}

std::string normalizeLines(std::string&& text) {
    if (!breaksAreAllCrLf(text)) return normalizeLines(std::string_view(text));
    if (!text.empty() && !text.ends_with("\r\n")) text.append("\r\n");
    return std::move(text);
}

}  // namespace pelmora
