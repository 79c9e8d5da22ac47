/*
 * Tests how hot words are split and how the hot words block is written. splitHotWords is a
 * quote-aware splitter in which blanks and control bytes separate items as well as "|".
 * splitTypedHotWords splits only at "|", trims blanks and drops empty words. writeHotWordsBlock
 * fills a caller's buffer from a struct of words, colour, shop address and style texts, and writes
 * them verbatim by default or escaped when texts is HotWordTexts::Typed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/hotwords.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

using Items = std::vector<std::string>;

// One split case: the row name, the input text and the expected items in order.
struct SplitCase {
    const char* name;
    std::string text;
    Items items;
};

class SplitHotWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitHotWords, YieldsTheItemsInOrder) {
    EXPECT_EQ(splitHotWords(GetParam().text), GetParam().items) << "text: " << GetParam().text;
}

// For splitHotWords, control bytes such as 0x01 and 0x1f count as blanks but NUL does not, and
// bytes of 0x80 and above never delimit, so UTF-8 and even invalid bytes stay whole. An empty item
// arises between two bars, but a bar followed only by blanks ends the list: "a| " gives one item.
// Inside quotes a doubled quote yields one quote mark, and an unterminated quote keeps the rest of
// the text.
const SplitCase kSplitCases[] = {
    {"nominal_defaults", "Quellox|Brindova|Zorvik", {"Quellox", "Brindova", "Zorvik"}},
    {"nominal_empty_text", "", {}},
    {"nominal_blanks_only", "  \t ", {}},
    {"nominal_blanks_separate_words", "red shoes|bag", {"red", "shoes", "bag"}},
    {"nominal_blanks_around_bar", "a | b", {"a", "b"}},
    {"nominal_leading_blanks_skipped", "   a|b", {"a", "b"}},
    {"nominal_control_chars_are_blanks", "a\x01" "b\x1f" "c\r\nd", {"a", "b", "c", "d"}},
    {"nominal_quoted_word_keeps_blank_and_bar", "\"red shoes|x\"|bag", {"red shoes|x", "bag"}},
    {"nominal_doubled_quote_inside_quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
    {"nominal_quote_inside_plain_word_is_kept", "a\"b|c", {"a\"b", "c"}},
    {"nominal_text_after_closing_quote_starts_next_item", "\"a\"b", {"a", "b"}},
    {"nominal_empty_quoted_item", "\"\"|a", {"", "a"}},
    {"empty_items_doubled_bar", "a||b", {"a", "", "b"}},
    {"empty_items_trailing_bar", "a|", {"a", ""}},
    {"empty_items_leading_bar", "|a", {"", "a"}},
    {"empty_items_bars_only", "||", {"", "", ""}},
    {"empty_items_bar_then_blank_gives_none", "a| ", {"a"}},
    {"mend_unterminated_quote_keeps_the_rest", "a|\"red shoes", {"a", "red shoes"}},
    {"mend_unterminated_quote_collapses_doubled_quotes", "\"x\"\"y", {"x\"y"}},
    {"mend_lone_quote_gives_empty_item", "\"", {""}},
    {"utf8_words", "连衣裙|T恤 女装", {"连衣裙", "T恤", "女装"}},
    {"utf8_bytes_never_delimit", "\xE4\xBD\xA0\xC2\xA0\xE5\xA5\xBD", {"\xE4\xBD\xA0\xC2\xA0\xE5\xA5\xBD"}},
    {"robustness_invalid_utf8_kept", "\xff\xfe|\x80", {"\xff\xfe", "\x80"}},
    {"robustness_nul_is_not_a_blank", std::string("a\0b|c", 5), {std::string("a\0b", 3), "c"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SplitHotWords, ::testing::ValuesIn(kSplitCases),
                         RowName());

// The modern layout's split: at "|" only, as the field's caption says.
class SplitTypedHotWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTypedHotWords, YieldsTheWordsAsTyped) {
    EXPECT_EQ(splitTypedHotWords(GetParam().text), GetParam().items) << "text: " << GetParam().text;
}

// "|" is the only separator: blanks around each word are trimmed, blanks inside it are kept, empty
// words are dropped, and quotes, markup and line breaks stay as text.
const SplitCase kTypedSplitCases[] = {
    {"nominal_defaults", "Quellox|Brindova|Zorvik", {"Quellox", "Brindova", "Zorvik"}},
    {"nominal_empty_text", "", {}},
    {"blanks_inside_a_word_stay", "连衣裙 女|red  shoes", {"连衣裙 女", "red  shoes"}},
    {"blanks_around_a_word_dropped", " \ta \r\n| b ", {"a", "b"}},
    {"empty_words_skipped", "||a|| |b|", {"a", "b"}},
    {"blanks_only", " \t ", {}},
    {"quotes_are_text", "\"a|b\"|say \"\"x\"\"", {"\"a", "b\"", "say \"\"x\"\""}},
    {"markup_is_text", "a<b>bold</b>|</div>after", {"a<b>bold</b>", "</div>after"}},
    {"line_break_inside_a_word_stays", "a\r\nb", {"a\r\nb"}},
    {"utf8_bytes_never_delimit", "\xE4\xBD\xA0\xC2\xA0\xE5\xA5\xBD", {"\xE4\xBD\xA0\xC2\xA0\xE5\xA5\xBD"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SplitTypedHotWords, ::testing::ValuesIn(kTypedSplitCases), RowName());

TEST(HotWordsBlock, TypedTextsAreEscapedForTheirPlaces) {
    std::string block;
    // With HotWordTexts::Typed each text is escaped for the place it lands in. A ";" in the colour
    // becomes "\3B " in both the line and the link styles, and "&" in the address becomes "&amp;".
    // Each word is percent-encoded in the link address (R%26D) and HTML-escaped in the link text.
    // The trailing bar gives no third link.
    writeHotWordsBlock({.words = " R&D | a\"<b> |",
                        .colour = "red;x",
                        .shopAddress = "https://s.test/?a=1&b",
                        .lineStyle = "L;",
                        .linkStyle = "A;",
                        .colourEnd = "!important",
                        .texts = HotWordTexts::Typed},
                       block);
    // colourEnd follows the colour, and the link style comes before the colour declaration.
    const std::string link = "<a style=\"A;color:red\\3B x!important\" href=\"https://s.test/?a=1&amp;b/search.htm?keyword=";
    EXPECT_EQ(block, "<div style=\"L;color:red\\3B x!important\">热搜：" + link +
                         "R%26D\" target=\"_blank\">R&amp;D</a>&nbsp;\r\n" + link +
                         "a%22%3Cb%3E\" target=\"_blank\">a&quot;&lt;b&gt;</a>&nbsp;\r\n</div>\r\n");
}

// Links that take the line's colour by inheritance write their style alone; the line still
// writes the colour, escaped.
TEST(HotWordsBlock, LinksCanTakeTheLinesColour) {
    std::string block;
    // colourOnLinks false: the links carry only linkStyle, while the line div still writes the
    // escaped colour.
    writeHotWordsBlock({.words = "a|b",
                        .colour = "red;x",
                        .shopAddress = "https://s.test",
                        .lineStyle = "L;",
                        .linkStyle = "A",
                        .colourEnd = "!important",
                        .colourOnLinks = false,
                        .texts = HotWordTexts::Typed},
                       block);
    const std::string link = "<a style=\"A\" href=\"https://s.test/search.htm?keyword=";
    EXPECT_EQ(block, "<div style=\"L;color:red\\3B x!important\">热搜：" + link + "a\" target=\"_blank\">a</a>&nbsp;\r\n" +
                         link + "b\" target=\"_blank\">b</a>&nbsp;\r\n</div>\r\n");
}

// The block is written over what the buffer held before.
std::string blockOf(std::string_view words, std::string_view colour = "#000") {
    // Filled in advance so that the tests can see the block replace the buffer's content rather
    // than add to it.
    std::string block = "an earlier block";
    // Only the words, colour and address are set; the expected texts show the other fields'
    // defaults as the classic styles with texts written verbatim.
    writeHotWordsBlock({.words = words, .colour = colour, .shopAddress = "http://shop1.taobao.com"}, block);
    return block;
}

TEST(HotWordsBlock, DefaultsGiveFourLines) {
    const std::string expected =
        "<div style=\"font-size:12px;margin-top:5px;color:#000\">热搜："
        "<a style=\"text-decoration:none;color:#000\" href=\"http://shop1.taobao.com/search.htm?keyword=Quellox\" target=\"_blank\">Quellox</a>&nbsp;\r\n"
        "<a style=\"text-decoration:none;color:#000\" href=\"http://shop1.taobao.com/search.htm?keyword=Brindova\" target=\"_blank\">Brindova</a>&nbsp;\r\n"
        "<a style=\"text-decoration:none;color:#000\" href=\"http://shop1.taobao.com/search.htm?keyword=Zorvik\" target=\"_blank\">Zorvik</a>&nbsp;\r\n"
        "</div>\r\n";
    EXPECT_EQ(blockOf("Quellox|Brindova|Zorvik"), expected);
}

TEST(HotWordsBlock, EmptyFieldGivesTheEmptyDiv) {
    // An empty field gives a div with neither colour nor label.
    EXPECT_EQ(blockOf(""), "<div style=\"font-size:12px;margin-top:5px;\"></div>\r\n");
}

TEST(HotWordsBlock, BlanksOnlyGiveTheLabelWithoutLinks) {
    // Blanks alone give no items, yet the label and the colour are still written.
    EXPECT_EQ(blockOf("   "),
              "<div style=\"font-size:12px;margin-top:5px;color:#000\">热搜：</div>\r\n");
}

TEST(HotWordsBlock, WordsGoVerbatimIntoAddressAndText) {
    const std::string link = "<a style=\"text-decoration:none;color:red\" href=\"http://shop1.taobao.com/search.htm?keyword=";
    const std::string expected = "<div style=\"font-size:12px;margin-top:5px;color:red\">热搜：" +
                                 link + "a&b\" target=\"_blank\">a&b</a>&nbsp;\r\n" +
                                 link + "<i>\" target=\"_blank\"><i></a>&nbsp;\r\n" +
                                 link + "say \"x\"\" target=\"_blank\">say \"x\"</a>&nbsp;\r\n" +
                                 link + "\" target=\"_blank\"></a>&nbsp;\r\n" +
                                 link + "\" target=\"_blank\"></a>&nbsp;\r\n" + "</div>\r\n";
    // Without escaping, "&", markup and the quote marks left by the doubled-quote rule go straight
    // into both the address and the link text. The two trailing bars add two empty links.
    EXPECT_EQ(blockOf("a&b|<i>|\"say \"\"x\"\"\"||", "red"), expected);
}

TEST(HotWordsBlock, LineBreaksInsideAQuotedWordAreNormalized) {
    // A \n inside quotes survives the split and is written as a CRLF in both the address and the
    // link text.
    const std::string block = blockOf("\"a\nb\"");
    EXPECT_NE(block.find("keyword=a\r\nb\" target=\"_blank\">a\r\nb</a>&nbsp;\r\n</div>\r\n"), std::string::npos)
        << block;
}

TEST(HotWordsBlock, CrLfCutApartByAQuoteBecomesTwoLineBreaks) {
    const std::string link = "<a style=\"text-decoration:none;color:#000\" href=\"http://shop1.taobao.com/search.htm?keyword=";
    // The \r inside the quotes becomes a CRLF of its own, while the \n after the closing quote
    // acts as a blank that starts the next item "b".
    EXPECT_EQ(blockOf("\"a\r\"\nb"), "<div style=\"font-size:12px;margin-top:5px;color:#000\">热搜：" + link +
                                         "a\r\n\" target=\"_blank\">a\r\n</a>&nbsp;\r\n" + link +
                                         "b\" target=\"_blank\">b</a>&nbsp;\r\n</div>\r\n");
}

}  // namespace
}  // namespace pelmora::testing
