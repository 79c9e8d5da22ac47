// Whole-number parsing against an independent reference automaton.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codegen/wholenumber.h"
#include "fuzz/check.h"

namespace {

using pelmora::fuzz::require;

// The reference reads one byte at a time through explicit states and keeps the magnitude in
// 64 bits, where the library strips prefixes and checks the range digit by digit.
enum class State { Blanks, Signed, LeadingZero, Decimal, HexPrefix, Hex, Rejected };

struct Reading {
    State state = State::Blanks;
    bool negative = false;
    std::uint64_t magnitude = 0;  // saturates above the 32-bit range
    int hexDigits = 0;            // significant ones, leading zeros not counted
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDecimalDigit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

void addDecimal(Reading& r, char c) {
    r.magnitude = std::min(r.magnitude * 10 + static_cast<std::uint64_t>(c - '0'), kSaturated);
    r.state = State::Decimal;
}

void addHex(Reading& r, int digit) {
    if (r.hexDigits > 0 || digit != 0) ++r.hexDigits;
    if (r.hexDigits <= 8) r.magnitude = r.magnitude * 16 + static_cast<std::uint64_t>(digit);
    r.state = State::Hex;
}

State afterSign(Reading& r, char c) {
    if (c == '0') return State::LeadingZero;
    if (c == '$' || c == 'x' || c == 'X') return State::HexPrefix;
    if (isDecimalDigit(c)) {
        addDecimal(r, c);
        return State::Decimal;
    }
    return State::Rejected;
}

void step(Reading& r, char c) {
    switch (r.state) {
        case State::Blanks:
            if (c == ' ') return;
            if (c == '+' || c == '-') {
                r.negative = c == '-';
                r.state = State::Signed;
                return;
            }
            r.state = afterSign(r, c);
            return;
        case State::Signed:
            r.state = afterSign(r, c);
            return;
        case State::LeadingZero:
            if (c == 'x' || c == 'X') {
                r.state = State::HexPrefix;
            } else if (isDecimalDigit(c)) {
                addDecimal(r, c);
            } else {
                r.state = State::Rejected;
            }
            return;
        case State::Decimal:
            if (isDecimalDigit(c)) addDecimal(r, c); else r.state = State::Rejected;
            return;
        case State::HexPrefix:
        case State::Hex:
            if (const int digit = hexValue(c); digit >= 0) addHex(r, digit); else r.state = State::Rejected;
            return;
        case State::Rejected:
            return;
    }
}

std::int32_t wrapTo32(std::int64_t value) {
    const std::int64_t low = value & 0xFFFFFFFF;
    return static_cast<std::int32_t>(low >= 0x80000000 ? low - 0x100000000 : low);
}

struct Expected {
    std::optional<std::int32_t> value;
    bool decimal = false;
};

Expected referenceParse(std::string_view text) {
    Reading r;
    for (char c : text) step(r, c);
    const std::int64_t sign = r.negative ? -1 : 1;
    switch (r.state) {
        case State::LeadingZero:
            return {0, true};
        case State::Decimal: {
            const std::uint64_t limit = r.negative ? 0x80000000 : 0x7FFFFFFF;
            if (r.magnitude > limit) return {std::nullopt, true};
            return {wrapTo32(sign * static_cast<std::int64_t>(r.magnitude)), true};
        }
        case State::Hex: {
            if (r.hexDigits > 8) return {};
            const std::int64_t bits = wrapTo32(static_cast<std::int64_t>(r.magnitude));
            return {wrapTo32(sign * bits), false};
        }
        default:
            return {};
    }
}

// The digits as they should be written back: no blanks, no "+", no leading zeros, no "-0".
std::string normalisedDecimal(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    const bool negative = text.front() == '-';
    if (text.front() == '+' || negative) text.remove_prefix(1);
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.empty()) return "0";
    return (negative ? "-" : "") + std::string(text);
}

void checkParse(std::string_view text) {
    const Expected expected = referenceParse(text);
    const std::optional<std::int32_t> parsed = pelmora::tryParseWholeNumber(text);
    require(parsed == expected.value, "accepted exactly when the text matches the rule, with its value");
    try {
        require(pelmora::parseWholeNumber(text) == expected.value, "throwing parse agrees");
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(!expected.value, "throws only for invalid text");
        require(error.text() == text, "the error keeps the text as typed");
        require(pelmora::fuzz::hasInvalidNumberMessage(error, text),
                "the error message quotes the whole text");
    }
    if (parsed && expected.decimal) {
        require(pelmora::formatWholeNumber(*parsed) == normalisedDecimal(text),
                "a decimal value formats back to its digits");
    }
}

void checkFormat(std::int32_t value) {
    const std::string text = pelmora::formatWholeNumber(value);
    const std::string_view digits = std::string_view(text).substr(value < 0 ? 1 : 0);
    require(!digits.empty() && (digits == "0" || digits.front() != '0'), "no leading zeros");
    require(digits.find_first_not_of("0123456789") == std::string_view::npos, "only digits after the sign");
    require(pelmora::tryParseWholeNumber(text) == value, "formatted text parses back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    checkParse(pelmora::fuzz::asText(data, size));
    if (size >= sizeof(std::int32_t)) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        checkFormat(value);
    }
    return 0;
}
