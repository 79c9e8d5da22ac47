#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora {

// A setting that should hold a whole number but does not; the message quotes an excerpt of the
// text as typed (quoting.h).
class InvalidWholeNumber : public std::runtime_error {
public:
    explicit InvalidWholeNumber(std::string_view text);
    const std::string& text() const { return text_; }
    // The whole message: what() ends at the first NUL byte, which a pasted text may hold.
    const std::string& message() const { return message_; }

private:
    std::string text_;
    std::string message_;
};

// Leading blanks (0x20 only), an optional sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X", and nothing after them. Decimal values must fit 32 bits signed;
// hexadecimal values are read as 32-bit two's complement, at most eight significant digits.
std::optional<std::int32_t> tryParseWholeNumber(std::string_view text);
std::int32_t parseWholeNumber(std::string_view text);  // throws InvalidWholeNumber

// A whole number's decimal text, written without allocating: digits, after a "-" when negative.
class DecimalText {
public:
    explicit DecimalText(std::int32_t value);
    operator std::string_view() const { return {digits_.data(), size_}; }

private:
    std::array<char, 11> digits_;  // as long as "-2147483648"
    std::size_t size_;
};

std::string formatWholeNumber(std::int32_t value);

}  // namespace pelmora
