#include "codegen/csscolour.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

namespace {

// CSS Color 4's named colours, in alphabetical order.
constexpr std::array<std::string_view, 148> kColourNames{
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black", "blanchedalmond", "blue",
    "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse", "chocolate", "coral", "cornflowerblue", "cornsilk",
    "crimson", "cyan", "darkblue", "darkcyan", "darkgoldenrod", "darkgray", "darkgreen", "darkgrey", "darkkhaki",
    "darkmagenta", "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen",
    "darkslateblue", "darkslategray", "darkslategrey", "darkturquoise", "darkviolet", "deeppink", "deepskyblue",
    "dimgray", "dimgrey", "dodgerblue", "firebrick", "floralwhite", "forestgreen", "fuchsia", "gainsboro",
    "ghostwhite", "gold", "goldenrod", "gray", "green", "greenyellow", "grey", "honeydew", "hotpink", "indianred",
    "indigo", "ivory", "khaki", "lavender", "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral",
    "lightcyan", "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue", "lightyellow", "lime",
    "limegreen", "linen", "magenta", "maroon", "mediumaquamarine", "mediumblue", "mediumorchid", "mediumpurple",
    "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise", "mediumvioletred", "midnightblue",
    "mintcream", "mistyrose", "moccasin", "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange",
    "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise", "palevioletred", "papayawhip", "peachpuff",
    "peru", "pink", "plum", "powderblue", "purple", "rebeccapurple", "red", "rosybrown", "royalblue", "saddlebrown",
    "salmon", "sandybrown", "seagreen", "seashell", "sienna", "silver", "skyblue", "slateblue", "slategray",
    "slategrey", "snow", "springgreen", "steelblue", "tan", "teal", "thistle", "tomato", "turquoise", "violet",
    "wheat", "white", "whitesmoke", "yellow", "yellowgreen",
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The length of the CSS <number> at the start of the text: a sign, digits with a fraction or a
// fraction alone, and an exponent; 0 when it starts with none.
std::size_t numberLength(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t wholeStart = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    bool digits = at > wholeStart;
    if (at + 1 < text.size() && text[at] == '.' && isDigit(text[at + 1])) {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at;
        digits = true;
    }
    if (!digits) return 0;
    if (at < text.size() && text[at] == 'e') {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && isDigit(text[at])) ++at;
        }
    }
    return at;
}

enum class Kind { Number, Percentage, Angle, None };

// What one argument is, or none when it is no number, percentage, angle or "none".
std::optional<Kind> kindOf(std::string_view argument) {
    if (argument == "none") return Kind::None;
    const std::size_t length = numberLength(argument);
    if (length == 0) return std::nullopt;
    const std::string_view unit = argument.substr(length);
    if (unit.empty()) return Kind::Number;
    if (unit == "%") return Kind::Percentage;
    if (unit == "deg" || unit == "grad" || unit == "rad" || unit == "turn") return Kind::Angle;
    return std::nullopt;
}

// The arguments between the parentheses as tokens: each "," and "/" one of its own, blanks
// between the others.
std::vector<std::string_view> tokensOf(std::string_view inside) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < inside.size()) {
        if (isBlank(inside[at])) {
            ++at;
        } else if (inside[at] == ',' || inside[at] == '/') {
            tokens.push_back(inside.substr(at++, 1));
        } else {
            const std::size_t start = at;
            while (at < inside.size() && !isBlank(inside[at]) && inside[at] != ',' && inside[at] != '/') ++at;
            tokens.push_back(inside.substr(start, at - start));
        }
    }
    return tokens;
}

bool isAlpha(std::optional<Kind> kind) {
    return kind == Kind::Number || kind == Kind::Percentage || kind == Kind::None;
}

// rgb(): three numbers or three percentages with commas, or any of them and "none" with blanks.
// hsl(): a hue (a number or an angle), then with commas two percentages, with blanks two numbers
// or percentages. Both with an optional alpha: after a comma, or after a "/".
bool argumentsFit(bool hsl, const std::vector<std::string_view>& tokens) {
    const bool withCommas = std::find(tokens.begin(), tokens.end(), ",") != tokens.end();
    std::vector<std::optional<Kind>> values;
    std::optional<Kind> alpha;
    bool hasAlpha = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        if (withCommas && i % 2 == 1) {
            if (token != ",") return false;
            continue;
        }
        if (token == "/") {
            if (withCommas || values.size() != 3 || i + 2 != tokens.size()) return false;
            alpha = kindOf(tokens[i + 1]);
            hasAlpha = true;
            break;
        }
        if (token == ",") return false;
        values.push_back(kindOf(token));
    }
    if (withCommas) {
        if (tokens.size() % 2 == 0) return false;  // a comma at the end
        if (values.size() == 4) {
            alpha = values.back();
            hasAlpha = true;
            values.pop_back();
        }
    }
    if (values.size() != 3 || (hasAlpha && !isAlpha(alpha))) return false;
    if (withCommas && (alpha == Kind::None || std::count(values.begin(), values.end(), Kind::None) > 0)) return false;
    const auto hueFits = [&](std::optional<Kind> kind) {
        return kind == Kind::Number || kind == Kind::Angle || (!withCommas && kind == Kind::None);
    };
    const auto partFits = [&](std::optional<Kind> kind) {
        if (withCommas) return hsl ? kind == Kind::Percentage : kind == Kind::Number || kind == Kind::Percentage;
        return kind == Kind::Number || kind == Kind::Percentage || kind == Kind::None;
    };
    if (hsl) return hueFits(values[0]) && partFits(values[1]) && partFits(values[2]);
    if (!partFits(values[0]) || !partFits(values[1]) || !partFits(values[2])) return false;
    // With commas the three are all numbers or all percentages.
    return !withCommas || (values[0] == values[1] && values[1] == values[2]);
}

bool isColourFunction(std::string_view colour) {
    const std::size_t open = colour.find('(');
    if (open == std::string_view::npos || colour.back() != ')') return false;
    const std::string_view name = colour.substr(0, open);
    const bool hsl = name == "hsl" || name == "hsla";
    if (!hsl && name != "rgb" && name != "rgba") return false;
    const std::string_view inside = colour.substr(open + 1, colour.size() - open - 2);
    if (inside.find_first_of("()") != std::string_view::npos) return false;
    return argumentsFit(hsl, tokensOf(inside));
}

bool isHexColour(std::string_view colour) {
    if (colour.empty() || colour.front() != '#') return false;
    const std::string_view digits = colour.substr(1);
    const std::size_t n = digits.size();
    return (n == 3 || n == 4 || n == 6 || n == 8) && std::all_of(digits.begin(), digits.end(), isHexDigit);
}

}  // namespace

bool isCssColour(std::string_view text) {
    const std::string colour = lowered(trimmed(text));
    if (colour == "transparent" || colour == "currentcolor") return true;
    if (std::binary_search(kColourNames.begin(), kColourNames.end(), std::string_view(colour))) return true;
    return isHexColour(colour) || isColourFunction(colour);
}

}  // namespace pelmora
