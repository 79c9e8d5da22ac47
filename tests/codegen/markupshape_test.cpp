/*
 * Compares the nesting that measureMarkup estimates for HTML with the depth treeDepth finds in the
 * tree the HTML parser library builds. Markup built to nest deep must be estimated at or above
 * that depth, and ordinary pages at most three levels above it. Further tests check the count of
 * attributes on the tag with the most, and the byte where it starts, and the bounds at whose first
 * crossing reading stops. Each table is a parameterised suite whose rows carry a name and the
 * markup.
 */
#include <gtest/gtest.h>
#include <gumbo.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codegen/generation.h"
#include "codegen/markupshape.h"
#include "tests/support/tablerows.h"
#include "tests/support/treedepth.h"

// The nesting estimated before parsing against the depth of the tree the HTML parser builds.
namespace pelmora::testing {
namespace {

// Both bounds at the greatest size_t, so no tag passes them and the whole text is measured.
constexpr MarkupBounds kNoBounds{std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()};

// piece written times times over; zero times gives the empty string.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// `piece` with "#" replaced by each number in turn: formatting elements that are not alike.
std::string numbered(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        std::string copy(piece);
        // Only the first '#' of each copy is replaced; a piece holding none would make find return
        // npos, for which std::string::replace throws std::out_of_range.
        copy.replace(copy.find('#'), 1, std::to_string(i));
        text += copy;
    }
    return text;
}

struct Nesting {
    std::string name;
    std::string html;
};

// Markup that makes the parser nest deep, in the ways its rules allow: each estimated at or
// above the depth the parser reaches.
class DeepMarkup : public ::testing::TestWithParam<Nesting> {};

TEST_P(DeepMarkup, IsEstimatedAtLeastAsDeepAsTheParserNestsIt) {
    // Each deep row must reach at least 100 levels, so a pattern that stops nesting fails here
    // instead of passing the estimate check with a shallow tree.
    const std::size_t depth = treeDepth(GetParam().html);
    EXPECT_GE(depth, 100U) << "the markup nests deep";
    // Only falling short of the parser's depth fails; an estimate above it by any amount passes
    // for these rows.
    EXPECT_GE(measureMarkup(GetParam().html, kNoBounds).nesting, depth);
}

// Each pattern is repeated 60 to 300 times so the parser's tree passes the 100 levels checked
// above; numbered gives formatting elements attributes that differ from one copy to the next.
INSTANTIATE_TEST_SUITE_P(
    Table, DeepMarkup,
    ::testing::Values(
        Nesting{"unclosed blocks", repeated("<div>", 300)},
        Nesting{"unclosed inline elements", repeated("<span>", 300)},
        Nesting{"formatting elements whose end the parser moves a block under",
                repeated("<b><div></b>", 150)},
        Nesting{"formatting elements closed by another end and opened again, each with other attributes",
                numbered("<div><b class=\"#\"></div>x", 150)},
        Nesting{"formatting elements opened again under blocks opened since", numbered("<div><i id=\"#\"></div>x<div></i>", 150)},
        Nesting{"formatting elements a block moved, opened again under an element of no end",
                repeated("<a><div></a></div><h><a><s>", 60)},
        Nesting{"elements a block moved out of a formatting element, whose ends then find none",
                repeated("<a><div><span></a><q><q></span>", 60)},
        Nesting{"forms whose end leaves their blocks open", repeated("<form><div></form>", 150)},
        Nesting{"tables with implied rows", repeated("<table><td>", 100)},
        Nesting{"lists in list items", repeated("<ul><li>", 150)},
        Nesting{"paragraphs in objects", repeated("<object><p>", 150)},
        Nesting{"foster-parented formatting elements", "<table>" + repeated("<b>x", 150)},
        Nesting{"foreign content", "<svg>" + repeated("<g>", 300)},
        Nesting{"foreign elements whose end tags hold more than the name, which the parser matches to none",
                "<svg>" + repeated("<g></g ><g></G/><g\vx></g\vx>", 100)},
        Nesting{"foreign content with HTML in it", repeated("<svg><foreignObject><div>", 100)},
        Nesting{"mathematics with HTML in it", repeated("<math><mi><b>", 100)},
        Nesting{"elements after an end tag no element matches", repeated("<div></x></span></b>", 150)},
        Nesting{"templates", repeated("<template><div>", 150)},
        Nesting{"headings in blocks", repeated("<h1><div>", 150)},
        Nesting{"markup after scripts with escapes", repeated("<script><!--<script></script>--></script><div>", 150)}),
    RowName());

// Pages as they are written: estimated at or a few levels above the depth the parser reaches.
class OrdinaryMarkup : public ::testing::TestWithParam<Nesting> {};

TEST_P(OrdinaryMarkup, IsEstimatedCloseToTheDepthTheParserReaches) {
    const std::size_t depth = treeDepth(GetParam().html);
    const std::size_t estimate = measureMarkup(GetParam().html, kNoBounds).nesting;
    EXPECT_GE(estimate, depth);
    // Ordinary markup may be over-estimated by at most three levels, never under-estimated.
    EXPECT_LE(estimate, depth + 3);
}

// Takes s by value and returns the copy with chkxiandai "1", which layoutOf reads as the modern
// layout.
Settings modern(Settings s) {
    s.chkxiandai = "1";
    return s;
}

// Generates the preview of s and joins its settings and search-box code with combinedCode, so the
// first rows measure the program's own output.
std::string combinedOf(const Settings& s) {
    const Preview preview = generatePreview(s);
    return combinedCode(preview.settings, preview.searchBoxCode);
}

// The rows leave paragraphs, list items and cells unclosed and put tags inside scripts, styles and
// comments, all of which must stay within three levels of the parser's depth.
INSTANTIATE_TEST_SUITE_P(
    Table, OrdinaryMarkup,
    ::testing::Values(
        Nesting{"the classic combined code", combinedOf(defaultSettings())},
        Nesting{"the modern combined code", combinedOf(modern(defaultSettings()))},
        Nesting{"paragraphs and list items left open",
                repeated("<div><p>one<p>two<ul><li>a<li>b</ul><dl><dt>x<dd>y</dl></div>", 200)},
        Nesting{"tables with implied sections", repeated("<table><tr><td>a<td>b<tr><td>c</table>", 200)},
        Nesting{"icons of self-closed paths", repeated("<span><svg><path d=\"M0 0\"/><circle r=\"1\"/></svg></span>", 200)},
        Nesting{"scripts, styles and comments holding tags",
                repeated("<script>if (a < b) document.write('<div><div>');</script><style>p > a { }</style>"
                         "<!-- <div><div> --><p>text</p>",
                         100)},
        Nesting{"void elements and sloppy closing", repeated("<div><img src=x><br><input><span>a</div>", 200)},
        Nesting{"list items that close the ones before under blocks", repeated("<li><div>", 150)},
        Nesting{"buttons that close the ones before under blocks", repeated("<button><div>", 150)},
        Nesting{"forms inside a form, which the parser drops with the paragraph end they imply",
                "<form>" + repeated("<p><span><form><div>x</div></span></p>", 100)}),
    RowName());

// most: the attribute count of the tag with the most; at: the byte offset where that tag begins.
struct Attributes {
    std::string name;
    std::string html;
    std::size_t most;
    std::size_t at;
};

class AttributeCount : public ::testing::TestWithParam<Attributes> {};

TEST_P(AttributeCount, CountsTheAttributesOfTheLargestTag) {
    const MarkupShape shape = measureMarkup(GetParam().html, kNoBounds);
    // Traced: in "<p>x</p><img ...>" the img tag starts at byte 8 and has 3 attributes, since a
    // quoted ">" ends no tag; in "<br a a a b>" repeated names each count, giving 4 at byte 0.
    EXPECT_EQ(shape.attributes, GetParam().most);
    EXPECT_EQ(shape.attributesAt, GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeCount,
    ::testing::Values(Attributes{"values with blanks, quotes and \">\"", "<p>x</p><img alt=\"a b > c\" title='d \"e' src=f>", 3, 8},
                      Attributes{"names without values, and repeated", "<br a a a b>", 4, 0},
                      Attributes{"an end tag's", "<p></p x y>", 2, 3},
                      Attributes{"none in a comment or a script", "<!-- <p a b c> --><script><p a b c d></script><i j>", 1, 46},
                      Attributes{"names starting with \"=\", one taking a value", "<p =a =b c>", 2, 0}),
    RowName());

// Reading stops at the first tag past a bound, which the shape describes.
TEST(MarkupBounds, StopAtTheFirstTagPastThem) {
    // Twenty divs of 5 bytes fill bytes 0 to 99; the p tag starts at byte 100 and holds 50
    // attributes named a.
    const std::string html = repeated("<div>", 20) + "<p " + repeated("a ", 50) + ">";
    // html, body and seven divs, and the eighth's content, are ten deep.
    const MarkupShape deep = measureMarkup(html, {.nesting = 10, .attributes = 100});
    // html, body and eight divs, with the eighth's content, make 11 levels, the first count past
    // the bound of 10; the eighth div starts at byte 7 × 5 = 35.
    EXPECT_EQ(deep.nesting, 11U);
    EXPECT_EQ(deep.nestingAt, 35U);
    const MarkupShape wide = measureMarkup(html, {.nesting = 100, .attributes = 10});
    // The first tag past the attribute bound of 10 is the p at byte 100, and its full count of 50
    // is reported, not the bound plus one.
    EXPECT_EQ(wide.attributes, 50U);
    EXPECT_EQ(wide.attributesAt, 100U);
    const MarkupShape whole = measureMarkup(html, kNoBounds);
    // Unbounded, html and body, the twenty divs, the p and the p's content give 2 + 20 + 1 + 1 =
    // 24.
    EXPECT_EQ(whole.nesting, 24U);
    EXPECT_EQ(whole.attributes, 50U);
}

}  // namespace
}  // namespace pelmora::testing
