/*
 * Works out the positioning block's numbers and rewrites the shop address by layout. The derived
 * numbers are sums and differences of seven parsed settings, done in a type that keeps the bits
 * unsigned so that overflow wraps rather than being undefined. The classic rule drops the "s" of
 * each "https" in place. The modern rule gives the address an https scheme.
 */
#include "codegen/derived.h"

#include <cstring>
#include <string_view>

#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

// 32-bit two's-complement arithmetic without signed overflow.
class Wrapping {
public:
    explicit Wrapping(std::int32_t value) : bits_(static_cast<std::uint32_t>(value)) {}
    friend Wrapping operator+(Wrapping a, Wrapping b) { return Wrapping(a.bits_ + b.bits_, 0); }
    friend Wrapping operator-(Wrapping a, Wrapping b) { return Wrapping(a.bits_ - b.bits_, 0); }
    friend Wrapping operator*(std::uint32_t factor, Wrapping a) { return Wrapping(factor * a.bits_, 0); }
    std::int32_t value() const { return static_cast<std::int32_t>(bits_); }

private:
    // The unused int tells this raw-bits constructor apart from the public one, so the operators
    // store their unsigned result as it is.
    Wrapping(std::uint32_t bits, int) : bits_(bits) {}
    std::uint32_t bits_;
};

Wrapping parsed(const std::string& text) { return Wrapping(parseWholeNumber(text)); }

}  // namespace

DerivedNumbers computeDerivedNumbers(const Settings& s) {
    const Wrapping w = parsed(s.edtwenbenkuan);
    const Wrapping b = parsed(s.edtanniukuan);
    const Wrapping l = parsed(s.cbbxiankuan);
    const Wrapping p = parsed(s.edtwenbentukuan);
    const Wrapping h = parsed(s.edtzidingyigao);
    const Wrapping t = parsed(s.edtdingbianju);
    const Wrapping r = parsed(s.edtyoubianju);
    const Wrapping five(5);
    // With W=200, B=60, L=1, P=20, R=10: outerWidth = 200+60+4+20 = 284, rightShift = 10-20-2 =
    // -12, boxInputWidth = 180.
    return DerivedNumbers{
        .outerWidth = (w + b + 4 * l + p).value(),
        .topShift = (h - t + five).value(),
        .rightShift = (r - p - 2 * l).value(),
        .boxInputWidth = (w - p).value(),
        .previewInputWidth = (w - 2 * l).value(),
    };
}

// Moves the text forward within its own buffer, leaving out the "s" of each "https".
void rewriteShopAddress(std::string& address) {
    constexpr std::string_view from = "https";
    char* const text = address.data();
    std::size_t written = 0;
    std::size_t read = 0;
    // Each search resumes past the dropped "s". Written never passes read, so memmove can shift
    // the text forward over itself.
    for (std::size_t hit = address.find(from); hit != std::string::npos; hit = address.find(from, read)) {
        // For "xhttpsy": hit=1, read=0, kept = 1+5-1-0 = 5, which copies "xhttp"; read becomes 6
        // and the rest "y" gives "xhttpy".
        const std::size_t kept = hit + from.size() - 1 - read;  // up to the end of its "http"
        std::memmove(text + written, text + read, kept);
        written += kept;
        read = hit + from.size();
    }
    // No "https" found: the address stays untouched.
    if (read == 0) return;
    const std::size_t rest = address.size() - read;
    std::memmove(text + written, text + read, rest);
    address.resize(written + rest);
}

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[i]) return false;
    }
    return true;
}

}  // namespace

void secureShopAddress(std::string& address) {
    if (startsWithIgnoringCase(address, "https://")) return;
    if (startsWithIgnoringCase(address, "http://")) {
        address.replace(0, 4, "https");
    } else if (address.starts_with("//")) {
        address.insert(0, "https:");
    } else {
        address.insert(0, "https://");
    }
}

void applyShopAddressRule(Settings& settings) {
    if (layoutOf(settings) == Layout::Modern) {
        secureShopAddress(settings.edtdizhi);
    } else {
        rewriteShopAddress(settings.edtdizhi);
    }
}

}  // namespace pelmora
