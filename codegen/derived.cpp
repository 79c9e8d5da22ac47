#include "codegen/derived.h"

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
    return DerivedNumbers{
        .outerWidth = (w + b + 4 * l + p).value(),
        .topShift = (h - t + five).value(),
        .rightShift = (r - p - 2 * l).value(),
        .boxInputWidth = (w - p).value(),
        .previewInputWidth = (w - 2 * l).value(),
    };
}

std::string rewriteShopAddress(std::string_view address) {
    constexpr std::string_view from = "https";
    std::string result;
    result.reserve(address.size());
    for (std::size_t pos = 0;;) {
        const std::size_t hit = address.find(from, pos);
        if (hit == std::string_view::npos) {
            result.append(address.substr(pos));
            return result;
        }
        result.append(address.substr(pos, hit - pos)).append("http");
        pos = hit + from.size();
    }
}

}  // namespace pelmora
