#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/settings.h"

// Reading generated code back into settings: the search box code, the combined code, or a
// saved shop page that holds one of them, parsed as a browser parses it (gumbo), each setting
// taken from its places in the code as the generation writes them (generation.cpp).
namespace pelmora {

// What the code read holds: the search box code alone (the banner's settings stay as given),
// or the banner around it.
enum class CodeKind { SearchBox, Combined };

// A setting the read could not give back exactly, with the reason; or, with no field, a remark
// on the text as a whole. The texts are made like layoutWarnings' (warnings.h): the Chinese one
// names the setting by its caption in the window, the English one starts with its name.
struct ReadWarning {
    std::string_view field;  // the setting's name; empty for the text as a whole
    std::string chinese;
    std::string english;

    bool operator==(const ReadWarning&) const = default;
};

struct ReadCode {
    // The settings given, with every setting the code holds as the code holds it, the layout
    // (chkxiandai) among them. Where a setting's typed text cannot be known (the classic
    // layout's W, T and R, which only its sums show; an address the classic layout rewrote;
    // hot words split from the field), it is the text that generates the same code.
    Settings settings;
    Layout layout = Layout::Classic;
    CodeKind kind = CodeKind::SearchBox;
    // Whether generating from `settings` gives the code's bytes again: the search box code, and
    // the combined code when the code is one. False for a code an editor wrote again (other
    // quotes, blanks, line breaks), whose settings are read all the same.
    bool sameBytes = false;
    // In the order of kSettingFields after the remarks on the text as a whole. A setting named
    // here holds what the code shows of it when the reason says so (the text a browser reads up
    // to a double quote, say), and otherwise keeps the text it had in the settings given.
    std::vector<ReadWarning> warnings;
};

// A text that is not read: not one a code is read from, or holding no search box of this
// program. Nothing is read from it.
class CodeReadError : public std::runtime_error {
public:
    enum class Reason { TooLong, NotText, NotUtf8, TooDeep, TooManyAttributes, NoSearchBox };

    // `english` says what is wrong without a subject ("holds no search box …"), for a message
    // that names the text first; `chinese` is a whole sentence about "代码".
    CodeReadError(Reason reason, std::string english, std::string chinese);

    Reason reason() const { return reason_; }
    const std::string& english() const { return english_; }
    const std::string& chinese() const { return chinese_; }

private:
    Reason reason_;
    std::string english_;
    std::string chinese_;
};

// The bounds within which the HTML parser takes bounded time and memory (about 5 s and 500 MB
// at worst on this machine, measured in bench/codegen_bench.cpp): a shop page is a few hundred
// KB, nests a few dozen elements deep and holds a few dozen attributes in a tag at most.
inline constexpr std::size_t kMostCodeBytes = 8 << 20;
inline constexpr std::size_t kMostCodeNesting = 512;
inline constexpr std::size_t kMostTagAttributes = 256;

// Reads the first search box in `html` (a second one gives a remark), starting from `given`.
// Throws CodeReadError for a text longer than kMostCodeBytes, holding a NUL byte, not UTF-8,
// nesting deeper than kMostCodeNesting or with a tag of more than kMostTagAttributes
// attributes, or holding no search box.
ReadCode readCode(std::string_view html, const Settings& given);

}  // namespace pelmora
