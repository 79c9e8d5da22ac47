#include <gtest/gtest.h>

#include "codegen/csscolour.h"

namespace pelmora::testing {
namespace {

// Each text beside what a browser makes of it as a colour.
struct ColourCase {
    const char* text;
    bool colour;
};

const ColourCase kColourCases[] = {
    // Hexadecimal: 3, 4, 6 or 8 digits, in either case.
    {"#f30", true}, {"#F30A", true}, {"#ff3300", true}, {"#Ff330080", true},
    {"#12345", false}, {"#1234567", false}, {"#", false}, {"#ggg", false}, {"f30", false}, {"##f30", false},
    // Names, in any case, with blanks around.
    {"red", true}, {"RebeccaPurple", true}, {" white ", true}, {"transparent", true}, {"currentColor", true},
    {"lightgoldenrodyellow", true}, {"grey", true},
    {"红色", false}, {"redd", false}, {"light blue", false}, {"", false}, {"none", false},
    // rgb() and rgba(), with commas: three numbers or three percentages, and an alpha.
    {"rgb(255, 51, 0)", true}, {"rgb(100%,20%,0%)", true}, {"rgba(255, 51, 0, 0.5)", true},
    {"rgb(255,51,0,50%)", true}, {"RGBA( 1 , 2 , 3 , .5 )", true}, {"rgb(1.5e2, 0, -3)", true},
    {"rgb(1,2)", false}, {"rgb(1,2,3,4,5)", false}, {"rgb(1, 20%, 3)", false}, {"rgb(1,,2,3)", false},
    {"rgb(1,2,3,)", false}, {"rgb(1,2,3", false}, {"rgb 1,2,3)", false}, {"rgb()", false},
    {"rgb(1, 2, none)", false}, {"rgb(1 2, 3)", false}, {"rgb(1,2,3 / 0.5)", false}, {"rgb(1px,2,3)", false},
    // With blanks: numbers, percentages or "none", mixed, an alpha after "/".
    {"rgb(255 51 0)", true}, {"rgb(100% 51 none / 50%)", true}, {"rgba(1 2 3/.5)", true},
    {"rgb(1 2)", false}, {"rgb(1 2 3 4)", false}, {"rgb(1 2 3 /)", false}, {"rgb(1 2 / 3)", false},
    {"rgb(1 2 3 / 4 5)", false},
    // hsl() and hsla(): a hue as a number or an angle; with commas two percentages.
    {"hsl(120, 50%, 50%)", true}, {"hsla(120deg, 50%, 50%, 0.3)", true}, {"hsl(0.5turn 50 50% / 1)", true},
    {"hsl(3.14rad, 0%, 100%)", true}, {"hsl(none 50% 50%)", true},
    {"hsl(120, 50, 50)", false}, {"hsl(120%, 50%, 50%)", false}, {"hsl(120px 50% 50%)", false},
    // Other functions and nested ones are not taken.
    {"hwb(120 10% 10%)", false}, {"rgb(calc(1) 2 3)", false}, {"url(a.png)", false}, {"rgb(1 2 3))", false},
};

class CssColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CssColour, IsTakenAsABrowserTakesIt) { EXPECT_EQ(isCssColour(GetParam().text), GetParam().colour); }

INSTANTIATE_TEST_SUITE_P(Table, CssColour, ::testing::ValuesIn(kColourCases));

}  // namespace
}  // namespace pelmora::testing
