#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/customcode.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

using Names = std::vector<std::string>;

struct OpenCase {
    const char* name;
    std::string code;
    Names open;
};

const OpenCase kOpenCases[] = {
    {"nominal_an_image", "<img src=\"https://img.test/b.jpg\" />", {}},
    {"nominal_closed_markup", "<div><b>x</b><a href=\"#\">y</a></div>", {}},
    {"nominal_text", "Spring sale", {}},
    {"nominal_empty", "", {}},
    {"void_and_self_closing_elements", "<br><hr/><img src=x><input>", {}},
    {"an_open_paragraph_is_closed_by_the_block", "<p>text", {}},
    {"an_open_list_is_closed_by_the_banner", "<ul><li>a", {}},
    {"open_div_and_bold", "<div><b><img src=x>", {"<div>", "<b>"}},
    {"open_bold_continues_after_the_banner", "<b>x", {"<b>"}},
    {"open_div", "<div class=\"banner\">", {"<div>"}},
    {"an_open_unknown_element_is_closed_by_the_banner", "<x-frame>", {}},
    {"open_table", "<table><tr><td>a", {"<div>", "<table>", "<tbody>", "<tr>", "<td>"}},
    {"open_comment", "<!-- banner", {"<div>", "<!--"}},
    {"open_textarea", "<textarea>", {"<div>", "<textarea>"}},
    {"open_script", "<script>var a = 1;", {"<div>", "<script>"}},
    {"closing_more_than_it_opens_is_not_open", "</div></div>", {}},
};

class ElementsLeftOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(ElementsLeftOpen, AreThoseThatHoldTheRestOfThePage) {
    const CustomCodeReport report = inspectCustomCode(GetParam().code);
    EXPECT_TRUE(report.inspected);
    EXPECT_EQ(report.elementsLeftOpen, GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Table, ElementsLeftOpen, ::testing::ValuesIn(kOpenCases), RowName());

TEST(CustomCode, HttpSourcesAreFoundInDocumentOrder) {
    const CustomCodeReport report = inspectCustomCode(
        "<img src=\"https://a.test/1.jpg\"><div><img src=' HTTP://b.test/2.jpg'></div>"
        "<iframe src=\"http://c.test/\"></iframe><a href=\"http://d.test/\">link</a><img src=\"//e.test/3.jpg\">");
    EXPECT_EQ(report.httpSources, (Names{" HTTP://b.test/2.jpg", "http://c.test/"}));
    EXPECT_TRUE(report.elementsLeftOpen.empty());
}

struct ScriptCase {
    const char* name;
    std::string code;
    Names scripts;
};

const ScriptCase kScriptCases[] = {
    {"nominal_none", "<a href=\"https://shop.test/\" title=\"javascript: in a title\"><img src=\"x.jpg\"></a>", {}},
    {"nominal_a_script_element", "<div><script src=\"https://a.test/x.js\"></script></div>", {"<script>"}},
    {"an_svg_script", "<svg><script>go()</script></svg>", {"<script>"}},
    {"event_handlers_each_once", "<img src=x onerror=a() OnLoad=b()><b onerror=c()>", {"onerror", "onload"}},
    {"an_svg_onload", "<svg onload=\"go()\"></svg>", {"onload"}},
    {"a_script_address_in_any_case", "<a href=\"JavaScript:go()\">x</a>", {"javascript:"}},
    {"a_script_address_the_browser_reads_past_blanks_and_breaks",
     "<iframe src=\" \fjava\tscr\nipt:go()\"></iframe>", {"javascript:"}},
    {"a_form_action", "<form action=\"javascript:go()\"><button formaction=\"javascript:x\">", {"javascript:"}},
    {"a_text_that_only_says_it", "onclick javascript: &lt;script&gt;", {}},
    {"in_document_order", "<a href=\"javascript:a\" onclick=b><script></script>", {"javascript:", "onclick", "<script>"}},
};

class ScriptsInCustomCode : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptsInCustomCode, AreNamedByKind) {
    EXPECT_EQ(inspectCustomCode(GetParam().code).scripts, GetParam().scripts);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptsInCustomCode, ::testing::ValuesIn(kScriptCases), RowName());

// Parsing takes time in the square of the nesting depth: a code with many tags is not parsed.
TEST(CustomCode, ManyTagsAreNotInspected) {
    std::string deep;
    for (std::size_t i = 0; i <= kMostTagsInspected; ++i) deep += "<div>";
    EXPECT_FALSE(inspectCustomCode(deep).inspected);
    const CustomCodeReport most = inspectCustomCode(deep.substr(5));
    EXPECT_TRUE(most.inspected);
    // The banner's own end closes the innermost one.
    EXPECT_EQ(most.elementsLeftOpen, Names(kMostTagsInspected, "<div>"));
}

TEST(CustomCode, HttpAddressesAreThoseOfPlainHttp) {
    for (const char* address : {"http://a", "HTTP:x", " \thttp://a", "Http://"}) {
        EXPECT_TRUE(isHttpAddress(address)) << address;
    }
    for (const char* address : {"https://a", "//a", "none", "a.test/http://", "", "http", "ftp://a"}) {
        EXPECT_FALSE(isHttpAddress(address)) << address;
    }
}

}  // namespace
}  // namespace pelmora::testing
