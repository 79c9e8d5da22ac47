#include "codegen/placetemplate.h"

#include <algorithm>
#include <stdexcept>

#include "codegen/concat.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct NamedFigure {
    std::string_view name;
    Figure figure;
};

constexpr NamedFigure kFigures[] = {
    {"boxInputWidth", Figure::BoxInputWidth}, {"outerWidth", Figure::OuterWidth},
    {"topShift", Figure::TopShift},           {"rightShift", Figure::RightShift},
    {"controlsWidth", Figure::ControlsWidth},
};

Hole holeNamed(std::string_view inside) {
    HoleKind kind = HoleKind::Text;
    std::string_view name = inside;
    if (name.starts_with("css:")) {
        kind = HoleKind::Css;
        name.remove_prefix(4);
    } else if (name.starts_with("url:")) {
        kind = HoleKind::Url;
        name.remove_prefix(4);
    } else if (name.starts_with("query:")) {
        kind = HoleKind::Query;
        name.remove_prefix(6);
    } else if (name.starts_with("#")) {
        kind = HoleKind::Decimal;
        name.remove_prefix(1);
    } else if (name.starts_with("~")) {
        kind = HoleKind::Typed;
        name.remove_prefix(1);
    }
    Hole hole;
    hole.kind = kind;
    if (name == "WORD") {
        hole.word = true;
    } else if (const SettingField* field = findSettingField(name)) {
        hole.field = field;
    } else {
        const auto* found = std::find_if(std::begin(kFigures), std::end(kFigures),
                                         [name](const NamedFigure& f) { return f.name == name; });
        if (found == std::end(kFigures)) throw std::logic_error(concat("no setting or figure named ", name));
        hole.figure = found->figure;
    }
    return hole;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isPunctuation(char c) {
    return c == ':' || c == ';' || c == ',' || c == '(' || c == ')' || c == '!';
}
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One attempt at reading a text against a template, trying each place a hole may end.
class Matcher {
public:
    Matcher(const PlaceTemplate& place, std::string_view text, const MatchRequest& request, std::size_t& budget)
        : pieces_(place.pieces()), text_(text), request_(request), budget_(budget) {}

    std::optional<MatchResult> run() {
        if (!step(0, request_.spelling == Spelling::Loose ? skipBlanks(0) : 0)) return std::nullopt;
        return MatchResult{std::move(values_), cutAt_};
    }

private:
    bool loose() const { return request_.spelling == Spelling::Loose; }

    bool spend(std::size_t work) {
        if (work >= budget_) {
            budget_ = 0;
            return false;
        }
        budget_ -= work + 1;
        return true;
    }

    std::size_t skipBlanks(std::size_t at) const {
        while (at < text_.size() && isBlank(text_[at])) ++at;
        return at;
    }

    // Past the literal read at `at`, or none.
    std::size_t literalEnd(const std::string& literal, std::size_t at) const {
        if (!loose()) return text_.compare(at, literal.size(), literal) == 0 ? at + literal.size() : kNone;
        for (std::size_t k = 0; k < literal.size(); ++k) {
            const char c = literal[k];
            if (c == ' ') {
                const std::size_t after = skipBlanks(at);
                const bool byPunctuation =
                    (k > 0 && isPunctuation(literal[k - 1])) || (k + 1 < literal.size() && isPunctuation(literal[k + 1]));
                if (after == at && !byPunctuation) return kNone;
                at = after;
            } else if (isPunctuation(c)) {
                at = skipBlanks(at);
                if (at == text_.size() || text_[at] != c) return kNone;
                at = skipBlanks(at + 1);
            } else {
                if (at == text_.size() || lowered(text_[at]) != lowered(c)) return kNone;
                ++at;
            }
        }
        return at;
    }

    // The next place from `from` where the literal can be read.
    std::size_t findLiteral(const std::string& literal, std::size_t from) {
        if (!loose()) {
            const std::size_t at = text_.find(literal, from);
            if (!spend((at == kNone ? text_.size() : at) - std::min(from, text_.size()))) return kNone;
            return at;
        }
        for (std::size_t at = from; at <= text_.size(); ++at) {
            if (!spend(literal.size())) return kNone;
            if (literalEnd(literal, at) != kNone) return at;
        }
        return kNone;
    }

    // Past the end of the text, as the spelling allows it to end.
    bool atEnd(std::size_t at) const {
        if (!loose()) return at == text_.size();
        at = skipBlanks(at);
        if (at < text_.size() && text_[at] == ';') at = skipBlanks(at + 1);
        return at == text_.size();
    }

    bool step(std::size_t index, std::size_t at) {
        if (!spend(0)) return false;
        if (index == pieces_.size()) return atEnd(at);
        const PlaceTemplate::Piece& piece = pieces_[index];
        if (!piece.hole) {
            const std::size_t end = literalEnd(piece.literal, at);
            if (end != kNone) return step(index + 1, end);
            return request_.mayBeCut && at == text_.size() && cut(index, at);
        }
        if (index + 1 == pieces_.size()) {
            std::string_view rest = text_.substr(at);
            if (loose()) {
                rest = trimmed(rest);
                if (rest.ends_with(';')) rest = trimmed(rest.substr(0, rest.size() - 1));
            }
            if (!accept(*piece.hole, rest)) return false;
            return true;
        }
        const std::string& next = pieces_[index + 1].literal;
        for (std::size_t end = findLiteral(next, at); end != kNone; end = findLiteral(next, end + 1)) {
            const std::string_view candidate =
                loose() ? trimmed(text_.substr(at, end - at)) : text_.substr(at, end - at);
            if (accept(*piece.hole, candidate)) {
                if (step(index + 1, end)) return true;
                values_.pop_back();
            }
            if (budget_ == 0) return false;
        }
        return request_.mayBeCut && budget_ > 0 && cut(index, at);
    }

    // The text ended early, in the piece at `index`: a hole there takes the rest.
    bool cut(std::size_t index, std::size_t at) {
        const PlaceTemplate::Piece& piece = pieces_[index];
        if (piece.hole && !accept(*piece.hole, text_.substr(at))) return false;
        cutAt_ = index;
        return true;
    }

    bool accept(const Hole& hole, std::string_view text) {
        std::optional<HoleValue> value = decoded(hole, text);
        if (!value || !isUtf8WithoutNul(value->text)) return false;
        if (hole.field != nullptr && !agrees(*hole.field, value->text)) return false;
        values_.push_back(std::move(*value));
        return true;
    }

    std::optional<HoleValue> decoded(const Hole& hole, std::string_view text) const {
        HoleValue value{.hole = &hole, .text = {}};
        switch (hole.kind) {
        case HoleKind::Text: value.text = text; break;
        case HoleKind::Css:
        case HoleKind::Url: value.text = cssUnescaped(text); break;
        case HoleKind::Query: value.text = percentDecoded(text); break;
        case HoleKind::Typed: {
            const std::optional<std::int32_t> number = tryParseWholeNumber(text);
            if (!number) return std::nullopt;
            value.text = text;
            value.number = *number;
            break;
        }
        case HoleKind::Decimal: {
            const std::optional<std::int32_t> number = tryParseWholeNumber(text);
            if (!number) return std::nullopt;
            value.text = formatWholeNumber(*number);
            if (!loose() && value.text != text) return std::nullopt;
            value.number = *number;
            break;
        }
        }
        return value;
    }

    // A setting already read, here or in another place, is read the same.
    bool agrees(const SettingField& field, const std::string& text) const {
        const std::string* earlier = nullptr;
        for (const HoleValue& value : values_) {
            if (value.hole->field == &field) earlier = &value.text;
        }
        if (earlier == nullptr && request_.bound) earlier = request_.bound(field);
        if (earlier == nullptr) return true;
        // A loose spelling does not show blanks at the ends of a text.
        const std::string_view a = loose() ? trimmed(*earlier) : std::string_view(*earlier);
        const std::string_view b = loose() ? trimmed(text) : std::string_view(text);
        return request_.asLines ? sameLines(a, b) : a == b;
    }

    const std::vector<PlaceTemplate::Piece>& pieces_;
    std::string_view text_;
    const MatchRequest& request_;
    std::size_t& budget_;
    std::vector<HoleValue> values_;
    std::optional<std::size_t> cutAt_;
};

}  // namespace

PlaceTemplate::PlaceTemplate(std::string_view notation) {
    std::size_t at = 0;
    while (at < notation.size()) {
        const std::size_t open = notation.find('{', at);
        const std::size_t close = open == kNone ? kNone : notation.find('}', open);
        if (close == kNone) {
            pieces_.push_back({std::string(notation.substr(at)), std::nullopt});
            break;
        }
        if (open > at) pieces_.push_back({std::string(notation.substr(at, open - at)), std::nullopt});
        if (!pieces_.empty() && pieces_.back().hole) throw std::logic_error("two holes in a row");
        pieces_.push_back({std::string(), holeNamed(notation.substr(open + 1, close - open - 1))});
        at = close + 1;
    }
}

std::size_t matchBudgetFor(std::string_view text) { return 64 * text.size() + 100'000; }

std::optional<MatchResult> matchPlace(const PlaceTemplate& place, std::string_view text, const MatchRequest& request,
                                      std::size_t& budget) {
    return Matcher(place, text, request, budget).run();
}

// "\HH…" (up to six hex digits, and one blank after them) is that character; "\c" is c; a
// backslash before a line break or at the end is dropped.
std::string cssUnescaped(std::string_view css) {
    std::string text;
    text.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css[i] != '\\') {
            text.push_back(css[i]);
            continue;
        }
        std::size_t digits = 0;
        std::uint32_t code = 0;
        while (digits < 6 && i + 1 + digits < css.size() && hexValue(css[i + 1 + digits]) >= 0) {
            code = code * 16 + static_cast<std::uint32_t>(hexValue(css[i + 1 + digits]));
            ++digits;
        }
        if (digits > 0) {
            appendUtf8(text, code);
            i += digits;
            if (css.compare(i + 1, 2, "\r\n") == 0) {
                i += 2;
            } else if (i + 1 < css.size() && isBlank(css[i + 1])) {
                ++i;
            }
        } else if (i + 1 < css.size() && css[i + 1] != '\n' && css[i + 1] != '\r' && css[i + 1] != '\f') {
            text.push_back(css[++i]);
        }
    }
    return text;
}

std::string percentDecoded(std::string_view query) {
    std::string text;
    text.reserve(query.size());
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '%' && query.size() - i > 2 && hexValue(query[i + 1]) >= 0 && hexValue(query[i + 2]) >= 0) {
            text.push_back(static_cast<char>(hexValue(query[i + 1]) * 16 + hexValue(query[i + 2])));
            i += 2;
        } else {
            text.push_back(query[i]);
        }
    }
    return text;
}

std::string htmlUnescaped(std::string_view text) {
    constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto* found = text[i] != '&' ? std::end(kReferences)
                                           : std::find_if(std::begin(kReferences), std::end(kReferences), [&](const auto& r) {
                                                 return text.compare(i, r.first.size(), r.first) == 0;
                                             });
        if (found == std::end(kReferences)) {
            plain.push_back(text[i]);
            continue;
        }
        plain.push_back(found->second);
        i += found->first.size() - 1;
    }
    return plain;
}

std::optional<std::size_t> firstNonUtf8Byte(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t low = 0x80;
        std::uint32_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (text.size() - i < length) return i;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return i;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF) return i;
        }
        i += length;
    }
    return std::nullopt;
}

bool isUtf8WithoutNul(std::string_view text) {
    return text.find('\0') == std::string_view::npos && !firstNonUtf8Byte(text);
}

bool sameLines(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto next = [](std::string_view text, std::size_t& at) -> int {
        if (at == text.size()) return -1;
        const char c = text[at++];
        if (c == '\r') {
            if (at < text.size() && text[at] == '\n') ++at;
            return '\n';
        }
        return static_cast<unsigned char>(c);
    };
    for (;;) {
        const int x = next(a, i);
        const int y = next(b, j);
        if (x != y) return false;
        if (x < 0) return true;
    }
}

}  // namespace pelmora

namespace pelmora {

bool parsesAs(std::string_view text, std::string_view parsed) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < text.size() || j < parsed.size()) {
        if (i == text.size() || j == parsed.size()) return false;
        if (text[i] == '\r') {
            if (parsed[j] != '\n') return false;
            i += text.compare(i, 2, "\r\n") == 0 ? 2U : 1U;
            ++j;
        } else if (text[i] == parsed[j]) {
            ++i;
            ++j;
        } else if (parsed.compare(j, kReplacement.size(), kReplacement) == 0) {
            // One character of the text, however many bytes it takes.
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            j += kReplacement.size();
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace pelmora
