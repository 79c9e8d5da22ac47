#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_test_support.h"
#include "codegen/settingsfile.h"
#include "codegen/warnings.h"

namespace pelmora::testing {
namespace {

using namespace std::string_literals;

using SettingTexts = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::string> kEveryWhat = {"box",      "preview", "combined", "hotwords",
                                             "wrapped-hotwords", "numbers", "settings"};
const std::vector<std::string> kWhatsThatComputeNumbers = {"box",      "preview", "combined",
                                                           "hotwords", "wrapped-hotwords", "numbers"};

Settings settingsWith(const SettingTexts& texts) {
    Settings settings = defaultSettings();
    for (const auto& [name, text] : texts) settings.*findSettingField(name)->text = text;
    return settings;
}

std::vector<std::string> setArguments(const SettingTexts& texts) {
    std::vector<std::string> args;
    for (const auto& [name, text] : texts) {
        args.push_back("--set");
        args.push_back(name + "=" + text);
    }
    return args;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string settingsJson(const SettingTexts& texts) {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [name, text] : texts) document[name] = text;
    return document.dump();
}

nlohmann::ordered_json parsedTemplate(const RunResult& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::ordered_json::parse(run.out);
}

// ---------------------------------------------------------------------------------------------
// Each WHAT is wired to the library as the preview action uses it, whatever the settings' source.

enum class Source { commandLine, file, standardInput };

struct OutputCase {
    std::string name;
    std::vector<std::string> printArgs;
    SettingTexts texts;
    Source source;
    std::function<std::string(const Preview&)> expected;
};

std::string boxOf(const Preview& p) { return p.searchBoxCode; }
std::string pageOf(const Preview& p) { return previewPage(p); }
std::string hotWordsOf(const Preview& p) { return p.hotWordsBlock; }
std::string wrappedOf(const Preview& p) { return p.wrappedHotWordsBlock; }
std::string combinedOf(const Preview& p) { return combinedCode(p.settings, p.searchBoxCode); }

const SettingTexts kHttpsShop = {{"edtdizhi", "https://myshop.taobao.com"}};
const SettingTexts kVariedShop = {{"edtdizhi", "https://a.https.example"},
                                  {"edtreci", "热门 \"two words\"|x"},
                                  {"cbbxiankuan", "2"},
                                  {"edtwenbentukuan", "30"},
                                  {"edtdingbianju", "20"},
                                  {"edtyoubianju", "10"},
                                  {"mmozidingyi", "<img\r\nsrc=\"b.png\">\n"}};
const SettingTexts kModernShop = {{"chkxiandai", "1"}};
SettingTexts modern(SettingTexts texts) {
    texts.emplace_back("chkxiandai", "1");
    return texts;
}

class GeneratorOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(GeneratorOutput, MatchesWhatThePreviewActionBuilds) {
    const OutputCase& row = GetParam();
    const TempDir dir;
    std::vector<std::string> args = row.printArgs;
    std::string input;
    switch (row.source) {
    case Source::commandLine: args = joined(setArguments(row.texts), args); break;
    case Source::file: args = joined({"--settings", dir.write("s.json", settingsJson(row.texts))}, args); break;
    case Source::standardInput:
        args = joined({"--settings", "-"}, args);
        input = settingsJson(row.texts);
        break;
    }
    const RunResult run = runInProcess(args, input);
    EXPECT_EQ(run.status, 0);
    const Preview preview = generatePreview(settingsWith(row.texts));
    std::string warnings;
    for (const LayoutWarning& warning : layoutWarnings(preview)) {
        warnings += "pelmora-gen: warning: " + warning.english + "\n";
    }
    EXPECT_EQ(run.err, warnings);
    EXPECT_EQ(run.out, row.expected(preview));
}

INSTANTIATE_TEST_SUITE_P(
    Wiring, GeneratorOutput,
    ::testing::Values(
        OutputCase{"nominal: box is the default WHAT", {}, {}, Source::commandLine, boxOf},
        OutputCase{"nominal: box on defaults", {"--print", "box"}, {}, Source::commandLine, boxOf},
        OutputCase{"nominal: preview on defaults", {"--print", "preview"}, {}, Source::commandLine, pageOf},
        OutputCase{"nominal: combined on defaults", {"--print", "combined"}, {}, Source::commandLine, combinedOf},
        OutputCase{"nominal: hotwords on defaults", {"--print", "hotwords"}, {}, Source::commandLine, hotWordsOf},
        OutputCase{"nominal: wrapped-hotwords on defaults", {"--print", "wrapped-hotwords"}, {},
                   Source::commandLine, wrappedOf},
        OutputCase{"nominal: box from varied settings", {"--print", "box"}, kVariedShop, Source::commandLine, boxOf},
        OutputCase{"nominal: preview from varied settings", {"--print", "preview"}, kVariedShop,
                   Source::commandLine, pageOf},
        OutputCase{"nominal: combined from varied settings", {"--print", "combined"}, kVariedShop,
                   Source::commandLine, combinedOf},
        OutputCase{"nominal: hotwords from varied settings", {"--print", "hotwords"}, kVariedShop,
                   Source::commandLine, hotWordsOf},
        OutputCase{"nominal: wrapped-hotwords from varied settings", {"--print", "wrapped-hotwords"}, kVariedShop,
                   Source::commandLine, wrappedOf},
        OutputCase{"nominal: preview from a settings file", {"--print", "preview"}, kVariedShop, Source::file,
                   pageOf},
        OutputCase{"nominal: combined from standard input", {"--print", "combined"}, kVariedShop,
                   Source::standardInput, combinedOf},
        OutputCase{"nominal: modern box", {"--print", "box"}, kModernShop, Source::commandLine, boxOf},
        OutputCase{"nominal: modern preview", {"--print", "preview"}, kModernShop, Source::commandLine, pageOf},
        OutputCase{"nominal: modern combined", {"--print", "combined"}, kModernShop, Source::commandLine,
                   combinedOf},
        OutputCase{"nominal: modern hotwords", {"--print", "hotwords"}, kModernShop, Source::commandLine,
                   hotWordsOf},
        OutputCase{"nominal: modern box from varied settings", {"--print", "box"}, modern(kVariedShop),
                   Source::commandLine, boxOf},
        OutputCase{"nominal: modern preview from a settings file", {"--print", "preview"}, modern(kVariedShop),
                   Source::file, pageOf},
        OutputCase{"nominal: modern combined from standard input", {"--print", "combined"}, modern(kVariedShop),
                   Source::standardInput, combinedOf},
        OutputCase{"nominal: classic when the layout is 0", {"--print", "combined"}, {{"chkxiandai", "0"}},
                   Source::commandLine, combinedOf},
        OutputCase{"edge: box without hot words", {}, {{"edtreci", ""}}, Source::commandLine, boxOf},
        OutputCase{"edge: preview without hot words", {"--print", "preview"}, {{"edtreci", ""}},
                   Source::commandLine, pageOf}),
    RowName());

// The shop address is rewritten before any text is built, the settings template included.
class AddressRewrite : public ::testing::TestWithParam<std::string> {};

TEST_P(AddressRewrite, EveryTextShowsTheRewrittenAddress) {
    for (const bool modernLayout : {false, true}) {
        if (modernLayout && GetParam() == "wrapped-hotwords") continue;  // bad usage there
        const SettingTexts texts = modernLayout ? modern(kHttpsShop) : kHttpsShop;
        const RunResult run = runInProcess(joined(setArguments(texts), {"--print", GetParam()}));
        EXPECT_EQ(run.status, 0) << run.err;
        // Classic turns every "https" into "http"; modern uses https whatever was typed.
        const std::string kept = modernLayout ? "https://myshop.taobao.com" : "http://myshop.taobao.com";
        const std::string gone = modernLayout ? "http://myshop" : "https://myshop";
        EXPECT_NE(run.out.find(kept), std::string::npos);
        EXPECT_EQ(run.out.find(gone), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Wiring, AddressRewrite,
                         ::testing::Values("box", "preview", "combined", "hotwords", "wrapped-hotwords",
                                           "settings"),
                         RowName());

// ---------------------------------------------------------------------------------------------

struct NumbersCase {
    std::string name;
    SettingTexts texts;
    std::string expected;
};

class DerivedNumberLines : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(DerivedNumberLines, ListsTheFiveNumbersInOrder) {
    const RunResult run = runInProcess(joined(setArguments(GetParam().texts), {"--print", "numbers"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DerivedNumberLines,
    ::testing::Values(
        NumbersCase{"nominal: defaults",
                    {},
                    "outerWidth=275\ntopShift=155\nrightShift=0\nboxInputWidth=200\npreviewInputWidth=200\n"},
        NumbersCase{"nominal: borders, image width and margins",
                    {{"edtwenbenkuan", "200"},
                     {"edtanniukuan", "75"},
                     {"cbbxiankuan", "2"},
                     {"edtwenbentukuan", "30"},
                     {"edtzidingyigao", "150"},
                     {"edtdingbianju", "20"},
                     {"edtyoubianju", "10"}},
                    "outerWidth=313\ntopShift=135\nrightShift=-24\nboxInputWidth=170\npreviewInputWidth=196\n"},
        NumbersCase{"edge: top margin past the banner height gives a negative shift",
                    {{"edtdingbianju", "200"}},
                    "outerWidth=275\ntopShift=-45\nrightShift=0\nboxInputWidth=200\npreviewInputWidth=200\n"},
        NumbersCase{"edge: hexadecimal and blank-led texts are whole numbers",
                    {{"edtwenbenkuan", "$1F"}, {"edtanniukuan", "  0x1F"}},
                    "outerWidth=62\ntopShift=155\nrightShift=0\nboxInputWidth=31\npreviewInputWidth=31\n"}),
    RowName());

// ---------------------------------------------------------------------------------------------

TEST(SettingsTemplate, ListsEveryFieldInWindowOrderWithItsText) {
    const RunResult run = runInProcess({"--print", "settings"});
    const nlohmann::ordered_json document = parsedTemplate(run);
    const Settings defaults = defaultSettings();
    ASSERT_EQ(document.size(), settingFields().size());
    auto item = document.items().begin();
    for (const SettingField& field : settingFields()) {
        EXPECT_EQ(item.key(), field.name);
        EXPECT_EQ(item.value(), defaults.*field.text) << field.name;
        ++item;
    }
    EXPECT_NE(run.out.find("\n  \"edtgaodu\": \"35\",\n"), std::string::npos) << "one setting per line";
    EXPECT_TRUE(run.out.ends_with("}\n"));
    EXPECT_EQ(run.err, "");
}

TEST(SettingsTemplate, EndsWithTheLayout) {
    const RunResult run = runInProcess({"--set", "chkxiandai=1", "--print", "settings"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("  \"edtdingbianju\": \"0\",\n  \"chkxiandai\": \"1\"\n}\n")) << run.out;
}

TEST(SettingsTemplate, KeepsNonAsciiTextUnescaped) {
    const RunResult run = runInProcess({"--set", "edtanniuwenzi=搜索", "--print", "settings"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"edtanniuwenzi\": \"搜索\""), std::string::npos) << run.out;
}

TEST(SettingsTemplate, IsWrittenEvenWhenWholeNumbersAreInvalid) {
    const RunResult run = runInProcess({"--set", "edtwenbenkuan=abc", "--set", "edtgaodu=", "--print", "settings"});
    const nlohmann::ordered_json document = parsedTemplate(run);
    EXPECT_EQ(document["edtwenbenkuan"], "abc");
    EXPECT_EQ(document["edtgaodu"], "");
    EXPECT_EQ(run.err, "");
}

// ---------------------------------------------------------------------------------------------
// Where the settings come from, seen through the settings template.

struct SourceCase {
    std::string name;
    std::vector<std::string> args;  // "{file}" stands for a file holding `json`
    std::string json;               // also given on standard input
    SettingTexts expected;
};

class SettingsSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SettingsSource, GivesTheEffectiveSettings) {
    const SourceCase& row = GetParam();
    const TempDir dir;
    const std::string file = dir.write("settings.json", row.json);
    std::vector<std::string> args = joined(row.args, {"--print", "settings"});
    for (std::string& arg : args) {
        if (arg == "{file}") arg = file;
    }
    const nlohmann::ordered_json document = parsedTemplate(runInProcess(args, row.json));
    for (const auto& [name, text] : row.expected) EXPECT_EQ(document[name], text) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SettingsSource,
    ::testing::Values(
        SourceCase{"nominal: a file sets its keys and the others keep their defaults",
                   {"--settings", "{file}"},
                   R"({"edtgaodu": "40", "edtreci": "甲|乙"})",
                   {{"edtgaodu", "40"}, {"edtreci", "甲|乙"}, {"edtanniuwenzi", "Search"}}},
        SourceCase{"nominal: - reads standard input",
                   {"--settings", "-"},
                   R"({"edtgaodu": "40"})",
                   {{"edtgaodu", "40"}, {"edtanniuwenzi", "Search"}}},
        SourceCase{"nominal: --set applies after the file even when given before it",
                   {"--set", "edtgaodu=50", "--settings", "{file}"},
                   R"({"edtgaodu": "40", "edtreci": "a"})",
                   {{"edtgaodu", "50"}, {"edtreci", "a"}}},
        SourceCase{"nominal: several --set apply in order",
                   {"--set", "edtgaodu=1", "--set", "edtreci=x", "--set", "edtgaodu=2"},
                   "",
                   {{"edtgaodu", "2"}, {"edtreci", "x"}}},
        SourceCase{"edge: the value is everything after the first =",
                   {"--set", "edtguanjianzi=a=b="},
                   "",
                   {{"edtguanjianzi", "a=b="}}},
        SourceCase{"edge: an empty value", {"--set", "edtreci="}, "", {{"edtreci", ""}}},
        SourceCase{"edge: JSON escapes give their characters",
                   {"--settings", "{file}"},
                   R"({"mmozidingyi": "<p>\r\n\u641c\"\\</p>"})",
                   {{"mmozidingyi", "<p>\r\n搜\"\\</p>"}}},
        SourceCase{"edge: an empty object keeps every default",
                   {"--settings", "{file}"},
                   "{}",
                   {{"edtgaodu", "35"}, {"edtdizhi", "http://pelmora.taobao.com"}}}),
    RowName());

// ---------------------------------------------------------------------------------------------

TEST(BoxCodeFile, IsTakenByteForByteIntoTheCombinedCode) {
    const TempDir dir;
    const std::string boxCode = "<b>https://keep</b>\n\r\0\xFF end"s;
    const RunResult run = runInProcess(joined(setArguments(kVariedShop),
                                              {"--print", "combined", "--box-code", dir.write("box.html", boxCode)}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, combinedCode(settingsWith(kVariedShop), boxCode));
    EXPECT_NE(run.out.find(boxCode), std::string::npos);
}

TEST(BoxCodeFile, EmptyFileLeavesThePositioningBlockEmpty) {
    const TempDir dir;
    const RunResult run = runInProcess({"--print", "combined", "--box-code", dir.write("box.html", "")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("float:right\"></div></div>")) << run.out;
}

// ---------------------------------------------------------------------------------------------

class InvalidWidth : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidWidth, StopsBeforeAnyOutput) {
    const RunResult run = runInProcess({"--set", "edtwenbenkuan=abc", "--print", GetParam()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "'abc' is not a valid integer value\n");
}

INSTANTIATE_TEST_SUITE_P(InvalidNumbers, InvalidWidth, ::testing::ValuesIn(kWhatsThatComputeNumbers),
                         RowName());

struct InvalidNumberCase {
    std::string name;
    SettingTexts texts;
    std::string print;
    std::string message;  // empty when the output is written
};

class InvalidNumber : public ::testing::TestWithParam<InvalidNumberCase> {};

TEST_P(InvalidNumber, ReportsTheFirstInvalidTextAsTyped) {
    const InvalidNumberCase& row = GetParam();
    const RunResult run = runInProcess(joined(setArguments(row.texts), {"--print", row.print}));
    if (row.message.empty()) {
        EXPECT_EQ(run.status, 0);
        // Written output may come with warnings, never with an error.
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("pelmora-gen: warning: ")) << line;
        EXPECT_FALSE(run.out.empty());
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.message);
    }
}

const SettingTexts kBadHeight = {{"edtgaodu", "x"}};

INSTANTIATE_TEST_SUITE_P(
    InvalidNumbers, InvalidNumber,
    ::testing::Values(
        InvalidNumberCase{"errors: the width is named when width and button width are invalid",
                          {{"edtanniukuan", "b?"}, {"edtwenbenkuan", "w?"}}, "numbers",
                          "'w?' is not a valid integer value\n"},
        InvalidNumberCase{"errors: an empty text shows as nothing between the apostrophes",
                          {{"edtyoubianju", ""}}, "box", "'' is not a valid integer value\n"},
        InvalidNumberCase{"errors: a trailing blank is kept in the message", {{"edtdingbianju", "35 "}}, "box",
                          "'35 ' is not a valid integer value\n"},
        InvalidNumberCase{"errors: an invalid height fails preview", kBadHeight, "preview",
                          "'x' is not a valid integer value\n"},
        InvalidNumberCase{"edge: an invalid height does not fail combined", kBadHeight, "combined", ""},
        InvalidNumberCase{"edge: an invalid height does not fail box", kBadHeight, "box", ""},
        InvalidNumberCase{"edge: an invalid height does not fail wrapped-hotwords", kBadHeight,
                          "wrapped-hotwords", ""},
        InvalidNumberCase{"edge: an invalid height does not fail numbers", kBadHeight, "numbers", ""},
        InvalidNumberCase{"errors: the modern box reads the height as a number", modern(kBadHeight), "box",
                          "'x' is not a valid integer value\n"},
        InvalidNumberCase{"errors: the modern combined code reads the height as a number", modern(kBadHeight),
                          "combined", "'x' is not a valid integer value\n"},
        InvalidNumberCase{"errors: the modern preview reads the banner width as a number",
                          modern({{"edtzidingyikuan", "950px"}}), "preview", "'950px' is not a valid integer value\n"},
        InvalidNumberCase{"edge: the modern box does not read the banner width", modern({{"edtzidingyikuan", "950px"}}),
                          "box", ""},
        InvalidNumberCase{"edge: the classic preview writes the banner width as typed", {{"edtzidingyikuan", "950px"}},
                          "preview", ""}),
    RowName());

// ---------------------------------------------------------------------------------------------

struct UsageCase {
    std::string name;
    std::vector<std::string> args;  // "{dir}" stands for a folder holding settings.json and box.html
    std::string json;               // the text of settings.json, also given on standard input
    std::vector<std::string> culprits;
};

std::string withDir(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
        text.replace(at, 5, dir);
    }
    return text;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, NamesTheCulpritAndWritesNothing) {
    const UsageCase& row = GetParam();
    const TempDir dir;
    dir.write("settings.json", row.json);
    dir.write("box.html", "<form></form>");
    std::vector<std::string> args;
    for (const std::string& arg : row.args) args.push_back(withDir(arg, dir.path().string()));

    const RunResult run = runInProcess(args, row.json);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(run.err.starts_with("pelmora-gen: ")) << run.err;
    const std::size_t firstLineEnd = run.err.find('\n');
    const std::string message = run.err.substr(0, firstLineEnd);
    const std::string rest = run.err.substr(firstLineEnd + 1);
    for (const std::string& culprit : row.culprits) {
        EXPECT_NE(message.find(withDir(culprit, dir.path().string())), std::string::npos)
            << "culprit: " << culprit << "\nmessage: " << message;
    }
    EXPECT_TRUE(rest.starts_with("usage: pelmora-gen ")) << run.err;
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << "one usage line";
}

std::string byteAfter(const std::string& text, char mark) { return "at byte " + std::to_string(text.find(mark) + 1); }

const std::string kMisplacedValue = "{\n  \"edtreci\": @}";

INSTANTIATE_TEST_SUITE_P(
    Usage, UsageError,
    ::testing::Values(
        UsageCase{"usage: unknown setting in the file",
                  {"--settings", "{dir}/settings.json"},
                  R"({"edtdizhi": "x", "bogus": "1"})",
                  {"'bogus'", "{dir}/settings.json"}},
        UsageCase{"usage: unknown setting in --set", {"--set", "bogus=1"}, "", {"'bogus'", "--set"}},
        UsageCase{"usage: --set without =", {"--set", "edtreci"}, "", {"'edtreci'", "NAME=VALUE"}},
        UsageCase{"usage: a number value", {"--settings", "-"}, R"({"edtgaodu": 35})", {"'edtgaodu'", "number"}},
        UsageCase{"usage: a null value", {"--settings", "-"}, R"({"edtreci": null})", {"'edtreci'", "null"}},
        UsageCase{"usage: an object value", {"--settings", "-"}, R"({"edtreci": {}})", {"'edtreci'", "object"}},
        UsageCase{"usage: a document that is an array", {"--settings", "-"}, R"(["edtreci"])",
                  {"standard input", "array"}},
        UsageCase{"usage: a document that is a string", {"--settings", "-"}, R"("edtreci")",
                  {"standard input", "string"}},
        UsageCase{"usage: a NUL character in a --set value", {"--set", "edtreci=a\0b"s}, "", {"'edtreci'", "NUL"}},
        UsageCase{"usage: a NUL character in a file value",
                  {"--settings", "{dir}/settings.json"},
                  R"({"edtreci": "a\u0000b"})",
                  {"'edtreci'", "NUL"}},
        UsageCase{"usage: malformed JSON names the byte",
                  {"--settings", "{dir}/settings.json"},
                  kMisplacedValue,
                  {"malformed JSON", "{dir}/settings.json", byteAfter(kMisplacedValue, '@')}},
        UsageCase{"usage: a number too large to read",
                  {"--settings", "-"},
                  R"({"edtgaodu": 1e999999})",
                  {"unreadable JSON", "standard input", "number overflow"}},
        UsageCase{"usage: empty settings text", {"--settings", "-"}, "", {"malformed JSON", "standard input"}},
        UsageCase{"usage: invalid UTF-8 inside a JSON string",
                  {"--settings", "-"},
                  "{\"edtreci\": \"\xFF\"}",
                  {"malformed JSON", "UTF-8"}},
        UsageCase{"usage: unknown WHAT", {"--print", "html"}, "", {"'html'", "--print"}},
        UsageCase{"usage: unknown option", {"--verbose"}, "", {"'--verbose'"}},
        UsageCase{"usage: an option written with =", {"--print=box"}, "", {"'--print=box'"}},
        UsageCase{"usage: an argument that is no option", {"box"}, "", {"'box'"}},
        UsageCase{"usage: an unknown option before --version", {"--verbose", "--version"}, "", {"'--verbose'"}},
        UsageCase{"usage: --settings without its file", {"--settings"}, "", {"--settings"}},
        UsageCase{"usage: --from-code without its file", {"--from-code"}, "", {"--from-code"}},
        UsageCase{"usage: a code and a settings file both from standard input",
                  {"--from-code", "-", "--settings", "-"},
                  "",
                  {"--from-code -", "--settings -", "standard input"}},
        UsageCase{"usage: --set without its assignment", {"--print", "box", "--set"}, "", {"--set"}},
        UsageCase{"usage: --print without its WHAT", {"--print"}, "", {"--print"}},
        UsageCase{"usage: --box-code without its file", {"--print", "combined", "--box-code"}, "", {"--box-code"}},
        UsageCase{"usage: missing settings file",
                  {"--settings", "{dir}/none.json"},
                  "",
                  {"'{dir}/none.json'", std::strerror(ENOENT)}},
        UsageCase{"usage: settings path is a folder", {"--settings", "{dir}"}, "", {"'{dir}'", std::strerror(EISDIR)}},
        UsageCase{"usage: missing box code file",
                  {"--print", "combined", "--box-code", "{dir}/none.html"},
                  "",
                  {"'{dir}/none.html'", std::strerror(ENOENT)}},
        UsageCase{"usage: --box-code with box", {"--box-code", "{dir}/box.html"}, "", {"--box-code", "box"}},
        UsageCase{"usage: --box-code with settings, given first",
                  {"--box-code", "{dir}/box.html", "--print", "settings"},
                  "",
                  {"--box-code", "settings"}},
        UsageCase{"usage: a setting that is not UTF-8 in the settings template",
                  {"--set", "edtreci=\xC3(", "--print", "settings"},
                  "",
                  {"'edtreci'", "UTF-8"}},
        UsageCase{"usage: a control character in the culprit stays on one line",
                  {"--set", "edt\nreci=1"},
                  "",
                  {"'edt\\x0Areci'"}},
        UsageCase{"usage: a layout that is neither 0 nor 1 in --set", {"--set", "chkxiandai=2"}, "",
                  {"'chkxiandai'", "--set", "'0' or '1'", "'2'"}},
        UsageCase{"usage: a layout that is neither 0 nor 1 in a file",
                  {"--settings", "{dir}/settings.json"},
                  R"({"chkxiandai": "true"})",
                  {"'chkxiandai'", "{dir}/settings.json", "'0' or '1'", "'true'"}},
        UsageCase{"usage: wrapped-hotwords in the modern layout", {"--set", "chkxiandai=1", "--print", "wrapped-hotwords"},
                  "", {"wrapped-hotwords", "classic", "chkxiandai"}},
        UsageCase{"usage: a layout that is no choice wins over an invalid whole number",
                  {"--set", "edtwenbenkuan=x", "--set", "chkxiandai=", "--print", "box"},
                  "",
                  {"'chkxiandai'"}},
        UsageCase{"usage: bad usage wins over an invalid whole number",
                  {"--set", "edtwenbenkuan=x", "--print", "html"},
                  "",
                  {"'html'"}}),
    RowName());

// ---------------------------------------------------------------------------------------------
// The settings template fed back with --settings gives the same outputs as the settings it shows.

struct RoundTripCase {
    std::string name;
    SettingTexts texts;
};

class SettingsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SettingsRoundTrip, GivesTheSameOutputs) {
    const TempDir dir;
    const std::vector<std::string> sets = setArguments(GetParam().texts);
    const RunResult shown = runInProcess(joined(sets, {"--print", "settings"}));
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string file = dir.write("template.json", shown.out);
    for (const std::string& what : kEveryWhat) {
        SCOPED_TRACE(what);
        const RunResult direct = runInProcess(joined(sets, {"--print", what}));
        const RunResult fedBack = runInProcess({"--settings", file, "--print", what});
        EXPECT_EQ(fedBack.status, direct.status);
        EXPECT_EQ(fedBack.out, direct.out);
        EXPECT_EQ(fedBack.err, direct.err);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoundTrip, SettingsRoundTrip,
    ::testing::Values(
        RoundTripCase{"nominal: defaults", {}},
        RoundTripCase{"nominal: an https address", kHttpsShop},
        RoundTripCase{"nominal: varied settings", kVariedShop},
        RoundTripCase{"edge: Chinese, quotes, backslashes and line breaks",
                      {{"edtreci", "热销 \"a|b\" c\\d"},
                       {"edtanniuwenzi", "搜索"},
                       {"mmozidingyi", "<img\r\nsrc=\"x.png\"\r>\n"}}},
        RoundTripCase{"edge: control characters", {{"edtguanjianzi", "\t\x01\x1F\x7F"}}},
        RoundTripCase{"errors: an invalid width", {{"edtwenbenkuan", "2OO"}}},
        RoundTripCase{"errors: an invalid height", kBadHeight},
        RoundTripCase{"nominal: the modern layout", modern(kVariedShop)},
        RoundTripCase{"errors: an invalid height in the modern layout", modern(kBadHeight)}),
    RowName());

// ---------------------------------------------------------------------------------------------

TEST(Help, PrintsUsageWithEveryWhatAndSucceeds) {
    const RunResult run = runInProcess({"--print", "numbers", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("usage: pelmora-gen [--from-code FILE] [--settings FILE]")) << run.out;
    for (const std::string& what : kEveryWhat) EXPECT_NE(run.out.find(what), std::string::npos) << what;
    EXPECT_NE(run.out.find("\n  --version "), std::string::npos) << run.out;
}

struct VersionCase {
    std::string name;
    std::vector<std::string> args;
};

class Version : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Version, PrintsTheProjectVersionAndSucceeds) {
    const RunResult run = runInProcess(GetParam().args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "pelmora-gen " PELMORA_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Version, Version,
    ::testing::Values(
        VersionCase{"nominal: alone", {"--version"}},
        VersionCase{"nominal: after other options", {"--set", "edtreci=a", "--print", "numbers", "--version"}},
        VersionCase{"edge: the arguments after it are not read", {"--version", "--bogus", "--print"}},
        VersionCase{"edge: settings given before it are not read",
                    {"--settings", "/nonexistent/settings.json", "--set", "edtwenbenkuan=x", "--version"}},
        VersionCase{"edge: --help after it is not read", {"--version", "--help"}}),
    RowName());

// ---------------------------------------------------------------------------------------------
// Settings the code will not show as they say are named on standard error; the text is written
// all the same.

TEST(GeneratorWarnings, GoToStandardErrorWithExitStatusZero) {
    const RunResult run = runInProcess({"--set", "chkxiandai=1", "--set", "cbbxiankuan=20", "--set", "edtdingbianju=-3",
                                        "--print", "box"});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(run.err,
              "pelmora-gen: warning: cbbxiankuan: a border of 20 px is more than half the height of 35 px: the "
              "controls grow taller than the height\n"
              "pelmora-gen: warning: edtdingbianju: a top margin of -3 px is negative: the banner cuts off the top "
              "of the search box\n");
}

TEST(GeneratorWarnings, AreLeftOutOnRequestAndForTheSettingsTemplate) {
    const std::vector<std::string> odd = {"--set", "chkxiandai=1", "--set", "cbbxiankuan=20"};
    const RunResult warned = runInProcess(joined(odd, {"--print", "combined"}));
    const RunResult quiet = runInProcess(joined(odd, {"--print", "combined", "--no-warnings"}));
    EXPECT_NE(warned.err, "");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, warned.out);
    const RunResult settings = runInProcess(joined(odd, {"--print", "settings"}));
    EXPECT_EQ(settings.status, 0);
    EXPECT_EQ(settings.err, "");
}

TEST(GeneratorWarnings, NameAnAddressCopiedFromTheBrowser) {
    const RunResult run = runInProcess(
        {"--set", "chkxiandai=1", "--set", "edtdizhi=https://shop.taobao.com/index.htm?spm=a1z10", "--print", "box"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("action=\"https://shop.taobao.com/index.htm?spm=a1z10/search.htm?"), std::string::npos);
    EXPECT_EQ(run.err,
              "pelmora-gen: warning: edtdizhi: the shop address https://shop.taobao.com/index.htm?spm=a1z10 goes on "
              "with /index.htm?spm=a1z10 after the shop's host: the code puts /search.htm after it, which does not "
              "open the shop's search; keep https://shop.taobao.com alone\n");
}

TEST(GeneratorWarnings, AnInvalidNumberIsAnErrorNotAWarning) {
    const RunResult run = runInProcess({"--set", "chkxiandai=1", "--set", "edtgaodu=35px"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------------------------
// A settings file longer than one may be is refused before it is parsed, with exit status 1, as a
// code too long to read is; of an endless one no more is read than it takes to tell.

const std::string kSizeLimitMessage =
    " is larger than the 16 MiB (16777216 bytes) a settings file may hold: nothing is read from it (设置文件超过 16 "
    "MiB，没有读取)\n";

struct SizeCase {
    std::string name;
    std::string settingsArgument;  // "{dir}" stands for the folder holding settings.json
    std::size_t bytes;             // of settings.json, also given on standard input
    int status;
    std::string err;
};

class SettingsFileSize : public ::testing::TestWithParam<SizeCase> {};

// The text: {"edtreci":"a"} and blanks up to the size.
TEST_P(SettingsFileSize, IsCheckedBeforeTheFileIsRead) {
    const SizeCase& row = GetParam();
    const std::string head = R"({"edtreci":"a"})";
    const std::string json = head + std::string(row.bytes - head.size(), ' ');
    const TempDir dir;
    dir.write("settings.json", json);
    const RunResult run = runInProcess(
        {"--settings", withDir(row.settingsArgument, dir.path().string()), "--print", "hotwords", "--no-warnings"}, json);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, withDir(row.err, dir.path().string()));
    if (row.status == 0) {
        EXPECT_NE(run.out.find(">a</a>"), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(run.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limit, SettingsFileSize,
    ::testing::Values(
        SizeCase{"errors: a file one byte too long", "{dir}/settings.json", kMostSettingsFileBytes + 1, 1,
                 "pelmora-gen: '{dir}/settings.json'" + kSizeLimitMessage},
        SizeCase{"errors: standard input one byte too long", "-", kMostSettingsFileBytes + 1, 1,
                 "pelmora-gen: standard input" + kSizeLimitMessage},
        SizeCase{"errors: an endless file", "/dev/zero", 16, 1, "pelmora-gen: '/dev/zero'" + kSizeLimitMessage},
        SizeCase{"edge: a file of the greatest size", "{dir}/settings.json", kMostSettingsFileBytes, 0, ""},
        SizeCase{"edge: standard input of the greatest size", "-", kMostSettingsFileBytes, 0, ""}),
    RowName());

// A megabyte of custom code cut short is named by its byte in one short line.
TEST(SettingsFileErrors, ACutShortFileGivesOneShortLine) {
    const std::string json = "{\"mmozidingyi\": \"" + std::string(1 << 20, 'x');
    const RunResult run = runInProcess({"--settings", "-"}, json);
    EXPECT_EQ(run.status, 2);
    const std::string message = run.err.substr(0, run.err.find('\n'));
    EXPECT_TRUE(message.starts_with("pelmora-gen: malformed JSON in standard input at byte 1048594: ")) << message;
    EXPECT_LT(message.size(), 300U);
}

}  // namespace
}  // namespace pelmora::testing
