#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codegen/generation.h"
#include "codegen/warnings.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

using Named = std::vector<std::pair<std::string, std::string>>;  // field, text

struct WarningCase {
    const char* name;
    const char* layout;
    void (*change)(Settings&);
    Named chinese;
};

Named chineseOf(const std::vector<LayoutWarning>& warnings) {
    Named named;
    for (const LayoutWarning& w : warnings) named.emplace_back(w.field, w.chinese);
    return named;
}

const WarningCase kWarningCases[] = {
    {"nominal_modern_defaults", "1", [](Settings&) {}, {}},
    {"nominal_edges_that_still_fit", "1",
     [](Settings& s) {
         s.cbbxiankuan = "17";  // 2L = 34 < 35
         s.edtwenbentukuan = "165";  // P + 2L = 199 < 200
         s.edtdingbianju = "115";  // T + H = 150
         s.edtyoubianju = "675";  // R + W + B = 950
     },
     {}},
    {"border_of_exactly_half_the_height", "1",
     [](Settings& s) {
         s.edtgaodu = "36";
         s.cbbxiankuan = "18";  // 2L = H
     },
     {}},
    {"border_over_half_the_height", "1", [](Settings& s) { s.cbbxiankuan = "18"; },
     {{"cbbxiankuan", "边线宽 18 px 超过搜索框高度 35 px 的一半：文本框和按钮会比搜索框高度更高"}}},
    {"image_and_borders_fill_the_text_box", "1", [](Settings& s) { s.edtwenbentukuan = "200"; },
     {{"edtwenbentukuan", "文本框图宽度 200 px 加两条 0 px 的边线不小于文本框宽度 200 px：关键字没有位置，文本框会变宽"}}},
    {"negative_margins", "1", [](Settings& s) { s.edtdingbianju = "-1"; s.edtyoubianju = "$FFFFFFFE"; },
     {{"edtdingbianju", "顶边距 -1 px 是负数：搜索框的上部在横幅外，会被裁掉"},
      {"edtyoubianju", "右边距 -2 px 是负数：按钮的右部在横幅外，会被裁掉"}}},
    {"below_the_banner", "1", [](Settings& s) { s.edtdingbianju = "116"; },
     {{"edtdingbianju", "顶边距 116 px 加搜索框高度 35 px 超过横幅高度 150 px：搜索框的下部在横幅外，会被裁掉"}}},
    {"beyond_the_banners_left", "1", [](Settings& s) { s.edtyoubianju = "676"; },
     {{"edtyoubianju",
       "右边距 676 px 加文本框宽度 200 px 和按钮宽度 75 px 超过横幅宽度 950 px：文本框的左部在横幅外，会被裁掉"}}},
    {"custom_code_left_open", "1", [](Settings& s) { s.mmozidingyi = "<div><b><img src=\"https://a.test/b.jpg\">"; },
     {{"mmozidingyi", "自定义代码没有关闭 <div><b>：店铺页面的其余部分会落进横幅里而看不见"}}},
    {"http_images", "1",
     [](Settings& s) {
         s.edtwenbenbeijing = "http://a.test/k.png";
         s.edtanniubeijing = "HTTP://a.test/b.png";
         s.mmozidingyi = "<img src=\"http://a.test/1.jpg\"><img src=\"http://a.test/2.jpg\">";
     },
     {{"edtwenbenbeijing", "文本框背景图 http://a.test/k.png 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"},
      {"edtanniubeijing", "按钮背景图 HTTP://a.test/b.png 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"},
      {"mmozidingyi",
       "自定义代码中的 http://a.test/1.jpg http://a.test/2.jpg 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"}}},
    {"http_text_box_image_alone", "1", [](Settings& s) { s.edtwenbenbeijing = "http://a.test/k.png"; },
     {{"edtwenbenbeijing", "文本框背景图 http://a.test/k.png 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"}}},
    {"http_button_image_alone", "1", [](Settings& s) { s.edtanniubeijing = "http://a.test/b.png"; },
     {{"edtanniubeijing", "按钮背景图 http://a.test/b.png 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"}}},
    {"http_image_in_the_custom_code_alone", "1", [](Settings& s) { s.mmozidingyi = "<img src=\"http://a.test/1.jpg\">"; },
     {{"mmozidingyi", "自定义代码中的 http://a.test/1.jpg 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示"}}},
    {"the_modern_address_is_https", "1", [](Settings& s) { s.edtdizhi = "http://a.taobao.com"; }, {}},
    {"the_classic_address_is_http", "0", [](Settings&) {},
     {{"edtdizhi", "店铺地址 http://pelmora.taobao.com 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全"
                   "（现代排版使用 https）"}}},
    {"the_classic_code_warns_where_it_applies", "0",
     [](Settings& s) {
         s.edtdizhi = "https://a.taobao.com";  // written as http
         s.cbbxiankuan = "18";
         s.edtwenbentukuan = "200";
         s.edtyoubianju = "-1";
         s.edtdingbianju = "140";
         s.mmozidingyi = "<b>";
     },
     {{"edtyoubianju", "右边距 -1 px 是负数：按钮的右部在横幅外，会被裁掉"},
      {"edtdingbianju", "顶边距 140 px 加搜索框高度 35 px 超过横幅高度 150 px：搜索框的下部在横幅外，会被裁掉"},
      {"mmozidingyi", "自定义代码没有关闭 <b>：店铺页面的其余部分会落进横幅里而看不见"},
      {"edtdizhi", "店铺地址 http://a.taobao.com 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全"
                   "（现代排版使用 https）"}}},
    {"scripts_in_the_custom_code_classic_too", "0",
     [](Settings& s) {
         s.mmozidingyi = "<img src=\"https://a.test/b.jpg\" onload=\"go()\"><script>go()</script>"
                         "<a href=\" JavaScript:go()\">x</a>";
     },
     {{"edtdizhi", "店铺地址 http://pelmora.taobao.com 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全"
                   "（现代排版使用 https）"},
      {"mmozidingyi", "自定义代码含有脚本（onload <script> javascript:）：店铺会删除它们，预览也不运行它们"}}},
    {"classic_numbers_that_do_not_parse_give_no_figures", "0",
     [](Settings& s) {
         s.edtdizhi = "//a.taobao.com";
         s.edtgaodu = "35px";
         s.edtzidingyikuan = "950px";
         s.edtdingbianju = "140";
     },
     {}},
};

class Warnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warnings, NameEachSettingTheCodeWillNotShowAsItSays) {
    Settings s = defaultSettings();
    s.chkxiandai = GetParam().layout;
    GetParam().change(s);
    EXPECT_EQ(chineseOf(layoutWarnings(generatePreview(s))), GetParam().chinese);
}

INSTANTIATE_TEST_SUITE_P(Table, Warnings, ::testing::ValuesIn(kWarningCases), RowName());

// The slips the settings are typed with most, in both languages, beside the near-misses that are
// none. The classic rows give the address as "//…", which neither the http warning nor the one of an
// address without a scheme is about.
struct Given {
    std::string field;
    std::string chinese;
    std::string english;

    bool operator==(const Given&) const = default;
};

void PrintTo(const Given& given, std::ostream* os) { *os << given.field << ": " << given.english; }

struct SlipCase {
    const char* name;
    const char* layout;
    void (*change)(Settings&);
    std::vector<Given> warnings;
};

std::vector<Given> givenOf(const std::vector<LayoutWarning>& warnings) {
    std::vector<Given> given;
    for (const LayoutWarning& w : warnings) given.push_back({std::string(w.field), w.chinese, w.english});
    return given;
}

const SlipCase kSlipCases[] = {
    {"an_address_pasted_from_the_address_bar", "1",
     [](Settings& s) { s.edtdizhi = "https://shop.taobao.com/index.htm?spm=a1z10"; },
     {{"edtdizhi",
       "店铺地址 https://shop.taobao.com/index.htm?spm=a1z10 在店铺域名后面还有 /index.htm?spm=a1z10：代码在它后面接上 "
       "/search.htm，打开的不是店铺的搜索；只保留 https://shop.taobao.com",
       "edtdizhi: the shop address https://shop.taobao.com/index.htm?spm=a1z10 goes on with /index.htm?spm=a1z10 after "
       "the shop's host: the code puts /search.htm after it, which does not open the shop's search; keep "
       "https://shop.taobao.com alone"}}},
    {"a_query_after_the_host_and_http_in_the_classic_layout", "0",
     [](Settings& s) { s.edtdizhi = "http://shop.taobao.com?spm=a1z10"; },
     {{"edtdizhi",
       "店铺地址 http://shop.taobao.com?spm=a1z10 在店铺域名后面还有 ?spm=a1z10：代码在它后面接上 /search.htm，打开的"
       "不是店铺的搜索；只保留 http://shop.taobao.com",
       "edtdizhi: the shop address http://shop.taobao.com?spm=a1z10 goes on with ?spm=a1z10 after the shop's host: the "
       "code puts /search.htm after it, which does not open the shop's search; keep http://shop.taobao.com alone"},
      {"edtdizhi",
       "店铺地址 http://shop.taobao.com?spm=a1z10 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全（现代排版"
       "使用 https）",
       "edtdizhi: the shop address http://shop.taobao.com?spm=a1z10 is an http one: searching from an https shop page, "
       "the browser warns that the form is not secure (the modern layout uses https)"}}},
    {"a_fragment_after_the_host", "1", [](Settings& s) { s.edtdizhi = "https://shop.taobao.com/#list"; },
     {{"edtdizhi",
       "店铺地址 https://shop.taobao.com/#list 在店铺域名后面还有 /#list：代码在它后面接上 /search.htm，打开的不是店铺的"
       "搜索；只保留 https://shop.taobao.com",
       "edtdizhi: the shop address https://shop.taobao.com/#list goes on with /#list after the shop's host: the code "
       "puts /search.htm after it, which does not open the shop's search; keep https://shop.taobao.com alone"}}},
    {"a_classic_address_without_a_scheme", "0", [](Settings& s) { s.edtdizhi = "shop.taobao.com"; },
     {{"edtdizhi",
       "店铺地址 shop.taobao.com 不是以 http:// 或 https:// 开头：经典排版的表单和热词链接会把它当作相对地址，打不开店铺"
       "的搜索",
       "edtdizhi: the shop address shop.taobao.com starts with no http:// or https://: the classic layout's form and "
       "hot-word links read it as an address relative to the shop page and do not open the shop's search"}}},
    {"a_classic_address_without_a_scheme_with_a_path", "0", [](Settings& s) { s.edtdizhi = "shop.taobao.com/a.htm"; },
     {{"edtdizhi",
       "店铺地址 shop.taobao.com/a.htm 在店铺域名后面还有 /a.htm：代码在它后面接上 /search.htm，打开的不是店铺的搜索；只"
       "保留 shop.taobao.com",
       "edtdizhi: the shop address shop.taobao.com/a.htm goes on with /a.htm after the shop's host: the code puts "
       "/search.htm after it, which does not open the shop's search; keep shop.taobao.com alone"},
      {"edtdizhi",
       "店铺地址 shop.taobao.com/a.htm 不是以 http:// 或 https:// 开头：经典排版的表单和热词链接会把它当作相对地址，打不"
       "开店铺的搜索",
       "edtdizhi: the shop address shop.taobao.com/a.htm starts with no http:// or https://: the classic layout's form "
       "and hot-word links read it as an address relative to the shop page and do not open the shop's search"}}},
    {"near_miss_the_modern_layout_puts_https_in_front", "1", [](Settings& s) { s.edtdizhi = "shop.taobao.com"; }, {}},
    {"near_miss_an_https_address", "1", [](Settings& s) { s.edtdizhi = "https://x.taobao.com"; }, {}},
    {"near_miss_an_address_with_a_trailing_slash", "1", [](Settings& s) { s.edtdizhi = "https://x.taobao.com/"; }, {}},
    {"near_miss_a_classic_address_from_the_host", "0", [](Settings& s) { s.edtdizhi = "//x.taobao.com/"; }, {}},
    {"a_double_quote_in_the_classic_keyword", "0",
     [](Settings& s) {
         s.edtdizhi = "//x.taobao.com";
         s.edtguanjianzi = "宝贝 \"新品\"";
     },
     {{"edtguanjianzi",
       "默认关键字 宝贝 \"新品\" 含有双引号：经典排版把它原样写进文本框的 value 属性，文本框只显示引号前面的部分，后面的"
       "会打乱代码",
       "edtguanjianzi: the keyword 宝贝 \"新品\" holds a double quote, which the classic layout writes into the text "
       "box's value attribute as it is: the text box shows the keyword up to the quote, and the rest spills into the "
       "code"}}},
    {"near_miss_the_modern_layout_escapes_the_quote_and_the_ampersand", "1",
     [](Settings& s) {
         s.edtguanjianzi = "宝贝 \"新品\"";
         s.edtreci = "T恤&衬衫";
     },
     {}},
    {"an_ampersand_in_classic_hot_words", "0",
     [](Settings& s) {
         s.edtdizhi = "//x.taobao.com";
         s.edtreci = "T恤&衬衫|连衣裙|\"a & b\"";
     },
     {{"edtreci", "热词中的 T恤&衬衫 a & b 含有 &：经典排版把它原样写进链接的地址，链接只搜索 & 前面的部分",
       "edtreci: the hot words T恤&衬衫 a & b hold an &, which the classic layout writes into the links' addresses as "
       "it is: each link searches only for the part before the &"}}},
    {"colours_that_are_none_in_settings_table_order", "1",
     [](Settings& s) {
         s.edtsexi = "#12345";
         s.edtguanjianzise = "红色";
         s.edtrecise = "rgb(1,2)";
     },
     {{"edtguanjianzise", "关键字颜色 红色 不是 CSS 颜色：浏览器会丢掉含有它的样式；请写成 #f30、red 或 rgb(255, 51, 0) 这样的颜色",
       "edtguanjianzise: 红色 is no CSS colour: the browser drops the style that holds it; write a colour such as "
       "#f30, red or rgb(255, 51, 0)"},
      {"edtsexi", "搜索框色系 #12345 不是 CSS 颜色：浏览器会丢掉含有它的样式；请写成 #f30、red 或 rgb(255, 51, 0) 这样的颜色",
       "edtsexi: #12345 is no CSS colour: the browser drops the style that holds it; write a colour such as #f30, red "
       "or rgb(255, 51, 0)"},
      {"edtrecise", "热词颜色 rgb(1,2) 不是 CSS 颜色：浏览器会丢掉含有它的样式；请写成 #f30、red 或 rgb(255, 51, 0) 这样的颜色",
       "edtrecise: rgb(1,2) is no CSS colour: the browser drops the style that holds it; write a colour such as #f30, "
       "red or rgb(255, 51, 0)"}}},
    {"classic_colours_too", "0",
     [](Settings& s) {
         s.edtdizhi = "//x.taobao.com";
         s.edtwenbense = "white;";
         s.edtwenzise = "#fff ";  // blanks around a colour are no fault
     },
     {{"edtwenbense", "文本框底色 white; 不是 CSS 颜色：浏览器会丢掉含有它的样式；请写成 #f30、red 或 rgb(255, 51, 0) 这样的颜色",
       "edtwenbense: white; is no CSS colour: the browser drops the style that holds it; write a colour such as #f30, "
       "red or rgb(255, 51, 0)"}}},
    {"near_miss_colours_of_every_syntax", "1",
     [](Settings& s) {
         s.edtguanjianzise = "#CCCC";
         s.edtsexi = "rgb(255 51 0 / 50%)";
         s.edtrecise = "hsla(120deg, 50%, 50%, .5)";
         s.edtwenbense = "Transparent";
         s.edtwenzise = "currentcolor";
     },
     {}},
    {"near_miss_named_colours", "1",
     [](Settings& s) {
         s.edtsexi = "RebeccaPurple";
         s.edtwenzise = "rgba(0, 0, 0, 0.5)";
     },
     {}},
    // An empty colour asks for none of its own: the browser's default shows.
    {"near_miss_an_empty_colour", "1", [](Settings& s) { s.edtsexi = ""; s.edtrecise = " "; }, {}},
    {"a_text_box_of_no_width", "1", [](Settings& s) { s.edtwenbenkuan = "0"; },
     {{"edtwenbenkuan", "文本框宽度是 0 px：文本框没有宽度，看不到关键字，也无法输入",
       "edtwenbenkuan: a text box width of 0 px: the text box has no width, and no keyword can be seen or typed in "
       "it"}}},
    {"a_text_box_of_no_width_but_its_image", "1",
     [](Settings& s) {
         s.edtwenbenkuan = "0";
         s.edtwenbentukuan = "20";
     },
     {{"edtwenbentukuan", "文本框图宽度 20 px 加两条 0 px 的边线不小于文本框宽度 0 px：关键字没有位置，文本框会变宽",
       "edtwenbentukuan: an image width of 20 px and two borders of 0 px fill the text box width of 0 px: no room for "
       "the keyword, and the text box grows wider"}}},
    {"a_button_and_a_height_of_zero", "1",
     [](Settings& s) {
         s.edtanniukuan = "0";
         s.edtgaodu = "$0";
         s.cbbxiankuan = "2";  // more than half of no height: the height's warning says it
     },
     {{"edtanniukuan", "按钮宽度是 0 px：按钮没有宽度，看不出是按钮",
       "edtanniukuan: a button width of 0 px: the button has no width and does not show as a button"},
      {"edtgaodu", "搜索框高度是 0 px：文本框和按钮除了边线没有高度，看不出来",
       "edtgaodu: a height of 0 px: the text box and the button have no height but their borders and do not show"}}},
    {"a_banner_of_no_size_hides_the_search_box_whatever_its_margins", "0",
     [](Settings& s) {
         s.edtdizhi = "//x.taobao.com";
         s.edtzidingyikuan = "0";
         s.edtzidingyigao = "0";
     },
     {{"edtzidingyikuan", "横幅宽度是 0 px：横幅和其中的搜索框都看不见",
       "edtzidingyikuan: a banner width of 0 px: the banner hides itself and the search box in it"},
      {"edtzidingyigao", "横幅高度是 0 px：横幅和其中的搜索框都看不见",
       "edtzidingyigao: a banner height of 0 px: the banner hides itself and the search box in it"}}},
    {"near_miss_sizes_of_one", "1",
     [](Settings& s) {
         s.edtwenbenkuan = "1";
         s.edtanniukuan = "1";
         s.edtzidingyikuan = "950";
         s.edtzidingyigao = "36";
         s.edtgaodu = "1";
     },
     {}},
};

class Slips : public ::testing::TestWithParam<SlipCase> {};

TEST_P(Slips, AreNamedInBothLanguages) {
    Settings s = defaultSettings();
    s.chkxiandai = GetParam().layout;
    GetParam().change(s);
    EXPECT_EQ(givenOf(layoutWarnings(generatePreview(s))), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Table, Slips, ::testing::ValuesIn(kSlipCases), RowName());

// What a warning quotes of a pasted text is an excerpt of it.
TEST(Warnings, QuoteAnExcerptOfWhatWasTyped) {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    s.edtdizhi = "https://shop.taobao.com/" + std::string(200, 'p');
    const std::vector<LayoutWarning> warnings = layoutWarnings(generatePreview(s));
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].english, "edtdizhi: the shop address https://shop.taobao.com/" + std::string(56, 'p') +
                                       "… goes on with /" + std::string(79, 'p') +
                                       "… after the shop's host: the code puts /search.htm after it, which does not "
                                       "open the shop's search; keep https://shop.taobao.com alone");
}

TEST(Warnings, EnglishTextsNameTheSettingFirst) {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    s.cbbxiankuan = "20";
    s.mmozidingyi = "<!--";
    s.edtwenbenkuan = "40";
    const std::vector<LayoutWarning> warnings = layoutWarnings(generatePreview(s));
    ASSERT_EQ(warnings.size(), 3U);
    EXPECT_EQ(warnings[0].english,
              "cbbxiankuan: a border of 20 px is more than half the height of 35 px: the controls grow taller than "
              "the height");
    EXPECT_EQ(warnings[1].english,
              "edtwenbentukuan: an image width of 0 px and two borders of 20 px fill the text box width of 40 px: "
              "no room for the keyword, and the text box grows wider");
    EXPECT_EQ(warnings[2].english,
              "mmozidingyi: the custom code leaves <div><!-- open: the rest of the shop page falls inside the banner "
              "and is hidden");
}

TEST(Warnings, ACodeTooLargeToInspectIsNamed) {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    for (int i = 0; i < 2001; ++i) s.mmozidingyi += "<br>";
    const std::vector<LayoutWarning> warnings = layoutWarnings(generatePreview(s));
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0].chinese, "自定义代码有超过 2000 个标签，没有检查其中有没有未关闭的元素和 http 地址");
}

}  // namespace
}  // namespace pelmora::testing
