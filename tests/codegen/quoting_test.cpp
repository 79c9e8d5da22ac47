/*
 * Checks the helpers that quote texts in messages: excerpt and excerptOfEnd keep at most 80
 * characters from a text's start or end and mark a cut with an ellipsis, and inQuotes wraps a text
 * in single quotes, writing each byte that is no printable character as a backslash, x and two
 * upper-case hex digits. Characters are whole UTF-8 sequences, and a byte that belongs to none
 * counts as one character. quotedExcerpt applies both in turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "codegen/placetemplate.h"
#include "codegen/quoting.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

// piece appended n times; n of zero gives the empty string.
std::string times(std::size_t n, std::string_view piece) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.append(piece);
    return text;
}

struct ExcerptCase {
    const char* name;
    std::string text;
    std::string start;  // the excerpt of the text's start
    std::string end;    // the excerpt of its end
};

// In stray_bytes_count_one_each the two stray bytes count as two characters, so the text is 79 + 2
// + 1 = 82 long: the start keeps 79 'a' and the first stray byte, and the end keeps 77 'a', both
// stray bytes and the final character.
const ExcerptCase kExcerptCases[] = {
    {"nominal_short_text_whole", "edtreci", "edtreci", "edtreci"},
    {"edge_empty", "", "", ""},
    {"edge_exactly_80_characters_whole", std::string(80, 'a'), std::string(80, 'a'), std::string(80, 'a')},
    {"edge_81_characters_cut", std::string(80, 'a') + "b", std::string(80, 'a') + "…", "…" + std::string(79, 'a') + "b"},
    {"Chinese_characters_count_as_one_each", "热" + times(80, "词"), "热" + times(79, "词") + "…", "…" + times(80, "词")},
    {"four_byte_characters_are_never_split", times(81, "😀"), times(80, "😀") + "…", "…" + times(80, "😀")},
    // A byte that starts or continues no character counts as one, and what follows it is whole.
    {"stray_bytes_count_one_each", std::string(79, 'a') + "\xE7\xBA" + "热", std::string(79, 'a') + "\xE7…",
     "…" + std::string(77, 'a') + "\xE7\xBA" + "热"},
    {"a_lead_byte_cut_off_its_character_at_the_end", std::string(80, 'a') + "\xE7\xBA", std::string(80, 'a') + "…",
     "…" + std::string(78, 'a') + "\xE7\xBA"},
};

class Excerpt : public ::testing::TestWithParam<ExcerptCase> {};

// The ellipsis is added only to a cut text: 80 characters come back whole, 81 are cut.
TEST_P(Excerpt, KeepsAtMost80WholeCharacters) {
    EXPECT_EQ(excerpt(GetParam().text), GetParam().start);
    EXPECT_EQ(excerptOfEnd(GetParam().text), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Table, Excerpt, ::testing::ValuesIn(kExcerptCases), RowName());

TEST(Excerpt, AMegabyteOfCharactersOfEveryLengthGivesValidUtf8) {
    const std::string mixed = "a热é😀";  // characters of 1, 3, 2 and 4 bytes
    // 2^17 copies of the 10-byte, 4-character mix make 1,310,720 bytes; 80 characters are exactly
    // 20 copies at either end.
    const std::string text = times(1 << 17, mixed);
    EXPECT_EQ(excerpt(text), times(20, mixed) + "…");
    EXPECT_EQ(excerptOfEnd(text), "…" + times(20, mixed));
    // With the last byte dropped the text ends inside a four-byte character, and the excerpt of
    // its start must still pass isUtf8WithoutNul.
    EXPECT_TRUE(isUtf8WithoutNul(excerpt(text.substr(0, text.size() - 1))));
}

struct QuoteCase {
    const char* name;
    std::string text;
    std::string quoted;
};

// Tab, LF, DEL and NUL are shown as hex, as are bytes of no valid UTF-8 character, a surrogate
// included; spaces and multi-byte characters pass unchanged.
const QuoteCase kQuoteCases[] = {
    {"nominal_text_as_it_is", "连衣裙 dress", "'连衣裙 dress'"},
    {"control_characters_as_hex", std::string("a\tb\n\x7F\0", 6), "'a\\x09b\\x0A\\x7F\\x00'"},
    {"bytes_of_no_character_as_hex", "\xFF" "a\xE7\xBA" "b\xC0\xAF", "'\\xFFa\\xE7\\xBAb\\xC0\\xAF'"},
    {"a_surrogate_is_no_character", "\xED\xA0\x80", "'\\xED\\xA0\\x80'"},
};

class InQuotes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(InQuotes, ShowsWhatIsNoPrintableCharacterAsHex) { EXPECT_EQ(inQuotes(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(Table, InQuotes, ::testing::ValuesIn(kQuoteCases), RowName());

TEST(QuotedExcerpt, QuotesTheExcerptOfAPastedText) {
    // 200 LFs are first cut to 80 and an ellipsis, then each LF becomes the four characters \x0A:
    // the excerpt is taken before quoting, so the result is 80 escapes long, not 80 characters.
    EXPECT_EQ(quotedExcerpt(std::string(200, '\n')), "'" + times(80, "\\x0A") + "…'");
}

}  // namespace
}  // namespace pelmora::testing
