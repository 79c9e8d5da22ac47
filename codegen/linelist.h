#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// A text's lines: split at CR LF, lone CR and lone LF; a final line break ends the last line
// rather than starting an empty one, and an empty text has no lines.
std::vector<std::string_view> splitLines(std::string_view text);

// Writes a text piece by piece as its lines, each followed by CR LF: the normalised text of all
// the pieces joined, built in one pass. A CR that ends one piece and an LF that starts the next
// are one line break, as they are in the joined text.
class LineListWriter {
public:
    // Starts the text afresh in `out`, keeping the buffer `out` already has.
    explicit LineListWriter(std::string& out) : out_(out) { out_.clear(); }

    LineListWriter& operator<<(std::string_view piece);

    // A string literal of the program: it holds no line break other than whole CR LF pairs and
    // does not start with an LF, so it is copied without a search.
    template <std::size_t N>
    LineListWriter& operator<<(const char (&literal)[N]) {
        if constexpr (N > 1) {
            out_.append(literal, N - 1);
            afterCr_ = false;
        }
        return *this;
    }

    // Ends the last line; the text is complete.
    void finish();

private:
    std::string& out_;
    bool afterCr_ = false;  // the last piece ended in a CR, already written as a line break
};

// Whether the text holds a CR or an LF at all, and one that is not part of a CR LF pair.
bool holdsLineBreak(std::string_view text);
bool holdsLoneLineBreak(std::string_view text);

}  // namespace pelmora
