/*
 * Checks readCode, which turns a generated search box code, or the combined banner-and-box code,
 * back into Settings, whether the code stands alone or sits inside a larger page. Codes are
 * written through codesOf, which uses the generator. The RoundTrip tests draw seeded random
 * settings for each layout, read both codes back, write them again and require the same bytes and
 * an exact list of warnings. Table tests then cover four cases: a classic code copied out by hand,
 * the same code as a browser or editor spells it (same settings, sameBytes false), texts the
 * classic layout writes raw, and inputs refused with a CodeReadError reason and English and
 * Chinese messages. The Settings passed to readCode supply every field the code does not hold.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/codereader.h"
#include "codegen/generation.h"
#include "codegen/settings.h"
#include "codegen/settingsfile.h"
#include "codegen/wholenumber.h"
#include "tests/support/tablerows.h"

// Generated code read back into settings: the settings read generate the code again byte for
// byte, the code written again by an editor reads the same, and what cannot be read is named.
namespace pelmora {

// Settings in failure reports as a settings file.
void PrintTo(const Settings& settings, std::ostream* os) { *os << formatSettingsFile(settings); }
// gtest finds these PrintTo overloads through argument-dependent lookup because they sit in the
// namespace of Settings and ReadWarning. A failing comparison then prints a settings file, or both
// texts of a warning, in place of raw bytes.
void PrintTo(const ReadWarning& warning, std::ostream* os) { *os << "\n" << warning.english << "\n" << warning.chinese; }

namespace testing {
namespace {

// Both codes are generated from one Settings value: the search box alone, and the box placed over
// the banner.
struct Codes {
    std::string box;
    std::string combined;
};

// combinedCode is given preview.settings and not s, so the two codes rest on the same settings
// that the preview returned.
Codes codesOf(const Settings& s) {
    const Preview preview = generatePreview(s);
    return {preview.searchBoxCode, combinedCode(preview.settings, preview.searchBoxCode)};
}

// The bytes alike, or where they first differ, with a few bytes around it.
::testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
    // The scan stops at the first differing byte within the shorter length. If one text is a
    // prefix of the other, the difference is reported at the shorter length. The shown window
    // starts 40 bytes before the difference and is up to 80 bytes long; a difference at byte 100
    // shows bytes 60 to 139 of each text, and substr clamps the window at each text's end.
    const std::size_t common = std::min(actual.size(), expected.size());
    std::size_t at = 0;
    while (at < common && actual[at] == expected[at]) ++at;
    // Equal only when no differing byte was found and the lengths also match.
    if (at == common && actual.size() == expected.size()) return ::testing::AssertionSuccess();
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure() << "the texts differ at byte " << at << " of " << actual.size() << " and "
                                         << expected.size() << ":\n  " << ::testing::PrintToString(std::string(actual.substr(from, 80)))
                                         << "\n  " << ::testing::PrintToString(std::string(expected.substr(from, 80)));
}

// chkxiandai "1" selects the modern layout and "0" the classic one. The other fields come from the
// Settings passed in, or from the defaults when none are passed.
Settings inLayout(Layout layout, Settings s = defaultSettings()) {
    s.chkxiandai = layout == Layout::Modern ? "1" : "0";
    return s;
}

// ---------------------------------------------------------------------------------------------
// Settings drawn at random, every field of the settings table by its kind.

// Texts the modern layout escapes wherever they stand: quotes, markup, references, CSS
// delimiters and escapes, percent signs, bars, line breaks, control characters, non-ASCII.
const std::vector<std::string> kHostilePieces = {
    "a", "Z", "0", "7", " ", "  ", "\t", "\r", "\n", "\r\n", "\"", "'", "<", ">", "&", "&amp;", "&lt;", "&#34;",
    ";", "!", "(", ")", "{", "}", "\\", "\\3B ", "*", "/*", "%", "%41", "#", "+", "|", "=", ":", ",", "-->",
    "<!--", "</div>", "</form>", "<b>", "<script>", "url(", "')", "!important", "px", "连衣裙", "é", "\xC2\xA0",
    "\x01", "\x7F"};

// Texts the classic layout writes as given and that a browser reads as written: no double quote
// (which ends an attribute) and no markup.
const std::vector<std::string> kPlainPieces = {
    "a", "Z", "0", "7", " ", "  ", "\t", "\r\n", "\n", "'", "&", "&amp;", "&#34;", ";", "!", "(", ")", "{", "}",
    "\\", "*", "%", "#", "+", "|", "=", ":", ",", "-", ".", "/", "px", "url(", ") ", "连衣裙", "é", "\xC2\xA0"};

// Banner codes that leave the search box in the page: a picture, links, closed and unclosed
// elements a banner may hold.
const std::vector<std::string> kBannerPieces = {
    "<img src=\"https://img.alicdn.com/a.jpg\" alt=\"x\" />", "\r\n", "<a href=\"https://x.taobao.com/\">",
    "</a>", "<p>", "<b>", "</b>", "<span style=\"color:red\">sale</span>", "<div>inner</div>", "<table><tr><td>x</td></tr></table>",
    "<!-- note -->", "连衣裙", " ", "<br>", "<ul><li>one<li>two</ul>"};

// Each draw takes numbers from one engine seeded once, in a fixed order. A seed therefore gives
// the same Settings again, as long as settingFields, the piece lists and the order of the calls
// below stay the same.
class SettingsDraw {
public:
    // The seed alone fixes the engine's state; nothing else is mixed in.
    explicit SettingsDraw(std::uint64_t seed) : random_(seed) {}

    // The draw starts from the layout's defaults. Each field is then filled by its kind: plain
    // texts and colours get 0 to 6 pieces, multi-line texts get 0 to 5 banner pieces, and whole
    // numbers get a number as a user may type it. A few fields are drawn again afterwards.
    Settings draw(Layout layout) {
        Settings s = inLayout(layout);
        // The classic layout gets only pieces it writes as given. The modern one gets the hostile
        // pieces, since it escapes them.
        const std::vector<std::string>& pieces = layout == Layout::Modern ? kHostilePieces : kPlainPieces;
        // field.text is a pointer to a std::string member of Settings, so the reference below
        // writes straight into s.
        for (const SettingField& field : settingFields()) {
            std::string& text = s.*field.text;
            switch (field.kind) {
            case SettingKind::Text:
            case SettingKind::Colour: text = joined(pieces, 0, 6); break;
            case SettingKind::MultiLineText: text = joined(kBannerPieces, 0, 5); break;
            case SettingKind::WholeNumber: text = typedNumber(); break;
            // Choice fields keep their defaults, so the chkxiandai set by inLayout is not
            // overwritten.
            case SettingKind::Choice: break;
            }
        }
        // The modern code reads the banner width as a number; the classic one writes it and the
        // height as typed, whatever they hold.
        s.edtzidingyikuan = layout == Layout::Modern || coin() ? typedNumber() : joined(pieces, 1, 4);
        // Only in the classic layout, and on half the draws, the height becomes free text, because
        // the classic code writes it as typed.
        if (layout == Layout::Classic && coin()) s.edtgaodu = joined(pieces, 0, 4);
        // Half the draws give three hot-word groups split by "|". Any group can be empty, since
        // joined may pick 0 pieces. Otherwise the hot words keep what the loop drew.
        if (coin()) s.edtreci = joined(pieces, 0, 3) + "|" + joined(pieces, 0, 3) + "|" + joined(pieces, 0, 3);
        return s;
    }

private:
    // A fair 0 or 1 from the shared engine; each call uses up engine output, so it shifts every
    // later draw.
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(random_) == 1; }

    // The count is uniform over least to most inclusive, and pieces may repeat. A count of 0 gives
    // an empty text. The list must not be empty, because size() - 1 would wrap.
    std::string joined(const std::vector<std::string>& pieces, int least, int most) {
        const int count = std::uniform_int_distribution<int>(least, most)(random_);
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random_)];
        }
        return text;
    }

    // A whole number as a user may type it: blanks, a sign, decimal or hexadecimal digits.
    std::string typedNumber() {
        // A coin picks each bound on its own, so the range is one of [-300, 300], [min, 300],
        // [-300, max] or [min, max]. Small values are therefore common, while the full 32-bit
        // range still occurs.
        const auto value = std::uniform_int_distribution<std::int32_t>(
            coin() ? -300 : std::numeric_limits<std::int32_t>::min(),
            coin() ? 300 : std::numeric_limits<std::int32_t>::max())(random_);
        // Twenty-two characters: the ten digits, then a to f in lower and upper case, indexed 0 to
        // 21.
        static const char* const kHex = "0123456789abcdefABCDEF";
        // Five forms, each equally likely: plain decimal; decimal after two blanks; decimal with
        // "+" in front when not negative; "$" and three hex digits; or "0x" and one digit. The
        // last two forms ignore value.
        switch (std::uniform_int_distribution<int>(0, 4)(random_)) {
        case 0: return formatWholeNumber(value);
        case 1: return "  " + formatWholeNumber(value);
        case 2: return value >= 0 ? "+" + formatWholeNumber(value) : formatWholeNumber(value);
        case 3: {
            std::string hex = "$";
            for (int i = 0; i < 3; ++i) hex += kHex[std::uniform_int_distribution<int>(0, 21)(random_)];
            return hex;
        }
        // Indices 1 to 9 of kHex are the digits 1 to 9, so this form never gives 0x0 or a letter.
        default: return "0x" + std::string(1, kHex[std::uniform_int_distribution<int>(1, 9)(random_)]);
        }
    }

    // The standard fixes the sequence of mt19937_64, but uniform_int_distribution may map it
    // differently in each standard library. A seed is therefore reproduced with the same library.
    std::mt19937_64 random_;
};

// The seed of the first draw; PELMORA_READER_SEED gives another.
std::uint64_t firstSeed() {
    // The variable is read as decimal by strtoull; text with no leading digits gives seed 0. When
    // the variable is unset, the built-in constant is used.
    const char* seed = std::getenv("PELMORA_READER_SEED");
    return seed != nullptr ? std::strtoull(seed, nullptr, 10) : 20261217;
}

// Each layout runs this many consecutive seeds, from the first seed to the first seed plus 299.
constexpr int kDraws = 300;

// Only the English texts are compared here, so the RoundTrip tests do not check the Chinese texts.
std::vector<std::string> warningTexts(const ReadCode& read) {
    std::vector<std::string> texts;
    for (const ReadWarning& warning : read.warnings) texts.push_back(warning.english);
    return texts;
}

// The five fields only the combined code holds. The remarks are compared as a vector, so their
// order matters: expectedRemarks emits them in settingFields order, not in the order of this list.
const std::vector<std::string> kNoBanner = {
    "mmozidingyi: the search box code alone holds no banner: kept as it was",
    "edtzidingyikuan: the search box code alone holds no banner: kept as it was",
    "edtzidingyigao: the search box code alone holds no banner: kept as it was",
    "edtyoubianju: the search box code alone holds no banner: kept as it was",
    "edtdingbianju: the search box code alone holds no banner: kept as it was"};

// An empty hot-words field leaves the line without a colour.
std::vector<std::string> expectedRemarks(const Settings& s, CodeKind kind) {
    // Walks settingFields in order, so the expected remarks follow field order. The hot-words
    // colour remark applies to both kinds of code whenever edtreci is empty. The five banner
    // remarks are added only for the search box code. For example, a search box code with empty
    // hot words expects the edtrecise remark plus the five banner remarks, each placed at its own
    // field's position.
    std::vector<std::string> remarks;
    const bool noColour = s.edtreci.empty();
    for (const SettingField& field : settingFields()) {
        if (field.name == "edtrecise" && noColour) {
            remarks.push_back("edtrecise: the hot-words line is empty and holds no colour: kept as it was");
        }
        if (kind == CodeKind::SearchBox) {
            for (const std::string& remark : kNoBanner) {
                if (remark.starts_with(std::string(field.name) + ":")) remarks.push_back(remark);
            }
        }
    }
    return remarks;
}

class RoundTrip : public ::testing::TestWithParam<Layout> {};

TEST_P(RoundTrip, TheSettingsReadGenerateTheCodeAgainByteForByte) {
    // Seeds run consecutively from the first one. The trace gives the variable setting that makes
    // a failing seed the first of a rerun.
    const std::uint64_t first = firstSeed();
    for (int i = 0; i < kDraws; ++i) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (PELMORA_READER_SEED=" + std::to_string(seed) + ")");
        // A new SettingsDraw for each seed, so each draw depends on its own seed only, not on
        // earlier draws.
        const Settings drawn = SettingsDraw(seed).draw(GetParam());
        SCOPED_TRACE("drawn settings:\n" + formatSettingsFile(drawn));
        const Codes codes = codesOf(drawn);
        // Defaults stand in for the user's current settings, which supply any field the code does
        // not hold.
        const Settings given = defaultSettings();

        const ReadCode box = readCode(codes.box, given);
        EXPECT_EQ(box.layout, GetParam());
        EXPECT_EQ(box.kind, CodeKind::SearchBox);
        EXPECT_TRUE(box.sameBytes);
        EXPECT_EQ(warningTexts(box), expectedRemarks(drawn, CodeKind::SearchBox));
        // Besides sameBytes from the reader, the box is generated again from the settings read and
        // compared byte for byte with the original.
        EXPECT_TRUE(sameBytes(codesOf(box.settings).box, codes.box));

        const ReadCode combined = readCode(codes.combined, given);
        EXPECT_EQ(combined.kind, CodeKind::Combined);
        EXPECT_TRUE(combined.sameBytes);
        EXPECT_EQ(warningTexts(combined), expectedRemarks(drawn, CodeKind::Combined));
        const Codes again = codesOf(combined.settings);
        EXPECT_TRUE(sameBytes(again.box, codes.box));
        EXPECT_TRUE(sameBytes(again.combined, codes.combined));
        // The combined code holds the banner, so its text must come back as drawn, not from the
        // defaults.
        EXPECT_EQ(combined.settings.mmozidingyi, drawn.mmozidingyi);

        // In a shop page, inside the shop's own elements.
        const std::string page = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>店铺</title></head><body>"
                                 "<div class=\"shop\"><div class=\"module\">" +
                                 codes.combined + "</div><p>footer</p></div></body></html>\r\n";
        // The same combined code inside a document with its own divs must give the same settings
        // as when it is read alone.
        const ReadCode inPage = readCode(page, given);
        EXPECT_TRUE(inPage.sameBytes);
        EXPECT_EQ(inPage.settings, combined.settings);
        // The loop stops at the first seed with any failure, so one bad case does not repeat its
        // failures for the remaining seeds; the trace names that seed.
        if (HasFailure()) return;
    }
}

// The test names come from the layout, so a failure shows Classic or Modern.
INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::Values(Layout::Classic, Layout::Modern),
                         [](const auto& row) { return row.param == Layout::Modern ? "Modern" : "Classic"; });

// The settings the code does not hold keep the texts given, whatever they are.
TEST(RoundTrip, TheSearchBoxCodeAloneKeepsTheBannerAsGiven) {
    // The given settings are in the other layout and hold banner texts no generator would write:
    // non-numbers, "$x" and an empty margin. The layout, chkxiandai and the keyword must still
    // come from the code. The five banner fields must be copied from the given settings unchanged.
    for (const Layout layout : {Layout::Classic, Layout::Modern}) {
        Settings typed = inLayout(layout);
        typed.mmozidingyi = "<img src=\"typed.png\">";
        typed.edtdingbianju = "12";
        Settings given = inLayout(layout == Layout::Modern ? Layout::Classic : Layout::Modern);
        given.mmozidingyi = "<p>given</p>";
        given.edtzidingyikuan = "wide";
        given.edtzidingyigao = "tall";
        given.edtyoubianju = "$x";
        given.edtdingbianju = "";
        const ReadCode read = readCode(codesOf(typed).box, given);
        EXPECT_EQ(read.layout, layout);
        EXPECT_EQ(read.settings.chkxiandai, typed.chkxiandai);
        for (const std::string_view name : {"mmozidingyi", "edtzidingyikuan", "edtzidingyigao", "edtyoubianju",
                                            "edtdingbianju"}) {
            // Dereferenced without a check, so each name in the list must be a real field.
            const SettingField& field = *findSettingField(name);
            EXPECT_EQ(read.settings.*field.text, given.*field.text) << name;
        }
        EXPECT_EQ(read.settings.edtguanjianzi, typed.edtguanjianzi);
        EXPECT_TRUE(read.sameBytes);
    }
}


// ---------------------------------------------------------------------------------------------
// A shop's settings, and its classic code written out by hand.

using Changes = std::vector<std::pair<std::string, std::string>>;

// Changes apply in order, so a later change to the same name wins. Each name must exist, since
// findSettingField's result is dereferenced.
Settings with(Settings s, const Changes& changes) {
    for (const auto& [name, text] : changes) s.*findSettingField(name)->text = text;
    return s;
}

// As typed: an https address, which the classic code makes http and the modern keeps, a height
// with a blank in front, hot words separated by a blank.
Settings shopTyped(Layout layout) {
    // The texts include "$14" as a hex image width, "+10" as a signed margin, and "A&B" with an
    // ampersand the classic code writes raw.
    return with(inLayout(layout), {{"edtdizhi", layout == Layout::Modern ? "shop123.taobao.com" : "https://shop123.taobao.com"},
                                   {"edtgaodu", " 30"},
                                   {"edtguanjianzi", "A&B"},
                                   {"edtguanjianzise", "#999"},
                                   {"edtsexi", "#c00"},
                                   {"edtreci", "连衣裙 T恤"},
                                   {"edtrecise", "#333"},
                                   {"edtwenbenkuan", "180"},
                                   {"cbbxiankuan", "2"},
                                   {"edtwenbentukuan", "$14"},
                                   {"edtanniukuan", "60"},
                                   {"edtanniuwenzi", "搜索"},
                                   {"mmozidingyi", "<img src=\"banner.jpg\" />"},
                                   {"edtzidingyigao", "120"},
                                   {"edtyoubianju", "+10"},
                                   {"edtdingbianju", "20"}});
}

// As read back: the texts that generate the same code. The classic code writes the address
// rewritten, the height and the image width as typed and the words split; the modern code
// writes the address with https, every number in decimal and the words as typed.
Settings shopRead(Layout layout) {
    // Classic keeps " 30" and "$14" as typed, because kShopClassicBox shows "height: 30px" and
    // "padding-left:$14px". Only the sign of "+10" is dropped, and the hot words come back split
    // at "|". The modern code writes "$14" as the decimal "20".
    if (layout == Layout::Classic) {
        return with(shopTyped(layout), {{"edtdizhi", "http://shop123.taobao.com"}, {"edtreci", "连衣裙|T恤"},
                                        {"edtyoubianju", "10"}});
    }
    return with(shopTyped(layout), {{"edtdizhi", "https://shop123.taobao.com"}, {"edtgaodu", "30"},
                                    {"edtwenbentukuan", "20"}, {"edtyoubianju", "10"}});
}

// The classic box as generated from shopTyped(Classic): the address becomes http, the keyword's
// "&" stays raw, and each hot word becomes a link followed by &nbsp; and CRLF.
const std::string kShopClassicBox =
    "<form style=\"height: 30px;\" action=\"http://shop123.taobao.com/search.htm?search=y&v=1\" method=\"post\" "
    "target=\"_blank\">\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"border:#c00 2px solid; "
    "width:160px;line-height: 30px;background:url(none) #fff no-repeat; padding-left:$14px; color:#999\" "
    "value=\"A&B\" /><input class=\"submit\" style=\"border:2px solid #c00; color:#fff;width:60px;line-height: 30px; "
    "background:url(none) #c00; font-weight:700\" type=\"submit\" name=\"submit\"  value=\"搜索\"/></form>"
    "<div style=\"font-size:12px;margin-top:5px;color:#333\">热搜："
    "<a style=\"text-decoration:none;color:#333\" href=\"http://shop123.taobao.com/search.htm?keyword=连衣裙\" "
    "target=\"_blank\">连衣裙</a>&nbsp;\r\n"
    "<a style=\"text-decoration:none;color:#333\" href=\"http://shop123.taobao.com/search.htm?keyword=T恤\" "
    "target=\"_blank\">T恤</a>&nbsp;\r\n"
    "</div>\r\n";

// W + B + 4L + P = 180 + 60 + 8 + 20 wide, H - T + 5 = 105 up, R - P - 2L = -14 in.
const std::string kShopClassicCombined =
    "<div style=\"width:950px;height:120px;overflow:hidden\"><img src=\"banner.jpg\" />"
    "<div style=\"width:268px; height: 30px;position:relative;top:-105px;right:-14px;float:right\">" +
    kShopClassicBox + "</div></div>";

// The ASSERT first pins the generator to the hand-written copy, so a change to the generator fails
// here before the reading is checked.
TEST(ReadCode, TheClassicCodeWrittenOutByHandReadsAsTheSettingsThatGenerateIt) {
    const Codes codes = codesOf(shopTyped(Layout::Classic));
    ASSERT_TRUE(sameBytes(codes.combined, kShopClassicCombined));
    const ReadCode read = readCode(kShopClassicCombined, defaultSettings());
    // The whole Settings value is compared, so any field read differently from shopRead fails.
    EXPECT_EQ(read.settings, shopRead(Layout::Classic));
    EXPECT_EQ(read.kind, CodeKind::Combined);
    EXPECT_TRUE(read.sameBytes);
    EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(warningTexts(read));
}

// ---------------------------------------------------------------------------------------------
// The code as a browser or a shop's editor writes it again: the same settings, other bytes.

struct Respelt {
    std::string name;
    Layout layout;
    std::string code;
    // The kind the reader must report: Combined, or SearchBox for the box without its banner.
    CodeKind kind;
    Changes read;  // what the settings read hold besides shopRead's
};

// The modern code changed as an editor changes it, by replacing each `from` with its `to`.
std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& replacements) {
    // Each pair runs over the whole text in turn. The search resumes after the inserted text, so a
    // replacement that contains its own pattern, as "&v=1" to "&amp;v=1" does, is not replaced
    // again. Later pairs do act on the output of earlier ones.
    for (const auto& [from, to] : replacements) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// Generated rather than copied by hand, so the modern rows follow whatever the generator writes.
std::string shopModernCombined() { return codesOf(shopTyped(Layout::Modern)).combined; }

// A browser's serialisation: "&" as "&amp;" in attributes, void elements without "/", one blank
// between attributes, every line break LF.
const std::vector<std::pair<std::string, std::string>> kSerialised = {
    {"&v=1", "&amp;v=1"}, {"  type=", " type="}, {"  value=", " value="}, {"\" />", "\">"}, {"\"/>", "\">"},
    {"\r\n", "\n"}};

class Respelling : public ::testing::TestWithParam<Respelt> {};

// Every row changes the bytes, so sameBytes must be false. Rows of the search box alone expect the
// five banner fields from the given settings, plus the kNoBanner remarks.
TEST_P(Respelling, ReadsTheSameSettings) {
    const Respelt& row = GetParam();
    const Settings given = defaultSettings();
    const ReadCode read = readCode(row.code, given);
    // row.read holds only what differs from shopRead. For example, the banner is read as the page
    // spells it, so a serialisation that drops " /" expects "<img src=\"banner.jpg\">".
    Settings expected = with(shopRead(row.layout), row.read);
    if (row.kind == CodeKind::SearchBox) {
        for (const std::string_view name : {"mmozidingyi", "edtzidingyikuan", "edtzidingyigao", "edtyoubianju",
                                            "edtdingbianju"}) {
            expected.*findSettingField(name)->text = given.*findSettingField(name)->text;
        }
    }
    EXPECT_EQ(read.settings, expected);
    EXPECT_EQ(read.layout, row.layout);
    EXPECT_EQ(read.kind, row.kind);
    EXPECT_FALSE(read.sameBytes);
    EXPECT_EQ(warningTexts(read), row.kind == CodeKind::SearchBox ? kNoBanner : std::vector<std::string>{});
}

// The serialised rows expect the banner without " /", as a browser writes a void element. The
// editor's row keeps " />" in the banner, so its reading needs no changes, even though names are
// in capitals, attributes are reordered and characters are written as references.
INSTANTIATE_TEST_SUITE_P(
    Table, Respelling,
    ::testing::Values(
        Respelt{"a browser's serialisation",
                Layout::Classic,
                "<div style=\"width:950px;height:120px;overflow:hidden\"><img src=\"banner.jpg\">"
                "<div style=\"width:268px; height: 30px;position:relative;top:-105px;right:-14px;float:right\">"
                "<form style=\"height: 30px;\" action=\"http://shop123.taobao.com/search.htm?search=y&amp;v=1\" "
                "method=\"post\" target=\"_blank\">\t<input class=\"keyword\" name=\"keyword\" type=\"text\" "
                "style=\"border:#c00 2px solid; width:160px;line-height: 30px;background:url(none) #fff no-repeat; "
                "padding-left:$14px; color:#999\" value=\"A&amp;B\"><input class=\"submit\" style=\"border:2px solid "
                "#c00; color:#fff;width:60px;line-height: 30px; background:url(none) #c00; font-weight:700\" "
                "type=\"submit\" name=\"submit\" value=\"搜索\"></form><div style=\"font-size:12px;margin-top:5px;"
                "color:#333\">热搜：<a style=\"text-decoration:none;color:#333\" href=\"http://shop123.taobao.com/"
                "search.htm?keyword=连衣裙\" target=\"_blank\">连衣裙</a>&nbsp;\n<a style=\"text-decoration:none;"
                "color:#333\" href=\"http://shop123.taobao.com/search.htm?keyword=T恤\" target=\"_blank\">T恤</a>"
                "&nbsp;\n</div>\n</div></div>",
                CodeKind::Combined,
                {{"mmozidingyi", "<img src=\"banner.jpg\">"}}},
        // An editor's: names in capitals, attributes in another order and other quotes, values
        // unquoted, blanks around the declarations, references for characters, lines broken.
        Respelt{"an editor's spelling",
                Layout::Classic,
                "<DIV STYLE=\"WIDTH: 950px; HEIGHT: 120px; OVERFLOW: hidden;\"><img src=\"banner.jpg\" />"
                "<DIV STYLE='width: 268px; height: 30px; position: relative; top: -105px; right: -14px; float: "
                "right;'>\n<FORM ACTION='http://shop123.taobao.com/search.htm?search=y&amp;v=1' METHOD=post "
                "TARGET=_blank STYLE=\"height: 30px;\">\n<INPUT VALUE=\"A&#38;B\" STYLE=\"border: #c00 2px solid; "
                "width: 160px; line-height: 30px; background: url(none) #fff no-repeat; padding-left: $14px; "
                "color: #999;\" TYPE=text NAME=keyword CLASS=keyword>\n<INPUT TYPE=submit CLASS=submit NAME=submit "
                "VALUE=&#25628;&#32034; STYLE=\"BORDER: 2px SOLID #c00; COLOR: #fff; WIDTH: 60px; LINE-HEIGHT: "
                "30px; BACKGROUND: URL(none) #c00; FONT-WEIGHT: 700\">\n</FORM>\n<DIV STYLE=\"font-size: 12px; "
                "margin-top: 5px; color: #333\">热搜：<A HREF=\"http://shop123.taobao.com/search.htm?keyword=连衣裙\" "
                "TARGET=_blank STYLE=\"text-decoration: none; color: #333;\">连衣裙</A>&#160;\n<A "
                "HREF='http://shop123.taobao.com/search.htm?keyword=T&#x6064;' TARGET=\"_blank\" "
                "STYLE=\"text-decoration: none ; color : #333\">T&#24676;</A>&#xA0;\n</DIV>\n</DIV></DIV>",
                CodeKind::Combined,
                {}},
        Respelt{"the search box code with LF line ends",
                Layout::Classic,
                replaced(kShopClassicBox, {{"\r\n", "\n"}}),
                CodeKind::SearchBox,
                {}},
        Respelt{"the search box code in a page saved by a browser",
                Layout::Classic,
                "<html><head><title>店铺</title></head><body><div class=\"shop\">" +
                    replaced(kShopClassicBox, kSerialised) + "</div></body></html>",
                CodeKind::SearchBox,
                {}},
        Respelt{"the modern code in a browser's serialisation",
                Layout::Modern,
                replaced(shopModernCombined(), kSerialised),
                CodeKind::Combined,
                {{"mmozidingyi", "<img src=\"banner.jpg\">"}}},
        Respelt{"the modern code with blanks around its declarations",
                Layout::Modern,
                replaced(shopModernCombined(), {{"!important;", " ! important; "}, {"!important\"", " !important;\""},
                                               {":0!", ": 0 !"}, {"px!", "PX !"}}),
                CodeKind::Combined,
                {}}),
    RowName());

// ---------------------------------------------------------------------------------------------
// Texts the classic code writes raw where they end their attribute or hide the rest of the line:
// each named with what it does, the others read as typed. The modern code escapes them all.

struct Ambiguity {
    std::string name;
    Changes typed;
    Changes classicRead;  // what the classic read holds besides shopRead's
    // The reader's sameBytes for the classic code: true where the raw text still leaves the bytes
    // readable as generated, false where the text is cut short.
    bool sameBytes;
    // Compared as a whole vector, so every warning, its order and both of its texts must match.
    std::vector<ReadWarning> warnings;
};

// Used where only a quote is added, and the read keeps the text with its quote. kCutByQuote is
// used where ">" follows the quote, and the text stops at the quote.
const char kQuoteInBytes[] =
    ": its text holds a double quote, which ends its attribute early in the classic code: read as the code's "
    "bytes hold it, where a browser reads it only up to the quote";
const char kCutByQuote[] =
    ": its text holds a double quote, which ends its attribute early in the classic code: read up to the quote, as a "
    "browser reads it";

// The ReadWarning members run field name, Chinese text, English text. The English text is the
// field name followed by the fixed sentence.
ReadWarning quoteRead(std::string_view field, std::string chinese) {
    return {field, std::move(chinese), std::string(field) + kQuoteInBytes};
}

// Cut off by the double quote in the text box image.
ReadWarning cutOff(std::string_view field, std::string chinese) {
    return {field, std::move(chinese),
            std::string(field) + ": a double quote in edtwenbenbeijing cuts off the code before it: kept as it was"};
}

// For fields the code writes only in a sum with the image width. With that width unread, they keep
// the given value.
ReadWarning withoutImageWidth(std::string_view field, std::string chinese) {
    return {field, std::move(chinese),
            std::string(field) +
                ": the code holds it only together with edtwenbentukuan, which could not be read: kept as it was"};
}

// The same warning serves every row whose hot-words line a browser sees differently from how it
// was written.
const ReadWarning kHiddenHotWords{
    "edtreci", "热词所在的经典排版热词行里有浏览器看不出原样的链接（词里的标记“<”，或文字里的双引号）：按浏览器还能看到的链接读取",
    "edtreci: the classic hot-words line holds links a browser does not see as they were written (markup, \"<\", in a "
    "word, or a double quote in a text): read from the links it still sees"};

class AmbiguousText : public ::testing::TestWithParam<Ambiguity> {};

TEST_P(AmbiguousText, IsNamedInTheClassicCodeAndTheOtherSettingsReadAsTyped) {
    const Ambiguity& row = GetParam();
    const std::string code = codesOf(with(shopTyped(Layout::Classic), row.typed)).combined;
    const ReadCode read = readCode(code, defaultSettings());
    // Expected: shopRead's classic settings with the row's classicRead changes on top.
    EXPECT_EQ(read.settings, with(shopRead(Layout::Classic), row.classicRead));
    EXPECT_EQ(read.sameBytes, row.sameBytes);
    EXPECT_EQ(read.warnings, row.warnings);
}

TEST_P(AmbiguousText, IsReadAsTypedFromTheModernCode) {
    const Ambiguity& row = GetParam();
    const std::string code = codesOf(with(shopTyped(Layout::Modern), row.typed)).combined;
    const ReadCode read = readCode(code, defaultSettings());
    // In the modern layout every typed text must come back exactly, with no warnings, because that
    // code escapes them.
    EXPECT_EQ(read.settings, with(shopRead(Layout::Modern), row.typed));
    EXPECT_TRUE(read.sameBytes);
    EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(warningTexts(read));
}

// In the text box image row, the image reads as "a". The fields cut off after it keep the given
// default values, which is why classicRead sets them to those values. The two widths written only
// with the unread image width also keep the given values. In the comment row, "<!--" hides the
// rest of the line, so only "<!--x" is left.
INSTANTIATE_TEST_SUITE_P(
    Table, AmbiguousText,
    ::testing::Values(
        Ambiguity{"a double quote in the keyword",
                  {{"edtguanjianzi", "Zor\"vik"}},
                  {{"edtguanjianzi", "Zor\"vik"}},
                  true,
                  {quoteRead("edtguanjianzi", "默认关键字含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止")}},
        Ambiguity{"double quotes in the caption",
                  {{"edtanniuwenzi", "\"Go\" \"on\""}},
                  {{"edtanniuwenzi", "\"Go\" \"on\""}},
                  true,
                  {quoteRead("edtanniuwenzi", "按钮文字含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止")}},
        Ambiguity{"a double quote in the colour scheme, which three declarations hold",
                  {{"edtsexi", "#c\"00"}},
                  {{"edtsexi", "#c\"00"}},
                  true,
                  {quoteRead("edtsexi", "搜索框色系含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止")}},
        Ambiguity{"a double quote in the shop address, which every link holds",
                  {{"edtdizhi", "https://a\"b"}},
                  {{"edtdizhi", "http://a\"b"}},
                  true,
                  {quoteRead("edtdizhi", "店铺地址含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止")}},
        Ambiguity{"a double quote in a hot word",
                  {{"edtreci", "say\"hi 连衣裙"}},
                  {{"edtreci", "say\"hi|连衣裙"}},
                  true,
                  {quoteRead("edtreci", "热词含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止")}},
        Ambiguity{"a double quote and \">\" in the keyword, which end its tag",
                  {{"edtguanjianzi", "Zor\">vik"}},
                  {{"edtguanjianzi", "Zor"}},
                  false,
                  {{"edtguanjianzi", "默认关键字含有双引号，经典排版中它会提前结束所在的属性：按浏览器读到的，读到引号为止",
                    std::string("edtguanjianzi") + kCutByQuote}}},
        Ambiguity{"a double quote and \">\" in the text box image, which cut off the rest of the keyword's tag",
                  {{"edtwenbenbeijing", "a\">b.png"}},
                  {{"edtwenbenbeijing", "a"}, {"edtguanjianzi", "Zorvik"}, {"edtguanjianzise", "#ccc"},
                   {"edtwenbenkuan", "200"}, {"edtwenbentukuan", "0"}, {"edtyoubianju", "0"}},
                  false,
                  {cutOff("edtguanjianzi", "文本框背景图里的双引号把后面的默认关键字截掉了：保持原来的设置"),
                   cutOff("edtguanjianzise", "文本框背景图里的双引号把后面的关键字颜色截掉了：保持原来的设置"),
                   withoutImageWidth("edtwenbenkuan", "代码只和文本框图宽度一起写出文本框宽度，而文本框图宽度没有读出：保持原来的设置"),
                   cutOff("edtwenbense", "文本框背景图里的双引号把后面的文本框底色截掉了：保持原来的设置"),
                   {"edtwenbenbeijing", "文本框背景图含有双引号，经典排版中它会提前结束所在的属性：按浏览器读到的，读到引号为止",
                    std::string("edtwenbenbeijing") + kCutByQuote},
                   cutOff("edtwenbentukuan", "文本框背景图里的双引号把后面的文本框图宽度截掉了：保持原来的设置"),
                   withoutImageWidth("edtyoubianju", "代码只和文本框图宽度一起写出右边距，而文本框图宽度没有读出：保持原来的设置")}},
        Ambiguity{"a double quote and \">\" in the shop address, whose rest looks like the hot-words line",
                  {{"edtdizhi", "https://a\"><div style=\"font-size:12px;margin-top:5px;color:#0f0\">"}},
                  {{"edtdizhi", "http://a"}, {"edtreci", " "}},
                  false,
                  {{"edtdizhi", "店铺地址含有双引号，经典排版中它会提前结束所在的属性：按浏览器读到的，读到引号为止",
                    std::string("edtdizhi") + kCutByQuote},
                   kHiddenHotWords}},
        Ambiguity{"a comment opened in a hot word, which hides the rest of the line",
                  {{"edtreci", "<!--x 连衣裙"}},
                  {{"edtreci", "<!--x"}},
                  false,
                  {kHiddenHotWords}},
        Ambiguity{"markup in hot words that leaves the links in the page",
                  {{"edtreci", "a<b>c x</div>y 连衣裙"}},
                  {{"edtreci", "a<b>c|x</div>y|连衣裙"}},
                  true,
                  {}},
        Ambiguity{"references in the texts, which the classic code keeps as typed",
                  {{"edtguanjianzi", "&lt;&amp;&#34;"}, {"edtreci", "&nbsp;|R&D"}},
                  {{"edtguanjianzi", "&lt;&amp;&#34;"}, {"edtreci", "&nbsp;|R&D"}},
                  true,
                  {}}),
    RowName());

// ---------------------------------------------------------------------------------------------
// Texts that are not read, and what they are told.

struct Refused {
    std::string name;
    std::string text;
    // Checked alongside both texts. what() must also return the English text.
    CodeReadError::Reason reason;
    std::string english;
    std::string chinese;
};

// A zero count gives an empty text.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

class RefusedText : public ::testing::TestWithParam<Refused> {};

// A readCode that returns adds a failure. An exception of another type is not caught here and
// fails the test.
TEST_P(RefusedText, IsRefusedWithItsReason) {
    const Refused& row = GetParam();
    try {
        readCode(row.text, defaultSettings());
        ADD_FAILURE() << "read";
    } catch (const CodeReadError& error) {
        EXPECT_EQ(error.reason(), row.reason);
        EXPECT_EQ(error.english(), row.english);
        EXPECT_STREQ(error.what(), row.english.c_str());
        EXPECT_EQ(error.chinese(), row.chinese);
    }
}

using R = CodeReadError::Reason;

// Byte positions count from 0. In "<p>\0" the NUL is at 3. In the GBK row, the 20-byte meta tag
// plus "<p>" puts the first bad byte at 23. The cut-off character starts 3 bytes past the code,
// after the 3 bytes of 连. In the div row, 2545 is 509 times 5, the start of the 510th "<div>". In
// the formatting row, 3051 is 254 times 12 plus 3, the div of the 255th repetition. "<p>x</p>" is
// 8 bytes, so the tag of many attributes starts at 8.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedText,
    ::testing::Values(
        Refused{"binary: a NUL byte", std::string("<p>\0</p>", 8) + kShopClassicCombined, R::NotText,
                "holds a NUL byte (byte 3): it is not text", "代码的第 3 个字节是 NUL：它不是文本"},
        Refused{"a page saved as UTF-16", std::string("\xFF\xFE<\0p\0>\0", 8), R::NotText,
                "holds a NUL byte (byte 3): it is not text", "代码的第 3 个字节是 NUL：它不是文本"},
        Refused{"a page in GBK that says so", "<meta charset=\"gbk\"><p>\xC4\xE3\xBA\xC3</p>" + kShopClassicCombined,
                R::NotUtf8, "is not UTF-8 text (at byte 23, and it says it is in gbk): save it as UTF-8 first",
                "代码不是 UTF-8 文本（第 23 个字节起，它自称是 gbk 编码）：请先把它存成 UTF-8"},
        Refused{"Latin-1 that names no charset", "caf\xE9 " + kShopClassicCombined, R::NotUtf8,
                "is not UTF-8 text (at byte 3): save it as UTF-8 first",
                "代码不是 UTF-8 文本（第 3 个字节起）：请先把它存成 UTF-8"},
        Refused{"a character cut off at the end", kShopClassicCombined + "连\xE8\xA1", R::NotUtf8,
                "is not UTF-8 text (at byte " + std::to_string(kShopClassicCombined.size() + 3) +
                    "): save it as UTF-8 first",
                "代码不是 UTF-8 文本（第 " + std::to_string(kShopClassicCombined.size() + 3) +
                    " 个字节起）：请先把它存成 UTF-8"},
        Refused{"more than 8 MiB", std::string(kMostCodeBytes + 1, ' ') , R::TooLong,
                "is 8388609 bytes long, more than the 8388608 a code is read from",
                "代码有 8388609 字节，超过了能读取的 8388608 字节"},
        // With html and body around them and their content, 510 divs are 513 levels deep.
        Refused{"elements nested deeper than 512", repeated("<div>", 600) + kShopClassicCombined, R::TooDeep,
                "nests elements more than 512 deep (at byte 2545)",
                "代码中的元素嵌套超过 512 层（第 2545 个字节处）"},
        // Each "<b><div></b>" leaves a div in a b open: the div of the 255th is 513 levels deep.
        Refused{"formatting elements the parser opens again and again, deeper than 512",
                repeated("<b><div></b>", 300) + kShopClassicCombined, R::TooDeep,
                "nests elements more than 512 deep (at byte 3051)",
                "代码中的元素嵌套超过 512 层（第 3051 个字节处）"},
        Refused{"a tag of 257 attributes", "<p>x</p><br" + repeated(" a", 257) + ">" + kShopClassicCombined,
                R::TooManyAttributes, "has a tag of more than 256 attributes (at byte 8)",
                "代码中有一个标签的属性超过 256 个（第 8 个字节处）"},
        Refused{"a page without a search box", "<html><body><form action=\"/login\"><input name=\"user\"></form></body></html>",
                R::NoSearchBox, "holds no search box this program writes", "代码中没有本程序生成的搜索框"},
        Refused{"no text at all", "", R::NoSearchBox, "holds no search box this program writes",
                "代码中没有本程序生成的搜索框"},
        Refused{"the code shown as text in a page", "<textarea>" + kShopClassicCombined + "</textarea>",
                R::NoSearchBox, "holds no search box this program writes", "代码中没有本程序生成的搜索框"},
        Refused{"the code in a comment", "<!-- " + kShopClassicCombined + " -->", R::NoSearchBox,
                "holds no search box this program writes", "代码中没有本程序生成的搜索框"},
        Refused{"the code in a script's string", "<script>var code = '" + kShopClassicCombined + "';</script>",
                R::NoSearchBox, "holds no search box this program writes", "代码中没有本程序生成的搜索框"}),
    RowName());

// What a text may hold up to: 8 MiB, nesting as a shop page does.
TEST(ReadCode, ReadsATextAtItsBounds) {
    // Three hundred divs stay below the 512 nesting limit. The comment pads the page to exactly
    // kMostCodeBytes, and the 7 covers the bytes of "<!--" and "-->".
    std::string page = "<html><body>" + repeated("<div>", 300) + kShopClassicCombined;
    page += "<!--" + std::string(kMostCodeBytes - page.size() - 7, 'x') + "-->";
    ASSERT_EQ(page.size(), kMostCodeBytes);
    const ReadCode read = readCode(page, defaultSettings());
    EXPECT_EQ(read.settings, shopRead(Layout::Classic));
    EXPECT_TRUE(read.sameBytes);
}

// The second box is the default settings' combined code. The warning about it has an empty field
// name because it concerns the whole text.
TEST(ReadCode, ReadsTheFirstOfTwoSearchBoxesAndSaysThereAreTwo) {
    const std::string page = "<body>" + kShopClassicCombined + "<p>and again</p>" + codesOf(defaultSettings()).combined;
    const ReadCode read = readCode(page, defaultSettings());
    EXPECT_EQ(read.settings, shopRead(Layout::Classic));
    EXPECT_TRUE(read.sameBytes);
    EXPECT_EQ(read.warnings, (std::vector<ReadWarning>{
                                 {"", "文本中有 2 个搜索框：读取的是第一个", "the text holds 2 search boxes: the first one is read"}}));
}

// A shop page as saved from the browser, the code among the shop's own forms, scripts and links.
TEST(ReadCode, FindsTheCodeInAShopPage) {
    // The page also holds a script string containing a search.htm form, and a login form. Neither
    // of them may be taken for the search box.
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>店铺首页</title>"
        "<style>.nav a { color: red }</style><script>var box = '<form action=\"x/search.htm?search=y&v=1\">';</script>"
        "</head><body><form id=\"login\" action=\"/login\"><input name=\"user\"></form><table class=\"layout\"><tr><td>"
        "<a href=\"/\">首页</a></td><td>" +
        kShopClassicCombined + "</td></tr></table><p><a href=\"/about\">关于</a></p></body></html>\n";
    const ReadCode read = readCode(page, defaultSettings());
    EXPECT_EQ(read.settings, shopRead(Layout::Classic));
    EXPECT_EQ(read.kind, CodeKind::Combined);
    EXPECT_TRUE(read.sameBytes);
    EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(warningTexts(read));
}
}  // namespace
}  // namespace testing
}  // namespace pelmora
