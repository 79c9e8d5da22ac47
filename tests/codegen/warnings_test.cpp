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
         s.edtdizhi = "a.taobao.com";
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
