#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli_test_support.h"
#include "codegen/settingsfile.h"
#include "codegen/warnings.h"

// pelmora-gen --from-code: the settings a code holds, as the start of what it writes.
namespace pelmora::testing {
namespace {

// A shop's settings the modern code holds exactly: an https address, numbers in decimal.
Settings modernShop() {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    s.edtdizhi = "https://shop123.taobao.com";
    s.edtguanjianzi = "A&B \"连衣裙\"";
    s.edtreci = "连衣裙 女|T恤";
    s.cbbxiankuan = "2";
    s.edtdingbianju = "20";
    s.mmozidingyi = "<a href=\"https://shop123.taobao.com/\"><img src=\"banner.jpg\"></a>";
    return s;
}

std::string combinedOf(const Settings& s) {
    const Preview preview = generatePreview(s);
    return combinedCode(preview.settings, preview.searchBoxCode);
}

std::string boxOf(const Settings& s) { return generatePreview(s).searchBoxCode; }

std::string warningLines(const std::vector<std::string>& texts) {
    std::string lines;
    for (const std::string& text : texts) lines += "pelmora-gen: warning: " + text + "\n";
    return lines;
}

std::string layoutWarningLines(const Settings& s) {
    std::vector<std::string> texts;
    for (const LayoutWarning& warning : layoutWarnings(generatePreview(s))) texts.push_back(warning.english);
    return warningLines(texts);
}

TEST(FromCode, WritesTheSettingsTheCodeHolds) {
    const TempDir dir;
    const std::string code = dir.write("banner.html", combinedOf(modernShop()));
    const RunResult run = runInProcess({"--from-code", code, "--print", "settings"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, formatSettingsFile(modernShop()));
}

// The settings file written from a code gives the code again, byte for byte.
TEST(FromCode, TheSettingsFileWrittenGivesTheCodeAgain) {
    for (const bool modern : {false, true}) {
        Settings typed = modernShop();
        typed.chkxiandai = modern ? "1" : "0";
        typed.edtdizhi = "http://shop123.taobao.com";
        const TempDir dir;
        const std::string code = dir.write("banner.html", combinedOf(typed));
        const RunResult written = runInProcess({"--from-code", code, "--print", "settings", "--no-warnings"});
        ASSERT_EQ(written.status, 0) << written.err;
        const std::string settings = dir.write("shop.json", written.out);
        const RunResult again = runInProcess({"--settings", settings, "--print", "combined", "--no-warnings"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, combinedOf(typed)) << (modern ? "modern" : "classic");
    }
}

// A settings file and each --set apply over the code's settings, as over the defaults.
TEST(FromCode, SettingsFileAndSetApplyOverTheCode) {
    const TempDir dir;
    const std::string code = dir.write("banner.html", combinedOf(modernShop()));
    const std::string settings = dir.write("more.json", R"({"edtanniuwenzi": "搜索", "edtreci": "x"})");
    const RunResult run =
        runInProcess({"--set", "edtreci=春装", "--from-code", code, "--settings", settings, "--print", "settings"});
    EXPECT_EQ(run.status, 0) << run.err;
    Settings expected = modernShop();
    expected.edtanniuwenzi = "搜索";
    expected.edtreci = "春装";
    EXPECT_EQ(run.out, formatSettingsFile(expected));
}

TEST(FromCode, ReadsStandardInputAndWritesTheSameCode) {
    const std::string code = combinedOf(modernShop());
    const RunResult run = runInProcess({"--from-code", "-", "--print", "combined"}, code);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, code);
    EXPECT_EQ(run.err, layoutWarningLines(modernShop()));
}

// What the code cannot give back is named before the warnings about the code written, and
// --no-warnings leaves out only those.
TEST(FromCode, NamesWhatItCouldNotReadAndStillSucceeds) {
    Settings typed = defaultSettings();
    typed.edtguanjianzi = "Zor\">vik";
    const std::string quoteWarning =
        "edtguanjianzi: its text holds a double quote, which ends its attribute early in the classic code: read up to "
        "the quote, as a browser reads it";
    const std::string banner = "the search box code alone holds no banner: kept as it was";
    const std::vector<std::string> read = {quoteWarning,
                                           "mmozidingyi: " + banner,
                                           "edtzidingyikuan: " + banner,
                                           "edtzidingyigao: " + banner,
                                           "edtyoubianju: " + banner,
                                           "edtdingbianju: " + banner};
    Settings readBack = typed;
    readBack.edtguanjianzi = "Zor";

    const RunResult run = runInProcess({"--from-code", "-"}, boxOf(typed));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, boxOf(readBack));
    EXPECT_EQ(run.err, warningLines(read) + layoutWarningLines(readBack));

    const RunResult quiet = runInProcess({"--from-code", "-", "--no-warnings"}, boxOf(typed));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, warningLines(read));
}

struct Unread {
    std::string name;
    std::optional<std::string> file;  // written to code.html
    std::string path;  // relative to the folder
    std::string message;  // after "pelmora-gen: ", "{path}" standing for the path given
};

class UnreadCode : public ::testing::TestWithParam<Unread> {};

TEST_P(UnreadCode, ExitsOneWithItsMessageAndWritesNothing) {
    const Unread& row = GetParam();
    const TempDir dir;
    if (row.file) dir.write("code.html", *row.file);
    const std::string path = (dir.path() / row.path).string();
    std::string message = row.message;
    message.replace(message.find("{path}"), 6, path);
    for (const std::string_view what : {"box", "settings"}) {
        const RunResult run = runInProcess({"--from-code", path, "--print", std::string(what)});
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, "pelmora-gen: " + message + "\n") << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UnreadCode,
    ::testing::Values(
        Unread{"errors: a missing file", std::nullopt, "none.html",
               std::string("cannot read '{path}': ") + std::strerror(ENOENT)},
        Unread{"errors: a folder", std::nullopt, ".", std::string("cannot read '{path}': ") + std::strerror(EISDIR)},
        Unread{"errors: a page without a search box", "<p>Welcome</p>", "code.html",
               "'{path}' holds no search box this program writes"},
        Unread{"errors: an empty file", "", "code.html", "'{path}' holds no search box this program writes"},
        Unread{"errors: binary bytes", std::string("GIF89a\0\0", 8), "code.html",
               "'{path}' holds a NUL byte (byte 6): it is not text"},
        Unread{"errors: a page in GBK", "<meta charset=gb2312><p>\xC4\xE3</p>", "code.html",
               "'{path}' is not UTF-8 text (at byte 24, and it says it is in gb2312): save it as UTF-8 first"}),
    RowName());

}  // namespace
}  // namespace pelmora::testing
