#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "codegen/settingsfile.h"

namespace pelmora::testing {
namespace {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the installed-to-be program itself, with `input` on standard input.
RunResult runProgram(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
    std::string command = shellQuoted(PELMORA_GEN_PATH);
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    const std::filesystem::path& folder = dir.path();
    command += " <" + shellQuoted(dir.write("stdin", input)) + " >" + shellQuoted((folder / "stdout").string()) +
               " 2>" + shellQuoted((folder / "stderr").string());
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, readBytes(folder / "stdout"), readBytes(folder / "stderr")};
}

struct ProgramCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::function<std::string()> expectedOut;
    std::string errStart;
};

// The classic code's address is an http one, which a page served over https warns about.
const std::string kClassicAddressWarning =
    "pelmora-gen: warning: edtdizhi: the shop address http://pelmora.taobao.com is an http one: searching from an "
    "https shop page, the browser warns that the form is not secure (the modern layout uses https)\n";

// A text written out by hand for the modern layout.
std::string goldenText(const std::string& name) {
    return readBytes(std::filesystem::path(PELMORA_GOLDEN_DIR) / name);
}

Settings withHotWords(const std::string& hotWords) {
    Settings settings = defaultSettings();
    settings.edtreci = hotWords;
    return settings;
}

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, ExitsWithItsStatusAndWritesExactBytes) {
    const ProgramCase& row = GetParam();
    const TempDir dir;
    const RunResult run = runProgram(dir, row.args, row.input);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_EQ(run.out, row.expectedOut());
    EXPECT_TRUE(run.err.starts_with(row.errStart)) << run.err;
    if (row.errStart.empty()) {
        EXPECT_EQ(run.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Binary, Program,
    ::testing::Values(
        ProgramCase{"nominal: preview page with CR LF line ends",
                    {"--print", "preview"},
                    "",
                    0,
                    [] { return previewPage(generatePreview(defaultSettings())); },
                    kClassicAddressWarning},
        ProgramCase{"nominal: hot words from standard input",
                    {"--settings", "-", "--print", "hotwords"},
                    R"({"edtreci": "甲 乙|丙"})",
                    0,
                    [] { return generatePreview(withHotWords("甲 乙|丙")).hotWordsBlock; },
                    kClassicAddressWarning},
        ProgramCase{"nominal: warnings left out",
                    {"--no-warnings", "--print", "hotwords"},
                    "",
                    0,
                    [] { return generatePreview(defaultSettings()).hotWordsBlock; },
                    ""},
        ProgramCase{"nominal: the modern combined code",
                    {"--set", "chkxiandai=1", "--print", "combined"},
                    "",
                    0,
                    [] { return goldenText("modern-combined-defaults.html"); },
                    ""},
        ProgramCase{"nominal: the modern search box code from a settings file on standard input",
                    {"--settings", "-"},
                    R"({"chkxiandai": "1", "edtwenbenkuan": "120", "edtanniukuan": "40", "edtgaodu": "24",
                        "edtreci": ""})",
                    0,
                    [] { return goldenText("modern-searchbox-small-no-hot-words.html"); },
                    ""},
        ProgramCase{"usage: a layout that is neither 0 nor 1 exits 2",
                    {"--set", "chkxiandai=2", "--print", "combined"},
                    "",
                    2,
                    [] { return std::string(); },
                    "pelmora-gen: setting 'chkxiandai' in --set must be '0' or '1', not '2'\nusage: pelmora-gen "},
        ProgramCase{"usage: a layout in a settings file that is neither 0 nor 1 exits 2",
                    {"--settings", "-"},
                    R"({"chkxiandai": "modern"})",
                    2,
                    [] { return std::string(); },
                    "pelmora-gen: setting 'chkxiandai' in standard input must be '0' or '1', not 'modern'\n"},
        ProgramCase{"errors: an invalid whole number exits 1",
                    {"--set", "edtwenbenkuan=wide"},
                    "",
                    1,
                    [] { return std::string(); },
                    "'wide' is not a valid integer value\n"},
        ProgramCase{"nominal: the settings of a combined code on standard input",
                    {"--from-code", "-", "--print", "settings"},
                    combinedCode(defaultSettings(), generatePreview(defaultSettings()).searchBoxCode),
                    0,
                    [] { return formatSettingsFile(defaultSettings()); },
                    ""},
        ProgramCase{"errors: a code with no search box exits 1",
                    {"--from-code", "-"},
                    "<html><body><p>shop</p></body></html>",
                    1,
                    [] { return std::string(); },
                    "pelmora-gen: standard input holds no search box this program writes\n"},
        ProgramCase{"nominal: the version",
                    {"--version"},
                    "",
                    0,
                    [] { return std::string("pelmora-gen " PELMORA_VERSION "\n"); },
                    ""},
        ProgramCase{"errors: a settings file one byte too long exits 1",
                    {"--settings", "-"},
                    "{}" + std::string(kMostSettingsFileBytes - 1, ' '),
                    1,
                    [] { return std::string(); },
                    "pelmora-gen: standard input is larger than the 16 MiB (16777216 bytes) a settings file may hold: "
                    "nothing is read from it (设置文件超过 16 MiB，没有读取)\n"},
        ProgramCase{"warnings: a colour that is none",
                    {"--set", "chkxiandai=1", "--set", "edtsexi=#12345", "--print", "hotwords"},
                    "",
                    0,
                    [] {
                        Settings settings = defaultSettings();
                        settings.chkxiandai = "1";
                        settings.edtsexi = "#12345";
                        return generatePreview(settings).hotWordsBlock;
                    },
                    "pelmora-gen: warning: edtsexi: #12345 is no CSS colour: the browser drops the style that holds "
                    "it; write a colour such as #f30, red or rgb(255, 51, 0)\n"},
        ProgramCase{"usage: an unknown option exits 2", {"--bogus"}, "", 2, [] { return std::string(); },
                    "pelmora-gen: unknown option '--bogus'\nusage: pelmora-gen "}),
    RowName());

TEST(ProgramBytes, PreviewBytesEndEveryLineWithCrLf) {
    const TempDir dir;
    const RunResult run = runProgram(dir, {"--print", "preview"}, "");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.out.ends_with("\r\n"));
    for (std::size_t lf = run.out.find('\n'); lf != std::string::npos; lf = run.out.find('\n', lf + 1)) {
        EXPECT_TRUE(lf > 0 && run.out[lf - 1] == '\r') << "bare LF at byte " << lf;
    }
}

TEST(ProgramBytes, HelpExitsZero) {
    const TempDir dir;
    const RunResult run = runProgram(dir, {"--help"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("usage: pelmora-gen ")) << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace pelmora::testing
