/*
 * Checks the settings file, a JSON object of strings: formatSettingsFile writes every setting, one
 * per line in window order, and parseSettingsFile reads such an object over the defaults. Both
 * refuse what a file cannot hold by throwing SettingsFileError, whose message names the setting
 * and the origin passed in; parsing also refuses unknown keys, values that are no string and
 * layouts other than "0" or "1". The size limit kMostSettingsFileBytes applies both ways, and
 * parsing checks it before reading. Round trips check that the formatted text parses back to the
 * same settings and formats again to the same bytes, and assignSetting applies one named value
 * with the same checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codegen/placetemplate.h"
#include "codegen/settings.h"
#include "codegen/settingsfile.h"

namespace pelmora {
namespace {

using namespace std::string_literals;

using SettingTexts = std::vector<std::pair<std::string, std::string>>;

// Defaults with each listed setting replaced; every name must be in the table, as findSettingField
// gives nullptr for any other.
Settings defaultsWith(const SettingTexts& texts) {
    Settings settings = defaultSettings();
    for (const auto& [name, text] : texts) settings.*findSettingField(name)->text = text;
    return settings;
}

// The message of the error that parsing or formatting throws, or "<no error>".
template <typename Action>
std::string errorOf(Action action) {
    // Only SettingsFileError is caught; any other exception leaves the test as an error.
    try {
        action();
    } catch (const SettingsFileError& error) {
        return error.what();
    }
    return "<no error>";
}

void expectSameSettings(const Settings& actual, const Settings& expected) {
    for (const SettingField& field : settingFields()) {
        // Each member is compared on its own, and a failure names its field.
        EXPECT_TRUE(actual.*field.text == expected.*field.text) << field.name;
    }
}

// Values that need care in JSON: non-ASCII text, control characters, DEL, quotes, a backslash and
// CR LF, plus the modern layout.
const SettingTexts kShopTexts = {{"edtdizhi", "https://店.taobao.com"},
                                 {"edtguanjianzi", "\t\x01\x7F"},
                                 {"edtreci", "热销|\"新品\"|a\\b"},
                                 {"mmozidingyi", "<p>\r\n1</p>"},
                                 {"chkxiandai", "1"}};

TEST(FormatSettingsFile, WritesEverySettingInWindowOrderOnePerLine) {
    const std::string expected =
        "{\n"
        "  \"edtdizhi\": \"https://店.taobao.com\",\n"
        "  \"edtgaodu\": \"35\",\n"
        "  \"edtguanjianzi\": \"\\t\\u0001\x7F\",\n"
        "  \"edtguanjianzise\": \"#ccc\",\n"
        "  \"edtsexi\": \"#f30\",\n"
        "  \"edtreci\": \"热销|\\\"新品\\\"|a\\\\b\",\n"
        "  \"edtrecise\": \"#000\",\n"
        "  \"edtwenbenkuan\": \"200\",\n"
        "  \"edtwenbense\": \"#fff\",\n"
        "  \"cbbxiankuan\": \"0\",\n"
        "  \"edtwenbenbeijing\": \"none\",\n"
        "  \"edtwenbentukuan\": \"0\",\n"
        "  \"edtanniukuan\": \"75\",\n"
        "  \"edtanniuwenzi\": \"Search\",\n"
        "  \"edtwenzise\": \"#fff\",\n"
        "  \"edtanniubeijing\": \"none\",\n"
        "  \"mmozidingyi\": \"<p>\\r\\n1</p>\",\n"
        "  \"edtzidingyikuan\": \"950\",\n"
        "  \"edtzidingyigao\": \"150\",\n"
        "  \"edtyoubianju\": \"0\",\n"
        "  \"edtdingbianju\": \"0\",\n"
        "  \"chkxiandai\": \"1\"\n"
        "}\n";
    EXPECT_EQ(formatSettingsFile(defaultsWith(kShopTexts)), expected);
}

struct UnstorableCase {
    std::string name;
    SettingTexts texts;
    std::string message;
};

class FormatSettingsFileError : public ::testing::TestWithParam<UnstorableCase> {};

TEST_P(FormatSettingsFileError, NamesTheSetting) {
    const Settings settings = defaultsWith(GetParam().texts);
    EXPECT_EQ(errorOf([&] { formatSettingsFile(settings); }), GetParam().message);
}

// With two bad settings the message names edtgaodu, the one earlier in window order, though the
// row lists edtdingbianju first.
INSTANTIATE_TEST_SUITE_P(
    Unstorable, FormatSettingsFileError,
    ::testing::Values(
        UnstorableCase{"invalid_UTF_8",
                       {{"edtreci", "\xC3("}},
                       "setting 'edtreci' is not valid UTF-8, so it cannot go into JSON"},
        UnstorableCase{"NUL_character",
                       {{"edtanniuwenzi", "a\0b"s}},
                       "setting 'edtanniuwenzi' contains a NUL character, so it cannot go into a settings file"},
        UnstorableCase{"first_in_window_order",
                       {{"edtdingbianju", "\xFF"}, {"edtgaodu", "\xFF"}},
                       "setting 'edtgaodu' is not valid UTF-8, so it cannot go into JSON"}),
    [](const auto& row) { return row.param.name; });

// A file the program writes must open again: one byte over the size a settings file may hold is
// refused, up to it the file is written.
TEST(FormatSettingsFile, WritesNoFileLargerThanASettingsFileMayBe) {
    // rest is the size of the whole file with the custom code empty; 'x' needs no escape, so
    // kMostSettingsFileBytes - rest of them make exactly the limit, and one more makes 16777217
    // bytes, which is refused.
    const std::size_t rest = formatSettingsFile(defaultsWith({{"mmozidingyi", ""}})).size();
    const std::string fits = formatSettingsFile(defaultsWith({{"mmozidingyi", std::string(kMostSettingsFileBytes - rest, 'x')}}));
    EXPECT_EQ(fits.size(), kMostSettingsFileBytes);
    // The file of the greatest size parses back with the whole value.
    EXPECT_EQ(parseSettingsFile(fits, "'f.json'").mmozidingyi.size(), kMostSettingsFileBytes - rest);
    EXPECT_EQ(errorOf([&] {
                  formatSettingsFile(defaultsWith({{"mmozidingyi", std::string(kMostSettingsFileBytes - rest + 1, 'x')}}));
              }),
              "the settings make a file of 16777217 bytes, more than the 16 MiB a settings file may hold, which could "
              "not be opened again (设置超过 16 MiB，不能存为设置文件)");
}

// ---------------------------------------------------------------------------------------------

TEST(ParseSettingsFile, TakesEverySettingTheFileGives) {
    std::string text = "{";
    // Every member is assigned in the loop, so the expected settings need not start from the
    // defaults.
    Settings expected;
    for (const SettingField& field : settingFields()) {
        const std::string value = field.choices.empty() ? "值 of " + std::string(field.name) : "1";
        // Writes a compact object: the first key follows the '{' directly, later ones a comma and
        // a space; choice fields get "1", others a text with non-ASCII bytes.
        text += (text.size() > 1 ? ", \"" : "\"") + std::string(field.name) + "\": \"" + value + "\"";
        expected.*field.text = value;
    }
    text += "}";
    expectSameSettings(parseSettingsFile(text, "'f.json'"), expected);
}

struct ValidCase {
    std::string name;
    std::string text;
    SettingTexts expected;  // on top of the defaults
};

class ParseSettingsFileValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ParseSettingsFileValid, GivesTheFileTextsAndDefaultsForTheRest) {
    // Keys the file leaves out keep their defaults.
    expectSameSettings(parseSettingsFile(GetParam().text, "'f.json'"), defaultsWith(GetParam().expected));
}

// On reading, whole-number settings are not checked, a UTF-8 byte order mark before the object is
// skipped, and JSON escapes give their characters.
INSTANTIATE_TEST_SUITE_P(
    Valid, ParseSettingsFileValid,
    ::testing::Values(
        ValidCase{"empty_object_keeps_every_default", "{}", {}},
        ValidCase{"missing_keys_take_defaults", R"({"edtgaodu": "40", "edtreci": ""})",
                  {{"edtgaodu", "40"}, {"edtreci", ""}}},
        ValidCase{"whole_numbers_are_not_checked", R"({"edtwenbenkuan": "wide", "edtgaodu": " 3 "})",
                  {{"edtwenbenkuan", "wide"}, {"edtgaodu", " 3 "}}},
        ValidCase{"escapes_give_their_characters", R"({"mmozidingyi": "<p>\r\n\u641c\"\\\t</p>"})",
                  {{"mmozidingyi", "<p>\r\n搜\"\\\t</p>"}}},
        ValidCase{"byte_order_mark_is_skipped", "\xEF\xBB\xBF{\"edtreci\": \"热\"}", {{"edtreci", "热"}}},
        ValidCase{"the_modern_layout", R"({"chkxiandai": "1"})", {{"chkxiandai", "1"}}},
        ValidCase{"the_classic_layout", R"({"chkxiandai": "0"})", {{"chkxiandai", "0"}}}),
    [](const auto& row) { return row.param.name; });

struct InvalidCase {
    std::string name;
    std::string text;
    std::string message;  // the whole message, or its start when it ends in "..."
};

class ParseSettingsFileInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(ParseSettingsFileInvalid, ThrowsNamingTheOriginAndTheProblem) {
    // The origin is passed already quoted and appears as given in each message.
    const std::string message = errorOf([] { parseSettingsFile(GetParam().text, "\"/shop/f.json\""); });
    const std::string& expected = GetParam().message;
    // A row ending in "..." checks only the start of the message, leaving the parser's wording
    // after it free.
    if (expected.ends_with("...")) {
        EXPECT_TRUE(message.starts_with(expected.substr(0, expected.size() - 3))) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Invalid, ParseSettingsFileInvalid,
    ::testing::Values(
        InvalidCase{"malformed_JSON_names_the_byte", "{\n  \"edtreci\": @}",
                    "malformed JSON in \"/shop/f.json\" at byte 16: parse error at line 2, column 14: ..."},
        InvalidCase{"empty_text", "", "malformed JSON in \"/shop/f.json\" at byte 1: ..."},
        InvalidCase{"text_after_the_object", R"({"edtreci": "a"} {})",
                    "malformed JSON in \"/shop/f.json\" at byte 18: ..."},
        InvalidCase{"invalid_UTF_8_in_a_string", "{\"edtreci\": \"\xFF\"}",
                    "malformed JSON in \"/shop/f.json\" at byte 14: ..."},
        InvalidCase{"number_too_large_to_read", R"({"edtgaodu": 1e999999})",
                    "unreadable JSON in \"/shop/f.json\": number overflow parsing '1e999999'"},
        InvalidCase{"an_array", R"(["edtreci"])", "\"/shop/f.json\" holds a JSON array, not an object of settings"},
        InvalidCase{"a_string", R"("edtreci")", "\"/shop/f.json\" holds a JSON string, not an object of settings"},
        InvalidCase{"a_number_value", R"({"edtgaodu": 35})",
                    "setting 'edtgaodu' in \"/shop/f.json\" is a JSON number, not a string"},
        InvalidCase{"a_null_value", R"({"edtreci": null})",
                    "setting 'edtreci' in \"/shop/f.json\" is a JSON null, not a string"},
        InvalidCase{"an_unknown_key", R"({"edtreci": "a", "bogus": "1"})",
                    "unknown setting 'bogus' in \"/shop/f.json\""},
        InvalidCase{"a_key_in_other_case", R"({"EdtReci": "a"})", "unknown setting 'EdtReci' in \"/shop/f.json\""},
        InvalidCase{"a_control_character_in_a_key_is_shown_escaped", R"({"edt\nreci": "a"})",
                    "unknown setting 'edt\\x0Areci' in \"/shop/f.json\""},
        InvalidCase{"a_DEL_character_in_a_key_is_shown_escaped", "{\"edtreci\x7F\": \"a\"}",
                    "unknown setting 'edtreci\\x7F' in \"/shop/f.json\""},
        InvalidCase{"a_NUL_character", R"({"edtreci": "a\u0000b"})",
                    "setting 'edtreci' in \"/shop/f.json\" contains a NUL character"},
        InvalidCase{"a_layout_that_is_no_choice", R"({"chkxiandai": "2"})",
                    "setting 'chkxiandai' in \"/shop/f.json\" must be '0' or '1', not '2'"},
        InvalidCase{"a_layout_written_as_a_whole_number_is_no_choice", R"({"chkxiandai": " 1"})",
                    "setting 'chkxiandai' in \"/shop/f.json\" must be '0' or '1', not ' 1'"},
        InvalidCase{"an_empty_layout", R"({"chkxiandai": ""})",
                    "setting 'chkxiandai' in \"/shop/f.json\" must be '0' or '1', not ''"},
        InvalidCase{"a_layout_in_words_shows_its_control_characters", R"({"chkxiandai": "modern\t"})",
                    "setting 'chkxiandai' in \"/shop/f.json\" must be '0' or '1', not 'modern\\x09'"},
        InvalidCase{"the_first_culprit_by_name_whatever_the_layout", R"({"zzz": "1", "edtgaodu": 2, "bogus": "3"})",
                    "unknown setting 'bogus' in \"/shop/f.json\""},
        // What the messages quote of a text is an excerpt of it, and of JSON that is not the
        // token nlohmann read, which may be the rest of the file, but the line before the fault.
        InvalidCase{"malformed_JSON_quotes_the_line_up_to_the_fault", "{\n  \"edtreci\": @}",
                    "malformed JSON in \"/shop/f.json\" at byte 16: parse error at line 2, column 14: syntax error "
                    "while parsing value - invalid literal; near '\"edtreci\": @'"},
        InvalidCase{"an_empty_text_quotes_nothing", "",
                    "malformed JSON in \"/shop/f.json\" at byte 1: parse error at line 1, column 1: syntax error while "
                    "parsing value - unexpected end of input; expected '[', '{', or a literal"},
        InvalidCase{"malformed_JSON_keeps_what_was_expected", R"({"edtreci": "a")",
                    "malformed JSON in \"/shop/f.json\" at byte 16: parse error at line 1, column 16: syntax error "
                    "while parsing object - unexpected end of input; expected '}'; near '{\"edtreci\": \"a\"'"},
        InvalidCase{"a_string_left_open_is_quoted_by_its_end",
                    "{\"edtreci\": \"" + std::string(200, 'x'),
                    "malformed JSON in \"/shop/f.json\" at byte 214: parse error at line 1, column 214: syntax error "
                    "while parsing value - invalid string: missing closing quote; near '…" + std::string(80, 'x') + "'"},
        InvalidCase{"a_long_unknown_key", "{\"" + std::string(200, 'k') + "\": \"a\"}",
                    "unknown setting '" + std::string(80, 'k') + "…' in \"/shop/f.json\""},
        InvalidCase{"a_long_key_of_a_number", "{\"" + std::string(200, 'k') + "\": 1}",
                    "setting '" + std::string(80, 'k') + "…' in \"/shop/f.json\" is a JSON number, not a string"},
        InvalidCase{"a_long_layout_in_words", "{\"chkxiandai\": \"" + std::string(100, 'm') + "\"}",
                    "setting 'chkxiandai' in \"/shop/f.json\" must be '0' or '1', not '" + std::string(80, 'm') + "…'"},
        InvalidCase{"a_long_number_too_large_to_read", "{\"edtgaodu\": 1e" + std::string(200, '9') + "}",
                    "unreadable JSON in \"/shop/f.json\": number overflow parsing '1e" + std::string(53, '9') + "…"}),
    [](const auto& row) { return row.param.name; });

// A settings file cut short after a megabyte of custom code: the message names the byte and quotes
// the end of the file, a short line whatever the file.
TEST(ParseSettingsFile, ACutShortFileGivesAShortMessageNamingTheByte) {
    const std::string head = "{\"mmozidingyi\": \"";
    // The head and the filler make exactly 1 MiB, 1048576 bytes; the missing quote is reported at
    // byte 1048577, one past the end.
    const std::string text = head + std::string((1 << 20) - head.size(), 'x');
    const std::string message = errorOf([&] { parseSettingsFile(text, "'shop.json'"); });
    EXPECT_EQ(message, "malformed JSON in 'shop.json' at byte 1048577: parse error at line 1, column 1048577: syntax "
                       "error while parsing value - invalid string: missing closing quote; near '…" +
                           std::string(80, 'x') + "'");
    EXPECT_LT(message.size(), 300U);
}

// Cut inside a character, the file's last bytes are shown as hex: the message stays UTF-8.
TEST(ParseSettingsFile, AFileCutInsideACharacterGivesAValidUtf8Message) {
    std::string text = "{\"edtreci\": \"";
    for (int i = 0; i < 100; ++i) text += "热";
    // 13 bytes of head, 100 characters of 3 bytes and two cut bytes make 315 bytes, so the fault
    // is reported at byte 316.
    text += "\xE7\xBA";
    const std::string message = errorOf([&] { parseSettingsFile(text, "'shop.json'"); });
    std::string end = "…";
    // 78 characters plus the two stray bytes, counting one each, make the 80 an excerpt keeps, and
    // the stray bytes are then written as hex.
    for (int i = 0; i < 78; ++i) end += "热";
    EXPECT_EQ(message, "malformed JSON in 'shop.json' at byte 316: parse error at line 1, column 316: syntax error "
                       "while parsing value - invalid string: ill-formed UTF-8 byte; near '" + end + "\\xE7\\xBA'");
    EXPECT_TRUE(isUtf8WithoutNul(message));
}

// The size is checked before the text is read: a text one byte too long is refused as too long
// though it is no JSON either, while one of the greatest size is read.
TEST(ParseSettingsFile, RefusesAFileOverTheSizeLimitBeforeParsingIt) {
    // "{" and the limit in spaces is one byte over the limit.
    const std::string tooLong = "{" + std::string(kMostSettingsFileBytes, ' ');
    EXPECT_THROW(parseSettingsFile(tooLong, "\"/shop/big.json\""), SettingsFileTooLarge);
    EXPECT_EQ(errorOf([&] { parseSettingsFile(tooLong, "\"/shop/big.json\""); }),
              "\"/shop/big.json\" is larger than the 16 MiB (16777216 bytes) a settings file may hold: nothing is read "
              "from it (设置文件超过 16 MiB，没有读取)");
    Settings settings = defaultsWith({{"edtreci", "kept"}});
    // Refused for its size, applySettingsFile leaves the settings it was given as they were.
    EXPECT_THROW(applySettingsFile(settings, tooLong, "f"), SettingsFileTooLarge);
    EXPECT_EQ(settings, defaultsWith({{"edtreci", "kept"}}));

    // The 16-byte object padded with spaces makes exactly the limit; trailing blanks are valid
    // JSON, so it parses.
    const std::string greatest = R"({"edtreci": "a"})" + std::string(kMostSettingsFileBytes - 16, ' ');
    ASSERT_EQ(greatest.size(), kMostSettingsFileBytes);
    EXPECT_EQ(parseSettingsFile(greatest, "f"), defaultsWith({{"edtreci", "a"}}));
}

// ---------------------------------------------------------------------------------------------

struct RoundTripCase {
    std::string name;
    SettingTexts texts;
};

class SettingsFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SettingsFileRoundTrip, ParsingTheFormattedFileGivesTheSettingsBack) {
    const Settings settings = defaultsWith(GetParam().texts);
    const std::string text = formatSettingsFile(settings);
    expectSameSettings(parseSettingsFile(text, "'f.json'"), settings);
    // Formatting the parsed settings again must give the same bytes, so a saved file does not
    // change when opened and saved.
    EXPECT_EQ(formatSettingsFile(parseSettingsFile(text, "'f.json'")), text);
}

// Rows cover every control character but NUL, empty values in several kinds of setting and a
// megabyte of custom code ending in CR LF and a Chinese character.
INSTANTIATE_TEST_SUITE_P(
    RoundTrip, SettingsFileRoundTrip,
    ::testing::Values(
        RoundTripCase{"defaults", {}},
        RoundTripCase{"Chinese_quotes_bars_and_backslashes", kShopTexts},
        RoundTripCase{"every_control_character_but_NUL",
                      {{"edtanniuwenzi", "\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F\x10\x11\x12\x13"
                                         "\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F"}}},
        RoundTripCase{"every_setting_empty",
                      {{"edtdizhi", ""}, {"edtgaodu", ""}, {"edtreci", ""}, {"mmozidingyi", ""}, {"cbbxiankuan", ""}}},
        RoundTripCase{"one_MiB_of_custom_code", {{"mmozidingyi", std::string(1 << 20, 'x') + "\r\n热"}}}),
    [](const auto& row) { return row.param.name; });

// ---------------------------------------------------------------------------------------------

TEST(AssignSetting, SetsOnlyTheNamedSetting) {
    Settings settings = defaultSettings();
    // The last argument is the origin that error messages name.
    assignSetting(settings, "edtreci", "甲|乙", "--set");
    EXPECT_EQ(settings, defaultsWith({{"edtreci", "甲|乙"}}));
}

TEST(AssignSetting, RefusesUnknownNamesAndNulCharactersNamingTheOrigin) {
    Settings settings = defaultSettings();
    // A trailing blank makes the name unknown: names are not trimmed before lookup.
    EXPECT_EQ(errorOf([&] { assignSetting(settings, "edtreci ", "a", "--set"); }),
              "unknown setting 'edtreci ' in --set");
    EXPECT_EQ(errorOf([&] { assignSetting(settings, "edtreci", "a\0"s, "--set"); }),
              "setting 'edtreci' in --set contains a NUL character");
    EXPECT_EQ(errorOf([&] { assignSetting(settings, "chkxiandai", "2", "--set"); }),
              "setting 'chkxiandai' in --set must be '0' or '1', not '2'");
    // "1" followed by NUL is refused for the NUL, a check made before the choice check.
    EXPECT_EQ(errorOf([&] { assignSetting(settings, "chkxiandai", "1\0"s, "--set"); }),
              "setting 'chkxiandai' in --set contains a NUL character");
    // Every refused assignment left the settings untouched.
    EXPECT_EQ(settings, defaultSettings());
}

TEST(AssignSetting, TakesEitherLayout) {
    Settings settings = defaultSettings();
    assignSetting(settings, "chkxiandai", "1", "--set");
    EXPECT_EQ(settings, defaultsWith({{"chkxiandai", "1"}}));
    // Setting "0" again restores the defaults exactly.
    assignSetting(settings, "chkxiandai", "0", "--set");
    EXPECT_EQ(settings, defaultSettings());
}

}  // namespace
}  // namespace pelmora
