#include "codegen/wholenumber.h"

#include <charconv>

#include "codegen/concat.h"
#include "codegen/quoting.h"

namespace pelmora {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHexBits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Magnitude of a decimal number, allowing one more than INT32_MAX for a negative sign.
std::optional<std::uint32_t> parseDecimalMagnitude(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The prefixes are "$", "x", "X", "0x" and "0X".
std::size_t hexPrefixLength(std::string_view rest) {
    if (rest.empty()) return 0;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') return 1;
    return rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') ? 2 : 0;
}

// The text as typed, cut to an excerpt: a number is short, a pasted text need not be.
std::string invalidNumberMessage(std::string_view text) {
    return concat("'", excerpt(text), "' is not a valid integer value");
}

}  // namespace

InvalidWholeNumber::InvalidWholeNumber(std::string_view text)
    : std::runtime_error(invalidNumberMessage(text)), text_(text), message_(invalidNumberMessage(text)) {}

std::optional<std::int32_t> tryParseWholeNumber(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const std::size_t prefix = hexPrefixLength(rest);
    const std::string_view digits = rest.substr(prefix);
    const auto magnitude = prefix > 0 ? parseHexBits(digits) : parseDecimalMagnitude(digits, negative);
    if (!magnitude) return std::nullopt;
    // Unsigned negation wraps, so "-$80000000" and "-2147483648" both give INT32_MIN.
    return static_cast<std::int32_t>(negative ? 0U - *magnitude : *magnitude);
}

std::int32_t parseWholeNumber(std::string_view text) {
    if (const auto value = tryParseWholeNumber(text)) return *value;
    throw InvalidWholeNumber(text);
}

DecimalText::DecimalText(std::int32_t value) {
    const auto result = std::to_chars(digits_.data(), digits_.data() + digits_.size(), value);
    size_ = static_cast<std::size_t>(result.ptr - digits_.data());
}

std::string formatWholeNumber(std::int32_t value) { return std::string(DecimalText(value)); }

}  // namespace pelmora
