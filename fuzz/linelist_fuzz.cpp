// Line-list normalisation: idempotent, whole CR LF lines, nothing but line breaks changed.
#include <string>
#include <string_view>

#include "codegen/linelist.h"
#include "fuzz/check.h"
#include "tests/support/normalizedlines.h"

namespace {

using pelmora::fuzz::require;
using pelmora::testing::normalizeLines;

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string withoutLineBreaks(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (!isLineBreak(c)) kept.push_back(c);
    }
    return kept;
}

// CR LF, lone CR and lone LF each end one line; a text with something after its last break
// has one more line.
std::size_t expectedLineCount(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool secondHalfOfCrLf = text[i] == '\n' && i > 0 && text[i - 1] == '\r';
        if (isLineBreak(text[i]) && !secondHalfOfCrLf) ++breaks;
    }
    const bool openLastLine = !text.empty() && !isLineBreak(text.back());
    return breaks + (openLastLine ? 1 : 0);
}

std::size_t crLfCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) {
        ++count;
    }
    return count;
}

void checkSplit(std::string_view text, std::string_view normalised) {
    std::string joined;
    for (std::string_view line : pelmora::splitLines(text)) {
        require(line.find_first_of("\r\n") == std::string_view::npos, "a line holds no line break");
        joined.append(line).append("\r\n");
    }
    require(joined == normalised, "the normalised text is the split lines, each with CR LF");
}

// Written in pieces of one to four bytes, cut also between the CR and the LF of a line break,
// into a buffer that held other text.
void checkWrittenInPieces(std::string_view text, std::string_view normalised) {
    std::string lines = "earlier\r";
    pelmora::LineListWriter writer(lines);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = 1 + static_cast<unsigned char>(text[at]) % 4;
        writer << text.substr(at, length);
        at += length;
    }
    writer.finish();
    require(lines == normalised, "the text written in pieces gives the same lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = pelmora::fuzz::asText(data, size);
    const std::string normalised = normalizeLines(text);
    require(pelmora::fuzz::isWholeCrLfLines(normalised), "made of whole CR LF lines");
    require(normalizeLines(normalised) == normalised, "normalising twice changes nothing");
    require(withoutLineBreaks(normalised) == withoutLineBreaks(text), "only line breaks change");
    require(crLfCount(normalised) == expectedLineCount(text), "one CR LF per line of the text");
    checkSplit(text, normalised);
    checkWrittenInPieces(text, normalised);
    return 0;
}
