// The whole generation from settings decoded from the input, in either layout: a preview, its
// page and the combined code, twice in a row into the same kept buffers.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "codegen/generation.h"
#include "codegen/linelist.h"
#include "codegen/settings.h"
#include "codegen/wholenumber.h"
#include "fuzz/check.h"
#include "tests/support/normalizedlines.h"

namespace {

using pelmora::Settings;
using pelmora::fuzz::require;
using pelmora::testing::normalizeLines;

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

// A setting of a few choices (the layout) takes one of them: any other text is refused before
// the generation sees it.
Settings decodeSettings(FuzzedDataProvider& input) {
    Settings settings = pelmora::defaultSettings();
    for (const pelmora::SettingField& field : pelmora::settingFields()) {
        if (field.kind == pelmora::SettingKind::Choice) {
            settings.*field.text = field.choices[input.ConsumeIntegralInRange<std::size_t>(0, field.choices.size() - 1)];
        } else {
            settings.*field.text = decodeText(input, settings.*field.text);
        }
    }
    return settings;
}

bool isModern(const Settings& s) { return s.chkxiandai == "1"; }

// The parsed fields in the order the derived numbers read them.
constexpr std::array kNumberFields{&Settings::edtwenbenkuan, &Settings::edtanniukuan,
                                   &Settings::cbbxiankuan,   &Settings::edtwenbentukuan,
                                   &Settings::edtzidingyigao, &Settings::edtdingbianju,
                                   &Settings::edtyoubianju};

bool isWholeNumber(const std::string& text) { return pelmora::tryParseWholeNumber(text).has_value(); }

// The first field a preview finds invalid: the modern search box also reads the height.
const std::string* firstInvalidNumber(const Settings& s) {
    for (std::string Settings::*field : kNumberFields) {
        if (!isWholeNumber(s.*field)) return &(s.*field);
    }
    if (isModern(s) && !isWholeNumber(s.edtgaodu)) return &s.edtgaodu;
    return nullptr;
}

std::string asParsed(const std::string& text) { return pelmora::formatWholeNumber(*pelmora::tryParseWholeNumber(text)); }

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

std::string withHttpsAsHttp(std::string address) {
    for (std::size_t at = address.find("https"); at != std::string::npos; at = address.find("https", at + 4)) {
        address.erase(at + 4, 1);
    }
    return address;
}

std::string lowered(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// The modern layout's address: https whatever scheme was typed.
std::string withHttps(const std::string& address) {
    const std::string start = lowered(address.substr(0, 8));
    if (start.starts_with("https://")) return address;
    if (start.starts_with("http://")) return "https" + address.substr(4);
    if (address.starts_with("//")) return "https:" + address;
    return "https://" + address;
}

// Generated into a preview that held the texts of other settings: the kept buffers must end up
// holding exactly what a fresh preview would.
std::optional<pelmora::Preview> previewOrStop(const Settings& s, pelmora::Preview& kept) {
    const std::string* invalid = firstInvalidNumber(s);
    const pelmora::Preview before = kept;
    try {
        pelmora::generatePreview(s, kept);
        require(invalid == nullptr, "numbers come only from valid fields");
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(invalid != nullptr, "only an invalid field stops the preview");
        requireInvalidNumberError(error, *invalid);
        require(kept.settings == before.settings && kept.searchBoxCode == before.searchBoxCode &&
                    kept.hotWordsBlock == before.hotWordsBlock && kept.wrappedHotWordsBlock == before.wrappedHotWordsBlock,
                "a stopped preview leaves the kept texts as they were");
        return std::nullopt;
    }
    const pelmora::Preview fresh = pelmora::generatePreview(s);
    require(kept.settings == fresh.settings && kept.numbers == fresh.numbers &&
                kept.hotWordsBlock == fresh.hotWordsBlock && kept.wrappedHotWordsBlock == fresh.wrappedHotWordsBlock &&
                kept.searchBoxCode == fresh.searchBoxCode,
            "a preview into kept buffers gives the fresh texts");
    return fresh;
}

void checkPreview(const Settings& typed, const pelmora::Preview& p) {
    require(p.numbers == expectedNumbers(typed), "numbers follow 64-bit arithmetic cut to 32 bits");
    Settings rewritten = typed;
    rewritten.edtdizhi = isModern(typed) ? withHttps(typed.edtdizhi) : withHttpsAsHttp(typed.edtdizhi);
    require(p.settings == rewritten, "the preview's settings are the typed ones with the address rewritten");
    require(pelmora::fuzz::isWholeCrLfLines(p.hotWordsBlock), "the hot-words block is whole CR LF lines");
    const Settings& s = p.settings;
    if (isModern(s)) {
        require(p.wrappedHotWordsBlock.empty(), "the modern layout wraps no hot-words block");
        require(p.hotWordsBlock.starts_with("<div style=\"all:initial!important;display:block!important;"),
                "the modern hot-words line starts from the initial values and sets its own box");
        require(p.searchBoxCode.starts_with("<form style=\"all:initial!important;display:flex!important;"),
                "the modern search box code starts with its form");
        require(p.searchBoxCode.find("display:flex!important;height:" + asParsed(s.edtgaodu) + "px!important;") !=
                    std::string::npos,
                "the modern form takes the parsed height");
    } else {
        require(p.wrappedHotWordsBlock ==
                    "<div style=\"font-size:12px;margin-top:-10px;\">" + p.hotWordsBlock + "</div>\r\n",
                "the wrapped block is the block in its wrapper");
        require(p.searchBoxCode.starts_with("<form style=\"height:" + s.edtgaodu + "px;\" action=\"" + s.edtdizhi),
                "the search box code starts with its form");
    }
    require(p.searchBoxCode.ends_with("</form>" + p.hotWordsBlock), "the search box code ends with the hot-words block");
}

// The one field only the page reads as a number: the height of the classic preview's button,
// the width of the modern banner.
const std::string& numberOnlyThePageReads(const Settings& s) { return isModern(s) ? s.edtzidingyikuan : s.edtgaodu; }

void checkPreviewPage(const pelmora::Preview& p, std::string& keptPage) {
    const std::string before = keptPage;
    const std::string& pageNumber = numberOnlyThePageReads(p.settings);
    try {
        pelmora::writePreviewPage(p, keptPage);
        require(isWholeNumber(pageNumber), "the page needs its number valid");
        require(keptPage == pelmora::previewPage(p), "a page into a kept buffer is the fresh page");
        require(pelmora::fuzz::isWholeCrLfLines(keptPage), "the page is whole CR LF lines");
        require(normalizeLines(keptPage) == keptPage, "the page is normalised");
        const std::string backdrop = "<style>body { background-image: url(" + std::string(pelmora::kPreviewBackdropAddress);
        if (isModern(p.settings)) {
            require(keptPage.starts_with("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">" + backdrop),
                    "the modern page is a standards-mode page in UTF-8 on the backdrop");
            const std::string combined = normalizeLines(pelmora::combinedCode(p.settings, p.searchBoxCode));
            require(keptPage.ends_with("</head><body>" + combined.substr(0, combined.size() - 2) + "</body></html>\r\n"),
                    "the modern page holds the combined code of the preview, its lines as CR LF");
        } else {
            require(keptPage.starts_with(backdrop), "the page starts with its backdrop");
            require(keptPage.ends_with("</div></div>\r\n"), "the page closes the banner");
        }
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(!isWholeNumber(pageNumber), "only the page's own number stops the page");
        requireInvalidNumberError(error, pageNumber);
        require(keptPage == before, "a stopped page leaves the kept page as it was");
    }
}

// Past the preview's numbers, the modern banner reads its width and the height.
void checkCombinedCode(const Settings& typed, const std::string& box) {
    const std::string* invalid = nullptr;
    if (isModern(typed)) {
        for (const std::string* text : {&typed.edtzidingyikuan, &typed.edtgaodu}) {
            if (invalid == nullptr && !isWholeNumber(*text)) invalid = text;
        }
    }
    try {
        const std::string combined = pelmora::combinedCode(typed, box);
        require(invalid == nullptr, "the combined code needs its numbers valid");
        require(combined.ends_with(box + "</div></div>"), "the combined code closes around the search box");
        require(pelmora::combinedCode(typed, "").ends_with("</div></div>"),
                "the combined code before any preview still closes the banner");
        if (isModern(typed)) {
            require(combined.starts_with("<div style=\"all:initial!important;display:block!important;"
                                         "position:relative!important;width:" +
                                         asParsed(typed.edtzidingyikuan) + "px!important;height:" +
                                         asParsed(typed.edtzidingyigao) +
                                         "px!important;flex:none!important;overflow:hidden!important\">" +
                                         typed.mmozidingyi),
                    "the modern banner holds the custom code, its size parsed");
        }
    } catch (const pelmora::InvalidWholeNumber& error) {
        require(invalid != nullptr, "only an invalid banner width or height stops the modern combined code");
        requireInvalidNumberError(error, *invalid);
    }
}

void generate(const Settings& first, const Settings& second) {
    pelmora::Preview kept;
    std::string keptPage;
    for (const Settings* typed : {&first, &second}) {
        const std::optional<pelmora::Preview> preview = previewOrStop(*typed, kept);
        if (!preview) continue;
        checkPreview(*typed, *preview);
        checkPreviewPage(*preview, keptPage);
        checkCombinedCode(*typed, preview->searchBoxCode);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Settings first = decodeSettings(input);
    const Settings second = decodeSettings(input);
    generate(first, second);
    return 0;
}
