/*
 * Checks the line functions against one table of texts: splitLines cuts at CR LF, at a lone LF and
 * at a lone CR, and normalizeLines ends every line with CR LF. The same table drives
 * LineListWriter, which is fed the text in two pieces at every cut and must give the normalised
 * text. A second table checks holdsLineBreak and holdsLoneLineBreak on short and long texts, with
 * breaks placed at the word edges named below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/linelist.h"
#include "tests/support/normalizedlines.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

// One row of the table: the text, the lines splitLines must give (a final break adds no empty
// line) and the text normalizeLines must give.
struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::string normalized;
};

class LineList : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineList, SplitsAtEveryKindOfLineBreak) {
    const LineCase& c = GetParam();
    const auto lines = splitLines(c.text);
    // Copies the result into a vector of strings, so it compares with the row whatever element
    // type splitLines returns.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);
}

TEST_P(LineList, NormalizesToCrLfAfterEveryLine) {
    const LineCase& c = GetParam();
    // The second check feeds the normalised text back in: each CR LF already there must stay one
    // break, not become two.
    EXPECT_EQ(normalizeLines(c.text), c.normalized);
    EXPECT_EQ(normalizeLines(c.normalized), c.normalized) << "normalising twice changes nothing";
}

// Cut anywhere, even between the CR and the LF of one line break, and written piece by piece
// into a buffer that held text before, the text gives the same lines.
TEST_P(LineList, WrittenInTwoPiecesGivesTheSameLines) {
    const LineCase& c = GetParam();
    // cut runs up to size() inclusive, so an empty first piece and an empty second piece are both
    // tried; for the empty text the loop runs once.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        // The buffer starts with text ending in a lone CR, yet the expected result holds none of
        // it: the writer replaces what the buffer held, and that CR does not pair with a written
        // LF.
        std::string lines = "earlier\r";
        LineListWriter writer(lines);
        // The empty literal between the pieces must neither settle a CR still pending from the
        // first piece nor add a line.
        writer << std::string_view(c.text).substr(0, cut) << "" << std::string_view(c.text).substr(cut);
        // Expected results end their last line with CR LF, which the text itself may lack; finish
        // is called before the buffer is compared.
        writer.finish();
        EXPECT_EQ(lines, c.normalized) << "cut at " << cut;
    }
}

TEST(LineListWriter, LiteralEndingInCrLfEndsItsLine) {
    std::string lines;
    LineListWriter writer(lines);
    // Traced: "a\r" then "\nb" join into one CR LF, the literal "</a>\r\n" ends the line "b</a>",
    // the following "\n" is a new lone break that makes an empty line, and "c" gets its CR LF from
    // finish.
    writer << std::string_view("a\r") << std::string_view("\nb") << "</a>\r\n" << std::string_view("\nc");
    writer.finish();
    EXPECT_EQ(lines, "a\r\nb</a>\r\n\r\nc\r\n");
}

// Rows such as lf_cr_is_two_breaks and cr_then_crlf pin the rule that only a CR followed at once
// by an LF is one break; LF CR is two.
const LineCase kLineCases[] = {
    {"empty_has_no_lines", "", {}, ""},
    {"one_line_gains_crlf", "a", {"a"}, "a\r\n"},
    {"crlf_kept", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
    {"lone_lf", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
    {"lone_cr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
    {"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"final_break_gives_no_empty_line", "a\n", {"a"}, "a\r\n"},
    {"break_alone_is_one_empty_line", "\r\n", {""}, "\r\n"},
    {"empty_lines_in_between_kept", "a\r\n\r\n\nb", {"a", "", "", "b"}, "a\r\n\r\n\r\nb\r\n"},
    {"trailing_lone_cr", "a\r", {"a"}, "a\r\n"},
    {"other_controls_untouched", std::string("\t\0\x0b", 3), {std::string("\t\0\x0b", 3)},
     std::string("\t\0\x0b\r\n", 5)},
    {"utf8_untouched", "热搜：\n", {"热搜："}, "热搜：\r\n"},
    {"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"breaks_only", "\n\r\r\n\r", {"", "", "", ""}, "\r\n\r\n\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, LineList, ::testing::ValuesIn(kLineCases),
                         RowName());

// lineBreak: the text holds any CR or LF; loneLineBreak: it holds a CR not followed by LF, or an
// LF not preceded by CR, as the rows show.
struct BreakCase {
    const char* name;
    std::string text;
    bool lineBreak;
    bool loneLineBreak;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, AreFoundWhereverTheyStand) {
    // Both functions are checked on every row, so a text with only CR LF breaks must give true and
    // then false.
    EXPECT_EQ(holdsLineBreak(GetParam().text), GetParam().lineBreak);
    EXPECT_EQ(holdsLoneLineBreak(GetParam().text), GetParam().loneLineBreak);
}

// Texts are looked at in words of eight and four bytes: breaks at the edges of those words.
const BreakCase kBreakCases[] = {
    {"empty", "", false, false},
    {"short_without", "#f3", false, false},
    {"short_lone_lf", "a\n", true, true},
    {"four_bytes_cr_lf", "a\r\nb", true, false},
    {"seven_bytes_lone_cr_last", "abcdef\r", true, true},
    {"eight_bytes_without", "abcdefgh", false, false},
    {"nine_bytes_lf_last", "abcdefgh\n", true, true},
    {"cr_lf_split_across_words", "abcdefg\r\nijklmnop", true, false},
    {"long_cr_lf_lines", "<img \r\nsrc=\"a.png\" />\r\n<img \r\nsrc=\"b.png\" />", true, false},
    {"long_lone_cr_among_cr_lf", "<img \r\nsrc=\"a.png\" />\r<img \r\nsrc=\"b.png\" />", true, true},
    {"tab_and_nul_are_no_breaks", std::string("a\tb\0cdefghij\x0b\x0c", 14), false, false},
    {"lf_before_cr_is_two_lone_breaks", "abcdefgh\n\rijk", true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, LineBreaks, ::testing::ValuesIn(kBreakCases), RowName());

}  // namespace
}  // namespace pelmora::testing
