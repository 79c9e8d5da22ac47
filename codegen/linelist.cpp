#include "codegen/linelist.h"

#include <algorithm>

namespace pelmora {

namespace {

template <typename OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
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

std::string normalizeLines(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16 + 2);
    forEachLine(text, [&](std::string_view line) { result.append(line).append("\r\n"); });
    return result;
}

}  // namespace pelmora
