#include "codegen/linelist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pelmora {

namespace {

constexpr std::string_view kCrLf = "\r\n";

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

template <typename Word>
std::uint64_t load(std::string_view text, std::size_t at) {
    Word word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

// A byte below 14 leaves its top bit set in (word - 14 in each byte) & ~word.
bool noByteUpToCr(std::uint64_t word) {
    constexpr std::uint64_t kEachByte = 0x0101010101010101U;
    constexpr std::uint64_t kTopBits = 0x8080808080808080U;
    return ((word - kEachByte * ('\r' + 1)) & ~word & kTopBits) == 0;
}

// Most texts hold no byte as low as CR, so no line break. Looking at eight bytes at a time, in
// words that may overlap at the end, is quicker on the short field texts than searching for CR
// and then for LF.
bool withoutBytesUpToCr(std::string_view text) {
    const std::size_t size = text.size();
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (!noByteUpToCr(load<std::uint64_t>(text, at))) return false;
        }
        return noByteUpToCr(load<std::uint64_t>(text, size - 8));
    }
    if (size >= 4) return noByteUpToCr(load<std::uint32_t>(text, 0) | load<std::uint32_t>(text, size - 4) << 32);
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= '\r') return false;
    }
    return true;
}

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

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

// Text up to a break that is already CR LF stays in the run being copied; a lone CR or LF ends
// the run and is written as CR LF.
LineListWriter& LineListWriter::operator<<(std::string_view piece) {
    if (piece.empty()) return *this;
    if (afterCr_ && piece.front() == '\n') piece.remove_prefix(1);
    afterCr_ = false;
    LineBreakFinder breaks(piece);
    std::size_t run = 0;
    for (std::size_t at = breaks.next(0); at < piece.size(); at = breaks.next(at)) {
        const bool crLf = piece[at] == '\r' && at + 1 < piece.size() && piece[at + 1] == '\n';
        if (crLf) {
            at += 2;
            continue;
        }
        out_.append(piece.substr(run, at - run)).append(kCrLf);
        afterCr_ = piece[at] == '\r' && at + 1 == piece.size();
        run = ++at;
    }
    out_.append(piece.substr(run));
    return *this;
}

void LineListWriter::finish() {
    if (!out_.empty() && !out_.ends_with(kCrLf)) out_.append(kCrLf);
}

bool holdsLineBreak(std::string_view text) {
    if (withoutBytesUpToCr(text)) return false;
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

bool holdsLoneLineBreak(std::string_view text) {
    if (withoutBytesUpToCr(text)) return false;
    LineBreakFinder breaks(text);
    for (std::size_t at = breaks.next(0); at < text.size(); at = breaks.next(at + 2)) {
        if (text[at] == '\n' || at + 1 == text.size() || text[at + 1] != '\n') return true;
    }
    return false;
}

}  // namespace pelmora
