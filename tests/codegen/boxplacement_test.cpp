/*
 * Checks marginsAfterMove, which applies a move of the search box to the right and top margin
 * texts in the settings. Each table row sets those two texts, applies a move of dx and dy, and
 * expects the new margins as decimal texts, or a refusal. The rows show the rule: the move is
 * taken from the right margin and added to the top, so "20","10" moved by 15,7 gives "5","17". A
 * result outside 32 bits, a move outside 32 bits, a text that is no whole number, or an empty text
 * is refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "codegen/boxplacement.h"
#include "tests/support/tablerows.h"

// The margins a move of the search box gives.
namespace pelmora::testing {
namespace {

// One row of the table: the two margins as typed, the move, and the margins expected after it.
struct Move {
    std::string name;
    std::string right;
    std::string top;
    std::int64_t dx;
    std::int64_t dy;
    // The test only checks movedRight for presence and then reads movedTop without a check, so a
    // row that expects a result must set both.
    std::optional<std::string> movedRight;  // none: refused
    std::optional<std::string> movedTop;
};

class MarginsAfterMove : public ::testing::TestWithParam<Move> {};

TEST_P(MarginsAfterMove, AddTheMoveToTheTopAndTakeItFromTheRight) {
    const Move& row = GetParam();
    Settings s = defaultSettings();
    s.edtyoubianju = row.right;
    s.edtdingbianju = row.top;
    const std::optional<BoxMargins> moved = marginsAfterMove(s, row.dx, row.dy);
    // ASSERT rather than EXPECT, so that a refusal the row does not expect ends the test before
    // the expected values are read.
    ASSERT_EQ(moved.has_value(), row.movedRight.has_value());
    if (!moved) return;
    EXPECT_EQ(moved->right, *row.movedRight);
    EXPECT_EQ(moved->top, *row.movedTop);
}

// The bounds rows trace the 32-bit limits: a right margin of -2147483647 moved by 1 gives
// -2147483648 and is kept, while -2147483648 moved by 1 would give -2147483649 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MarginsAfterMove,
    ::testing::Values(Move{"right and down", "20", "10", 15, 7, "5", "17"},
                      Move{"left and up past the banner's edges", "0", "3", -40, -9, "40", "-6"},
                      Move{"not moved", "12", "8", 0, 0, "12", "8"},
                      Move{"hexadecimal and blank-led margins written as decimals", " $10", "x0A", 1, 1, "15", "11"},
                      Move{"to the largest margins", "-2147483647", "2147483646", 1, 1, "-2147483648", "2147483647"},
                      Move{"a top margin past 32 bits", "0", "2147483647", 0, 1, std::nullopt, std::nullopt},
                      Move{"a right margin past 32 bits", "-2147483648", "0", 1, 0, std::nullopt, std::nullopt},
                      Move{"a move past 32 bits", "0", "0", std::int64_t{1} << 40, 0, std::nullopt, std::nullopt},
                      Move{"a right margin that is no whole number", "10px", "0", 1, 1, std::nullopt, std::nullopt},
                      Move{"an empty top margin", "0", "", 1, 1, std::nullopt, std::nullopt}),
    RowName());

}  // namespace
}  // namespace pelmora::testing
