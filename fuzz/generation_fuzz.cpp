// The whole generation, in the preview action's order, from settings decoded from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "codegen/derived.h"
#include "codegen/hotwords.h"
#include "codegen/linelist.h"
#include "codegen/searchbox.h"
#include "codegen/settings.h"
#include "codegen/wholenumber.h"
#include "fuzz/check.h"

namespace {

using pelmora::Settings;
using pelmora::fuzz::require;

// Each setting keeps its default, or takes free bytes, or a whole number (free bytes seldom
// parse, and the generation past the numbers would go unexplored).
std::string decodeText(FuzzedDataProvider& input, const std::string& fallback) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: return fallback;
        case 1: return input.ConsumeRandomLengthString(64);
        case 2: return pelmora::formatWholeNumber(input.ConsumeIntegral<std::int32_t>());
        default: return std::to_string(input.ConsumeIntegral<std::int8_t>());
    }
}

Settings decodeSettings(FuzzedDataProvider& input) {
    Settings settings = pelmora::defaultSettings();
    for (const pelmora::SettingField& field : pelmora::settingFields()) {
        settings.*field.text = decodeText(input, settings.*field.text);
    }
    return settings;
}

// The parsed fields in the order the derived numbers read them.
constexpr std::array kNumberFields{&Settings::edtwenbenkuan, &Settings::edtanniukuan,
                                   &Settings::cbbxiankuan,   &Settings::edtwenbentukuan,
                                   &Settings::edtzidingyigao, &Settings::edtdingbianju,
                                   &Settings::edtyoubianju};

const std::string* firstInvalidNumber(const Settings& s) {
    for (std::string Settings::*field : kNumberFields) {
        if (!pelmora::tryParseWholeNumber(s.*field)) return &(s.*field);
    }
    return nullptr;
}

std::int32_t wrapped(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

// The derived numbers in 64 bits, cut to 32 bits at the end.
pelmora::DerivedNumbers expectedNumbers(const Settings& s) {
    const auto value = [&](std::string Settings::*field) -> std::int64_t {
        return *pelmora::tryParseWholeNumber(s.*field);
    };
    const std::int64_t w = value(&Settings::edtwenbenkuan), b = value(&Settings::edtanniukuan),
                       l = value(&Settings::cbbxiankuan), p = value(&Settings::edtwenbentukuan),
                       h = value(&Settings::edtzidingyigao), t = value(&Settings::edtdingbianju),
                       r = value(&Settings::edtyoubianju);
    return {wrapped(w + b + 4 * l + p), wrapped(h - t + 5), wrapped(r - p - 2 * l), wrapped(w - p),
            wrapped(w - 2 * l)};
}

void requireInvalidNumberError(const pelmora::InvalidWholeNumber& error, const std::string& text) {
    require(error.text() == text, "the error names the first invalid field's text");
    require(pelmora::fuzz::hasInvalidNumberMessage(error, text), "the error message");
}

std::optional<pelmora::DerivedNumbers> numbersOrStop(const Settings& s) {
    const std::string* invalid = firstInvalidNumber(s);
    try {
        const pelmora::DerivedNumbers numbers = pelmora::computeDerivedNumbers(s);
        require(invalid == nullptr, "numbers come only from valid fields");
        require(numbers == expectedNumbers(s), "numbers follow 64-bit arithmetic cut to 32 bits");
        return numbers;
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(invalid != nullptr, "only an invalid field stops the numbers");
        requireInvalidNumberError(error, *invalid);
        return std::nullopt;
    }
}

void checkPreviewPage(const Settings& s, const pelmora::DerivedNumbers& numbers, const std::string& wrappedBlock) {
    try {
        const std::string page = pelmora::normalizeLines(pelmora::previewPage(s, numbers, wrappedBlock));
        require(pelmora::tryParseWholeNumber(s.edtgaodu).has_value(), "the page needs a valid height");
        require(pelmora::fuzz::isWholeCrLfLines(page), "the page is whole CR LF lines");
        require(pelmora::normalizeLines(page) == page, "the page is normalised");
        require(page.starts_with("<style>body { background-image: url(" +
                                 std::string(pelmora::kPreviewBackdropAddress)),
                "the page starts with its backdrop");
        require(page.ends_with("</div></div>\r\n"), "the page closes the banner");
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(!pelmora::tryParseWholeNumber(s.edtgaodu), "only an invalid height stops the page");
        requireInvalidNumberError(error, s.edtgaodu);
    }
}

void checkCombinedCode(const Settings& s, const pelmora::DerivedNumbers& numbers, const std::string& box) {
    const std::string combined = pelmora::combinedCode(s, numbers, box);
    require(combined.ends_with(box + "</div></div>"), "the combined code closes around the search box");
    require(pelmora::combinedCode(s, numbers, "").ends_with("</div></div>"),
            "the combined code before any preview still closes the banner");
}

void generate(Settings s) {
    const std::optional<pelmora::DerivedNumbers> numbers = numbersOrStop(s);
    if (!numbers) return;
    s.edtdizhi = pelmora::rewriteShopAddress(s.edtdizhi);
    const std::string block = pelmora::hotWordsBlock(s);
    const std::string wrappedBlock = pelmora::wrappedHotWordsBlock(block);
    require(pelmora::fuzz::isWholeCrLfLines(block), "the hot-words block is whole CR LF lines");
    const std::string box = pelmora::searchBoxCode(s, *numbers, block);
    require(box.starts_with("<form style=\"height:" + s.edtgaodu + "px;\" action=\"" + s.edtdizhi),
            "the search box code starts with its form");
    require(box.ends_with("</form>" + block), "the search box code ends with the hot-words block");
    checkPreviewPage(s, *numbers, wrappedBlock);
    checkCombinedCode(s, *numbers, box);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    generate(decodeSettings(input));
    return 0;
}
