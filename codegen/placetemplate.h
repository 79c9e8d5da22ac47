#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/settings.h"

// The text of one place of the generated code (an attribute's value, a link's text) as a
// template: literal text and holes that settings' texts fill, in the notation of
// docs/modern-layout.md ("The template"), and the reading of a place's text against it.
namespace pelmora {

// How a hole writes what fills it.
enum class HoleKind {
    Text,     // {name}: the setting's text (classic: as given; modern: escaped for HTML)
    Css,      // {css:name}: a CSS value with CSS escapes
    Url,      // {url:name}: inside url('…'), CSS escapes and HTML references
    Query,    // {query:WORD}: a query's value, percent-encoded
    Decimal,  // {#name}: a whole number in plain decimal
    Typed,    // {~name}: a whole number as typed (the classic code), any text that parses
};

// The numbers the code writes that are not one setting's own: the derived numbers and W + B.
enum class Figure { BoxInputWidth, OuterWidth, TopShift, RightShift, ControlsWidth };

struct Hole {
    HoleKind kind = HoleKind::Text;
    const SettingField* field = nullptr;  // the setting it holds
    std::optional<Figure> figure;         // or the figure
    bool word = false;                    // or a hot word ({WORD}, {query:WORD})
};

class PlaceTemplate {
public:
    struct Piece {
        std::string literal;  // empty for a hole
        std::optional<Hole> hole;
    };

    // The notation: "{name}", "{css:name}", "{url:name}", "{query:WORD}", "{WORD}", "{#name}",
    // "{~name}", a name being a setting's or a Figure's ("boxInputWidth"); anything else is
    // literal text. Every hole but the last is followed by literal text.
    explicit PlaceTemplate(std::string_view notation);

    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    std::vector<Piece> pieces_;
};

// What one hole holds in a place's text.
struct HoleValue {
    const Hole* hole;
    std::string text;  // the setting's text (or the figure's decimal digits, the word) it stands for
    std::int32_t number = 0;  // a whole number's value
};

// How a place's text may be spelt.
enum class Spelling {
    Exact,  // as the generation writes it
    // As an editor may write a style attribute again: blanks around ":", ";", ",", "(", ")" and
    // "!", several for one, letters in either case, a ";" at the end; the holes' texts trimmed.
    Loose,
};

struct MatchRequest {
    Spelling spelling = Spelling::Exact;
    // The text a hole's setting must hold when it holds one already; compared as lines (every
    // line break alike) when `asLines`, and without the blanks at its ends in a loose spelling.
    std::function<const std::string*(const SettingField&)> bound;
    bool asLines = false;
    // The text may end inside a hole (an attribute a double quote in a text ended early): that
    // hole takes the rest and the holes after it are left out.
    bool mayBeCut = false;
};

struct MatchResult {
    std::vector<HoleValue> values;  // in the template's order
    std::optional<std::size_t> cutAt;  // the piece the text ended in
};

// Work, in bytes looked at, a match may take before it gives up as too ambiguous.
std::size_t matchBudgetFor(std::string_view text);

// The holes' texts, or none when the text is not the template's, or when `budget` runs out
// (then `budget` is 0). Each text decodes to valid UTF-8 without NUL or the match fails.
std::optional<MatchResult> matchPlace(const PlaceTemplate& place, std::string_view text, const MatchRequest& request,
                                      std::size_t& budget);

// Decoders of the modern layout's escapes (escaping.h), undone as a browser reads them.
std::string cssUnescaped(std::string_view css);
std::string percentDecoded(std::string_view query);
// The four references the modern layout writes (&amp; &quot; &lt; &gt;) undone, any other "&"
// left as it is.
std::string htmlUnescaped(std::string_view text);

bool isUtf8WithoutNul(std::string_view text);
// The first byte that is not part of a UTF-8 character, or none.
std::optional<std::size_t> firstNonUtf8Byte(std::string_view text);

// Whether the texts are the same once every line break (CR LF, CR, LF) is one LF.
bool sameLines(std::string_view a, std::string_view b);

// Whether the HTML parser reads `text` as `parsed`: every line break as LF, and a character it
// takes for a control character or a noncharacter as U+FFFD.
bool parsesAs(std::string_view text, std::string_view parsed);

}  // namespace pelmora
