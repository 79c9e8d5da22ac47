/*
 * Checks the texts generated for both layouts from a Settings value; its chkxiandai field picks
 * the modern layout when "1" and the classic one when "0". generatePreview turns the settings into
 * a Preview holding the rewritten settings, the derived numbers, the search box code and the hot
 * words blocks. combinedCode wraps a search box code in the banner, and previewPage wraps a
 * Preview into the page file. The write variants fill buffers the caller keeps and leave them as
 * they were when an InvalidWholeNumber is thrown. Fixed expected texts are compared whole, while
 * the table rows only look for fragments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codegen/generation.h"
#include "codegen/linelist.h"
#include "codegen/wholenumber.h"
#include "tests/support/normalizedlines.h"
#include "tests/support/tablerows.h"

namespace pelmora::testing {
namespace {

// The default settings in the given layout.
Settings defaultsIn(Layout layout) {
    // Only the layout switch differs from defaultSettings, so both layouts share every other
    // default field.
    Settings s = defaultSettings();
    s.chkxiandai = layout == Layout::Modern ? "1" : "0";
    return s;
}

// Expected classic hot words lines for the default words: the label div, then one link per default
// word, each link ending in a CRLF, then the closing div. The box code, the wrapped block and the
// preview file below are all built from it.
const std::string kHotWordsLines =
    "<div style=\"font-size:12px;margin-top:5px;color:#000\">热搜："
    "<a style=\"text-decoration:none;color:#000\" href=\"http://pelmora.taobao.com/search.htm?keyword=Quellox\" target=\"_blank\">Quellox</a>&nbsp;\r\n"
    "<a style=\"text-decoration:none;color:#000\" href=\"http://pelmora.taobao.com/search.htm?keyword=Brindova\" target=\"_blank\">Brindova</a>&nbsp;\r\n"
    "<a style=\"text-decoration:none;color:#000\" href=\"http://pelmora.taobao.com/search.htm?keyword=Zorvik\" target=\"_blank\">Zorvik</a>&nbsp;\r\n"
    "</div>\r\n";

// Classic search box code for the default settings: the form with its text input 200 wide and
// submit button 75 wide at the default height 35, followed directly by the hot words lines.
const std::string kDefaultBoxCode =
    "<form style=\"height:35px;\" action=\"http://pelmora.taobao.com/search.htm?search=y&v=1\" method=\"post\" target=\"_blank\">"
    "\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"border:#f30 0px solid; width:200px;line-height:35px;"
    "background:url(none) #fff no-repeat; padding-left:0px; color:#ccc\" value=\"Zorvik\" />"
    "<input class=\"submit\" style=\"border:0px solid #f30; color:#fff;width:75px;line-height:35px; background:url(none) #f30; "
    "font-weight:700\" type=\"submit\" name=\"submit\"  value=\"Search\"/></form>" +
    kHotWordsLines;

// Default custom code, with its own CRLFs; both layouts' banners open with it.
const std::string kDefaultCustomCode =
    "<img \r\n"
    "src=\"https://img.alicdn.com/imgextra/i1/2206503128341/O1CN01\r\n"
    "pelmoraBanner_!!2206503128341.jpg\" alt=\" 01.jpg\" />";

// Classic banner as the combined code opens it before the search box: the 950 by 150 outer box,
// the custom code, then the right-floated positioning block lifted by -155px.
const std::string kDefaultBannerOpening =
    "<div style=\"width:950px;height:150px;overflow:hidden\">" + kDefaultCustomCode +
    "<div style=\"width:275px; height:35px;position:relative;top:-155px;right:0px;float:right\">";

// Classic preview file: the backdrop style, the banner opening, a form whose inputs write
// "height:" where the box code writes "line-height:", and the wrapped hot words block, closed by
// the two banner divs and a CRLF.
const std::string kDefaultPreviewFile =
    "<style>body { background-image: url(" + std::string(kPreviewBackdropAddress) +
    ");padding-left:7px;padding-top:2px;}</style>" + kDefaultBannerOpening +
    "<form action=\"http://pelmora.taobao.com/search.htm?search=y&v=1\" method=\"post\" target=\"_blank\">"
    "\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"border:#f30 0px solid; width:200px; height:35px;"
    "background:url(none) #fff no-repeat; padding-left:0px; color:#ccc\" value=\"Zorvik\" />"
    "<input class=\"submit\" style=\"border:0px solid #f30; color:#fff;width:75px;height:35px; background:url(none) #f30; "
    "font-weight:700\" type=\"submit\" name=\"submit\"  value=\"Search\"/></form>"
    "<div style=\"font-size:12px;margin-top:-10px;\">" + kHotWordsLines + "</div>\r\n"
    "</div></div>\r\n";

// edtreci feeds only the hot words lines, so the text up to and including "</form>" must stay
// equal to the default while everything after it differs.
TEST(SearchBoxCode, ChangingOnlyTheHotWordsChangesOnlyTheTextAfterTheForm) {
    Settings s = defaultSettings();
    s.edtreci = "连衣裙";
    const std::string changed = generatePreview(s).searchBoxCode;
    // find gives the start of "</form>"; adding its 7 characters cuts just after the tag.
    const std::size_t formEnd = kDefaultBoxCode.find("</form>") + 7;
    EXPECT_EQ(changed.substr(0, formEnd), kDefaultBoxCode.substr(0, formEnd));
    EXPECT_NE(changed.substr(formEnd), kDefaultBoxCode.substr(formEnd));
}

// The classic box and banner write the height text as typed with "px" appended, so "35px" becomes
// "35pxpx" without any error. Only the page, which parses the height, throws.
TEST(PreviewPage, InvalidHeightFailsNamingTheHeightWhileTheOtherTextsAreBuilt) {
    Settings s = defaultSettings();
    s.edtgaodu = "35px";
    const Preview p = generatePreview(s);
    EXPECT_NE(p.searchBoxCode.find("line-height:35pxpx;"), std::string::npos);
    EXPECT_NE(combinedCode(p.settings, p.searchBoxCode).find("height:35pxpx;position"), std::string::npos);
    std::string page = "the last page";
    try {
        writePreviewPage(p, page);
        ADD_FAILURE() << "height accepted";
    } catch (const InvalidWholeNumber& error) {
        EXPECT_STREQ(error.what(), "'35px' is not a valid integer value");
    }
    EXPECT_EQ(page, "the last page");
}

TEST(PreviewPage, SameSettingsGiveIdenticalFiles) {
    // Two runs from equal settings must give byte-equal pages, so generation carries nothing over
    // from one call to the next.
    EXPECT_EQ(previewPage(generatePreview(defaultSettings())), previewPage(generatePreview(defaultSettings())));
}

// The preview page turns a lone \n and a lone \r alike into a CRLF, here inside the custom code
// right after the banner's opening div.
TEST(PreviewPage, CustomCodeLineBreaksBecomeCrLf) {
    Settings s = defaultSettings();
    s.mmozidingyi = "<p>a\nb\rc</p>";
    const std::string file = previewPage(generatePreview(s));
    EXPECT_NE(file.find("overflow:hidden\"><p>a\r\nb\r\nc</p><div style="), std::string::npos) << file;
}

// Unlike the page, the combined code copies the custom code byte for byte and keeps a bare \n.
TEST(CombinedCode, KeepsTheCustomCodeLineBreaksAsTheyAre) {
    Settings s = defaultSettings();
    s.mmozidingyi = "<p>a\nb</p>";
    EXPECT_NE(combinedCode(s, "X").find("<p>a\nb</p><div"), std::string::npos);
}

// The classic wrapped block puts the hot words lines inside one more div with a negative top
// margin. The four CRLFs of the lines plus the wrapper's closing one give five line feeds.
TEST(WrappedHotWordsBlock, WrapsTheDefaultBlockInFiveLines) {
    const Preview p = generatePreview(defaultSettings());
    EXPECT_EQ(p.hotWordsBlock, kHotWordsLines);
    EXPECT_EQ(p.wrappedHotWordsBlock, "<div style=\"font-size:12px;margin-top:-10px;\">" + kHotWordsLines + "</div>\r\n");
    EXPECT_EQ(std::count(p.wrappedHotWordsBlock.begin(), p.wrappedHotWordsBlock.end(), '\n'), 5);
}

// An empty edtreci gives an inner div with neither colour nor label, and the wrapper still
// encloses it, for two line feeds in all.
TEST(WrappedHotWordsBlock, WrapsTheEmptyDivInTwoLines) {
    Settings s = defaultSettings();
    s.edtreci = "";
    EXPECT_EQ(generatePreview(s).wrappedHotWordsBlock,
              "<div style=\"font-size:12px;margin-top:-10px;\"><div style=\"font-size:12px;margin-top:5px;\"></div>\r\n"
              "</div>\r\n");
}

// Only the https scheme of the address is rewritten to http; every other field of the Preview's
// settings equals the input. With border width 2 the derived numbers include 283 and 196, which
// the border_shrinks_preview_input row shows as the positioning block width and the preview input
// width.
TEST(Preview, HoldsTheRewrittenSettingsAndTheNumbers) {
    Settings s = defaultSettings();
    s.edtdizhi = "https://shop1.taobao.com";
    s.cbbxiankuan = "2";
    const Preview p = generatePreview(s);
    Settings rewritten = s;
    rewritten.edtdizhi = "http://shop1.taobao.com";
    EXPECT_TRUE(p.settings == rewritten);
    EXPECT_EQ(p.numbers, (DerivedNumbers{283, 155, -4, 200, 196}));
}

// A kept preview and kept page take the new texts whole, whatever they held before.
TEST(Preview, GeneratedAgainIntoKeptBuffersGivesTheFreshTexts) {
    // Eight hot words and a 5000-byte custom code make the kept buffers first hold texts longer
    // than the default ones. Any tail left over from them would show up in the whole-text
    // comparisons below.
    Settings longer = defaultSettings();
    longer.edtreci = "a|b|c|d|e|f|g|h";
    longer.mmozidingyi = std::string(5000, 'x');
    Preview kept = generatePreview(longer);
    std::string page = previewPage(kept);
    // Generates again into the same Preview object, then writes the page into the same string.
    generatePreview(defaultSettings(), kept);
    writePreviewPage(kept, page);
    EXPECT_EQ(kept.hotWordsBlock, kHotWordsLines);
    EXPECT_EQ(kept.searchBoxCode, kDefaultBoxCode);
    EXPECT_EQ(page, kDefaultPreviewFile);
}

// The address, the hot words and a margin all change, but edtyoubianju "1.5" is not a whole
// number. Generation throws, and the kept Preview keeps its old settings and texts, none of them
// half updated.
TEST(Preview, InvalidNumberLeavesTheKeptPreviewAsItWas) {
    Preview kept = generatePreview(defaultSettings());
    Settings s = defaultSettings();
    s.edtdizhi = "https://other.taobao.com";
    s.edtreci = "x";
    s.edtyoubianju = "1.5";
    // The error type is the same one that the classic page throws for an invalid height.
    EXPECT_THROW(generatePreview(s, kept), InvalidWholeNumber);
    EXPECT_TRUE(kept.settings == defaultSettings());
    EXPECT_EQ(kept.searchBoxCode, kDefaultBoxCode);
    EXPECT_EQ(kept.wrappedHotWordsBlock, "<div style=\"font-size:12px;margin-top:-10px;\">" + kHotWordsLines + "</div>\r\n");
}

// An empty button width is not a whole number either, so writing fails and the kept combined
// string stays unchanged.
TEST(CombinedCode, InvalidNumberLeavesTheKeptCodeAsItWas) {
    Settings s = defaultSettings();
    s.edtanniukuan = "";
    std::string combined = "the last combined code";
    EXPECT_THROW(writeCombinedCode(s, kDefaultBoxCode, combined), InvalidWholeNumber);
    EXPECT_EQ(combined, "the last combined code");
}

// The search box code keeps a typed \r and \n as they are, while the page turns each into a CRLF.
// A "\n\r" pair counts as two breaks, so "9\n\r5" becomes "9\r\n\r\n5".
TEST(PreviewPage, LineBreaksInAnySettingBecomeCrLf) {
    Settings s = defaultSettings();
    s.edtguanjianzi = "a\rb\nc";
    s.edtzidingyikuan = "9\n\r5";
    const Preview p = generatePreview(s);
    EXPECT_NE(p.searchBoxCode.find("value=\"a\rb\nc\""), std::string::npos) << "the code keeps them as typed";
    const std::string page = previewPage(p);
    EXPECT_NE(page.find("value=\"a\r\nb\r\nc\""), std::string::npos) << page;
    EXPECT_NE(page.find("width:9\r\n\r\n5px;height:150px"), std::string::npos) << page;
}

// ---------------------------------------------------------------------------------------------
// The modern layout: every number parsed, each style led by the declarations its layout needs.

Settings modernSettings() { return defaultsIn(Layout::Modern); }

// The text that the invalid-number error of the action names, or "<no error>".
template <typename Action>
std::string invalidTextOf(Action action) {
    // Runs the action; any other exception type passes through to the test.
    try {
        action();
    } catch (const InvalidWholeNumber& error) {
        return error.text();
    }
    return "<no error>";
}

// Every declaration !important, written out here by hand: each element's style starts from the
// initial values, its links' and controls' from those their parent passes on.
const std::string kModernLinkStyle =
    "all:unset!important;unicode-bidi:normal!important;cursor:pointer!important;outline:revert!important";

// Style of the modern hot words line: all:initial drops any inherited styling, and fixed display,
// font, direction and bidi values follow. The colour declaration is appended after it.
const std::string kModernLineStyle =
    "all:initial!important;display:block!important;margin-top:5px!important;font:12px/18px sans-serif!important;"
    "direction:ltr!important;unicode-bidi:normal!important;";

// Modern hot words lines: built like the classic ones, but the links use https and every
// declaration carries !important.
const std::string kModernHotWordsLines =
    "<div style=\"" + kModernLineStyle + "color:#000!important\">热搜："
    "<a style=\"" + kModernLinkStyle + "\" href=\"https://pelmora.taobao.com/search.htm?keyword=Quellox\" target=\"_blank\">Quellox</a>&nbsp;\r\n"
    "<a style=\"" + kModernLinkStyle + "\" href=\"https://pelmora.taobao.com/search.htm?keyword=Brindova\" target=\"_blank\">Brindova</a>&nbsp;\r\n"
    "<a style=\"" + kModernLinkStyle + "\" href=\"https://pelmora.taobao.com/search.htm?keyword=Zorvik\" target=\"_blank\">Zorvik</a>&nbsp;\r\n"
    "</div>\r\n";

// Lead shared by both modern inputs: all:unset and flex:none, so their size comes only from the
// width and height declarations written after it.
const std::string kModernControlStyle =
    "all:unset!important;flex:none!important;box-sizing:border-box!important;direction:ltr!important;"
    "unicode-bidi:normal!important;outline:revert!important;";

// Modern search box: a flex form at the default height 35, then a text input 200 wide and a button
// 75 wide. Each input writes its colours as separate border-color and background-color
// declarations, and the modern hot words lines follow the form.
const std::string kModernBoxCode =
    "<form style=\"all:initial!important;display:flex!important;height:35px!important;"
    "font:13px sans-serif!important;direction:ltr!important;unicode-bidi:normal!important\" "
    "action=\"https://pelmora.taobao.com/search.htm?search=y&v=1\" method=\"post\" target=\"_blank\">"
    "\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"" + kModernControlStyle +
    "padding-left:0px!important;border:0px solid!important;border-color:#f30!important;"
    "width:200px!important;height:35px!important;background:url('none') no-repeat!important;"
    "background-color:#fff!important;color:#ccc!important\" value=\"Zorvik\" />"
    "<input class=\"submit\" style=\"" + kModernControlStyle +
    "text-align:center!important;white-space:pre!important;border:0px solid!important;border-color:#f30!important;"
    "width:75px!important;height:35px!important;background:url('none')!important;background-color:#f30!important;"
    "color:#fff!important;font-weight:700!important\" type=\"submit\" name=\"submit\"  value=\"Search\"/></form>" +
    kModernHotWordsLines;

// Modern banner opening: a relatively positioned 950 by 150 box, the custom code, then an
// absolutely placed block at top 0 and right 0. The block's width of 275 is the input width plus
// the button width.
const std::string kModernBannerOpening =
    "<div style=\"all:initial!important;display:block!important;position:relative!important;width:950px!important;"
    "height:150px!important;flex:none!important;overflow:hidden!important\">" +
    kDefaultCustomCode +
    "<div style=\"all:initial!important;position:absolute!important;top:0px!important;right:0px!important;"
    "width:275px!important;height:35px!important\">";

// Modern preview file: a full HTML document with a UTF-8 meta tag and the backdrop style, whose
// body holds the banner with the box code directly inside it, with no wrapped hot words block.
const std::string kModernPreviewFile =
    "<!DOCTYPE html>\r\n"
    "<html><head><meta charset=\"utf-8\"><style>body { background-image: url(" + std::string(kPreviewBackdropAddress) +
    ");padding-left:7px;padding-top:2px;}</style></head><body>" + kModernBannerOpening + kModernBoxCode +
    "</div></div></body></html>\r\n";

// ---------------------------------------------------------------------------------------------
// Both layouts, a row for each.

// The defaults' texts, as written out above.
struct LayoutDefaults {
    // Name used for this row's test instance.
    const char* name;
    Layout layout;
    // These point to the namespace-scope strings above, which live for the whole run, so each row
    // refers to the shared expected text.
    const std::string* boxCode;
    const std::string* hotWordsBlock;
    const std::string* wrappedHotWordsBlock;  // the modern page holds no wrapped block
    const std::string* bannerOpening;
    const std::string* previewFile;
};

const std::string kDefaultWrappedHotWordsBlock =
    "<div style=\"font-size:12px;margin-top:-10px;\">" + kHotWordsLines + "</div>\r\n";
// Empty text, expected as the modern wrapped block.
const std::string kNoText;

// One row per layout, each holding the full expected texts for its defaults.
const LayoutDefaults kLayoutDefaults[] = {
    {"classic", Layout::Classic, &kDefaultBoxCode, &kHotWordsLines, &kDefaultWrappedHotWordsBlock,
     &kDefaultBannerOpening, &kDefaultPreviewFile},
    {"modern", Layout::Modern, &kModernBoxCode, &kModernHotWordsLines, &kNoText, &kModernBannerOpening,
     &kModernPreviewFile},
};

class Defaults : public ::testing::TestWithParam<LayoutDefaults> {};

TEST_P(Defaults, GiveTheExactSearchBoxCode) {
    const Preview p = generatePreview(defaultsIn(GetParam().layout));
    // All three generated texts are compared whole for both layouts.
    EXPECT_EQ(p.searchBoxCode, *GetParam().boxCode);
    EXPECT_EQ(p.hotWordsBlock, *GetParam().hotWordsBlock);
    EXPECT_EQ(p.wrappedHotWordsBlock, *GetParam().wrappedHotWordsBlock);
}

TEST_P(Defaults, WrapTheBoxCodeInTheBanner) {
    const Preview p = generatePreview(defaultsIn(GetParam().layout));
    // The combined code is exactly the banner opening, the box code and the two closing divs, with
    // nothing in between.
    EXPECT_EQ(combinedCode(p.settings, p.searchBoxCode), *GetParam().bannerOpening + *GetParam().boxCode + "</div></div>");
}

TEST_P(Defaults, BeforeAnyPreviewTheBannerHasAnEmptyPositioningBlock) {
    // combinedCode takes any box code text, so an empty one leaves the positioning block empty.
    EXPECT_EQ(combinedCode(defaultsIn(GetParam().layout), ""), *GetParam().bannerOpening + "</div></div>");
}

TEST_P(Defaults, GiveTheExactPreviewFile) {
    EXPECT_EQ(previewPage(generatePreview(defaultsIn(GetParam().layout))), *GetParam().previewFile);
}

// RowName, from the test support header, names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Layouts, Defaults, ::testing::ValuesIn(kLayoutDefaults), RowName());

// A change of the settings and what each text then holds.
struct Variation {
    // Suffix of the test name; the instantiation puts the layout before it.
    const char* name;
    Layout layout;
    // Applied to the layout's default settings before anything is generated.
    void (*change)(Settings&);
    // A fragment that the search box code must contain; a nullptr skips this check, and the same
    // holds for the two fields below.
    const char* boxCodeHas;   // or nullptr
    const char* previewHas;   // or nullptr
    const char* combinedHas;  // or nullptr
};

// Each row changes one or a few fields and expects fragments. The classic rows write numbers as
// typed or after simple arithmetic: an image width of 30 gives a box input width of 170 = 200 - 30
// while the preview input keeps 200, and an image width of 210 gives -10. The modern rows parse
// each number first, and the block width is the input width plus the button width: with "$28" as
// 40 the block is 240.
const Variation kVariations[] = {
    {"image_width_shrinks_box_input", Layout::Classic, [](Settings& s) { s.edtwenbentukuan = "30"; },
     "width:170px;line-height:35px;background:url(none) #fff no-repeat; padding-left:30px;",
     "width:200px; height:35px;background:url(none) #fff no-repeat; padding-left:30px;", nullptr},
    {"border_shrinks_preview_input", Layout::Classic, [](Settings& s) { s.cbbxiankuan = "2"; },
     "style=\"border:#f30 2px solid; width:200px;line-height:35px;",
     "style=\"border:#f30 2px solid; width:196px; height:35px;", "<div style=\"width:283px; height:35px;"},
    {"negative_box_input_width", Layout::Classic, [](Settings& s) { s.edtwenbentukuan = "210"; }, "width:-10px;line-height:",
     nullptr, nullptr},
    {"top_margin_beyond_banner_gives_double_minus", Layout::Classic, [](Settings& s) { s.edtdingbianju = "200"; }, nullptr,
     "position:relative;top:--45px;right:0px;float:right", "position:relative;top:--45px;right:0px;float:right"},
    {"border_width_blank_shown_in_both_borders", Layout::Classic, [](Settings& s) { s.cbbxiankuan = " 1"; },
     "style=\"border:#f30  1px solid; width:200px;", nullptr, nullptr},
    {"border_width_blank_in_button_border", Layout::Classic, [](Settings& s) { s.cbbxiankuan = " 1"; },
     "style=\"border: 1px solid #f30; color:#fff;width:75px;", nullptr, nullptr},
    {"empty_colour_scheme_leaves_nothing", Layout::Classic, [](Settings& s) { s.edtsexi = ""; },
     "style=\"border: 0px solid; width:200px;", "background:url(none) ; font-weight:700", nullptr},
    {"height_with_blank_verbatim_in_preview_input", Layout::Classic, [](Settings& s) { s.edtgaodu = " 35"; }, nullptr,
     "width:200px; height: 35px;background", nullptr},
    {"height_with_blank_reformatted_in_preview_button", Layout::Classic, [](Settings& s) { s.edtgaodu = " 35"; }, nullptr,
     "; color:#fff;width:75px;height:35px; background:url(none)", nullptr},
    {"height_with_blank_in_positioning_block", Layout::Classic, [](Settings& s) { s.edtgaodu = " 35"; }, nullptr,
     "<div style=\"width:275px; height: 35px;position:relative;", "<div style=\"width:275px; height: 35px;position:relative;"},
    {"whole_numbers_shown_as_typed", Layout::Classic, [](Settings& s) { s.edtanniukuan = "$4B"; }, ";width:$4Bpx;line-height:35px;",
     nullptr, nullptr},
    {"https_address_rewritten", Layout::Classic, [](Settings& s) { s.edtdizhi = "https://a.taobao.com/"; },
     "action=\"http://a.taobao.com//search.htm?search=y&v=1\"", "href=\"http://a.taobao.com//search.htm?keyword=Zorvik\"",
     nullptr},
    {"numbers_are_written_as_they_parse", Layout::Modern,
     [](Settings& s) {
         // Leading blanks, a plus sign, a leading zero and the hex prefixes all parse: "$C8" is
         // 200, " 35" is 35, "0x4B" is 75, "+2" is 2 and "  030" is 30. The block width is then
         // 200 + 75 = 275.
         s.edtwenbenkuan = "$C8";
         s.edtgaodu = " 35";
         s.edtanniukuan = "0x4B";
         s.cbbxiankuan = "+2";
         s.edtwenbentukuan = "  030";
     },
     "padding-left:30px!important;border:2px solid!important;border-color:#f30!important;width:200px!important;"
     "height:35px!important;",
     nullptr, "width:275px!important;height:35px!important\">"},
    {"button_takes_the_parsed_width_and_height", Layout::Modern,
     [](Settings& s) { s.edtanniukuan = "$28"; s.edtgaodu = "x18"; },
     "width:40px!important;height:24px!important;background:url('none')!important;",
     nullptr, "width:240px!important;height:24px!important\">"},
    {"form_takes_the_parsed_height", Layout::Modern, [](Settings& s) { s.edtgaodu = " 24"; },
     "display:flex!important;height:24px!important;font:13px sans-serif!important;", nullptr, nullptr},
    {"image_width_leaves_the_input_width_alone", Layout::Modern, [](Settings& s) { s.edtwenbentukuan = "30"; },
     "padding-left:30px!important;border:0px solid!important;border-color:#f30!important;width:200px!important;",
     nullptr, "position:absolute!important;top:0px!important;right:0px!important;width:275px!important;"},
    {"top_margin_beyond_the_banner_stays_valid", Layout::Modern, [](Settings& s) { s.edtdingbianju = "200"; },
     "</form>", nullptr, "position:absolute!important;top:200px!important;right:0px!important;"},
    {"margins_place_the_block_from_the_banner_edges", Layout::Modern,
     [](Settings& s) {
         // "0x0A" parses to 10 and " 30" to 30; the block is placed that far from the banner's top
         // and right edges.
         s.edtdingbianju = "0x0A";
         s.edtyoubianju = " 30";
     },
     "</form>", nullptr, "position:absolute!important;top:10px!important;right:30px!important;"},
    {"banner_size_as_it_parses", Layout::Modern,
     [](Settings& s) { s.edtzidingyikuan = " 990"; s.edtzidingyigao = "$A0"; },
     "</form>", nullptr, "position:relative!important;width:990px!important;height:160px!important;"},
    {"negative_numbers_keep_their_sign", Layout::Modern,
     [](Settings& s) { s.edtyoubianju = "-5"; s.edtdingbianju = "-0"; },
     "</form>", nullptr, "top:0px!important;right:-5px!important;"},
    {"controls_width_wraps_around_in_32_bits", Layout::Modern,
     [](Settings& s) { s.edtwenbenkuan = "2147483647"; s.edtanniukuan = "1"; },
     "width:2147483647px!important;height:35px!important;", nullptr, "right:0px!important;width:-2147483648px!important;"},
    {"colours_and_images_as_typed", Layout::Modern,
     [](Settings& s) {
         // Colours and image names go in without being parsed, so an empty edtsexi leaves
         // "border-color:!important" and the image name goes into url('').
         s.edtsexi = "";
         s.edtwenbenbeijing = "kw.png";
         s.edtanniubeijing = "b.png";
         s.edtwenzise = "#ff0";
     },
     "border:0px solid!important;border-color:!important;width:200px!important;height:35px!important;"
     "background:url('kw.png') no-repeat!important;",
     nullptr, nullptr},
    {"hot_words_take_the_https_address", Layout::Modern,
     [](Settings& s) { s.edtdizhi = "http://a.taobao.com"; s.edtreci = "连衣裙"; },
     "href=\"https://a.taobao.com/search.htm?keyword=连衣裙\" target=\"_blank\">连衣裙</a>&nbsp;\r\n</div>\r\n", nullptr,
     nullptr},
};

// Parameterized over the Variation rows.
class Variations : public ::testing::TestWithParam<Variation> {};

TEST_P(Variations, ShowInTheGeneratedTexts) {
    const Variation& v = GetParam();
    // Starts from the row's layout defaults, then applies the row's change.
    Settings s = defaultsIn(v.layout);
    v.change(s);
    const Preview p = generatePreview(s);
    const std::string preview = previewPage(p);
    const std::string combined = combinedCode(p.settings, p.searchBoxCode);
    // Pairs each generated text with the fragment its row expects; rows leave unused checks as
    // nullptr, and these are skipped.
    for (const auto& [text, expected] : {std::pair{&p.searchBoxCode, v.boxCodeHas}, std::pair{&preview, v.previewHas},
                                         std::pair{&combined, v.combinedHas}}) {
        if (expected) {
            EXPECT_NE(text->find(expected), std::string::npos) << *text;
        }
    }
    // The modern block is placed, not floated, and writes every number as it parses.
    if (v.layout == Layout::Modern) {
        EXPECT_EQ(combined.find("float:right"), std::string::npos);
        EXPECT_EQ(combined.find("--"), std::string::npos);
    }
}

// Puts the layout before each row's name, passed through testNameOf, so the instance name tells
// which layout ran.
INSTANTIATE_TEST_SUITE_P(Table, Variations, ::testing::ValuesIn(kVariations), [](const auto& row) {
    return std::string(row.param.layout == Layout::Modern ? "modern_" : "classic_") + testNameOf(row.param.name);
});

// With no hot words the modern code ends right after the form with an empty line div that carries
// only the line style, with no colour and no label.
TEST(ModernLayout, WithoutHotWordsTheLineIsAnEmptyDiv) {
    Settings s = modernSettings();
    s.edtreci = "";
    EXPECT_TRUE(generatePreview(s).searchBoxCode.ends_with(
        "</form><div style=\"" + kModernLineStyle + "\"></div>\r\n"));
}

// What each layout makes of a typed shop address: the classic code turns every "https" into
// "http", the modern one uses https, as a page served over https needs.
struct AddressCase {
    const char* name;
    // The shop address as typed into edtdizhi.
    const char* typed;
    // Address expected in the classic layout's settings and texts; the next field is the same for
    // the modern layout.
    const char* classic;
    const char* modern;
};

const AddressCase kAddressCases[] = {
    {"https_as_typed", "https://a.taobao.com", "http://a.taobao.com", "https://a.taobao.com"},
    {"http_becomes_https", "http://a.taobao.com", "http://a.taobao.com", "https://a.taobao.com"},
    {"no_scheme_gets_https", "a.taobao.com", "a.taobao.com", "https://a.taobao.com"},
    {"scheme_in_capitals", "HTTP://a.taobao.com", "HTTP://a.taobao.com", "https://a.taobao.com"},
    {"secure_scheme_in_capitals_stays", "HTTPS://a.taobao.com", "HTTPS://a.taobao.com", "HTTPS://a.taobao.com"},
    {"https_later_in_the_address", "http://https.taobao.com", "http://http.taobao.com", "https://https.taobao.com"},
    {"without_scheme_name", "//a.taobao.com", "//a.taobao.com", "https://a.taobao.com"},
    {"host_with_port", "a.test:8443", "a.test:8443", "https://a.test:8443"},
    {"other_scheme_is_no_scheme", "ftp://a.test", "ftp://a.test", "https://ftp://a.test"},
    {"only_the_secure_scheme", "https://", "http://", "https://"},
    {"only_the_scheme", "http://", "http://", "https://"},
    {"empty", "", "", "https://"},
};

class ShopAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ShopAddresses, EveryTextOfTheLayoutUsesItsRule) {
    // Runs each case in both layouts, choosing them by setting the chkxiandai text directly.
    for (const auto& [layout, expected] : {std::pair{"0", GetParam().classic}, std::pair{"1", GetParam().modern}}) {
        Settings s = defaultSettings();
        s.chkxiandai = layout;
        s.edtdizhi = GetParam().typed;
        const Preview p = generatePreview(s);
        EXPECT_EQ(p.settings.edtdizhi, expected) << "layout " << layout;
        // The rewritten address must reach both the form action and the default word's link, in
        // the box code and in the page alike.
        const std::string action = std::string("action=\"") + expected + "/search.htm?search=y&v=1\"";
        const std::string link = std::string("href=\"") + expected + "/search.htm?keyword=Zorvik\"";
        const std::string page = previewPage(p);
        for (const std::string* text : {&p.searchBoxCode, &page}) {
            EXPECT_NE(text->find(action), std::string::npos) << "layout " << layout << ": " << *text;
            EXPECT_NE(text->find(link), std::string::npos) << "layout " << layout;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShopAddresses, ::testing::ValuesIn(kAddressCases), RowName());

// What the user sees in the preview is what the shop shows: the page holds the combined code.
TEST(ModernLayout, PreviewPageHoldsTheCombinedCodeWithItsLineBreaksAsCrLf) {
    // The custom code mixes \n, \r and CRLF, and the keyword holds a \n, so the page's copy
    // differs from the combined code only in its line breaks.
    Settings s = modernSettings();
    s.edtdizhi = "https://shop.taobao.com";
    s.mmozidingyi = "<p>a\nb\rc\r\n</p>";
    s.edtguanjianzi = "k\ney";
    s.edtreci = "热|销";
    const Preview p = generatePreview(s);
    const std::string page = previewPage(p);
    const std::string combined = combinedCode(p.settings, p.searchBoxCode);
    // normalizeLines, from the test support header, gives the combined code with CRLF breaks and,
    // as the assertion shows, a final CRLF. The page does not keep that CRLF before "</body>", so
    // the last two characters are cut before the search.
    const std::string asLines = normalizeLines(combined);
    ASSERT_TRUE(asLines.ends_with("</div></div>\r\n"));
    const std::string head = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">";
    // The page opens with the doctype and a head that declares UTF-8, and the normalized combined
    // code follows the head directly.
    EXPECT_TRUE(page.starts_with(head)) << page;
    EXPECT_NE(page.find("</style></head><body>" + asLines.substr(0, asLines.size() - 2) + "</body></html>\r\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<p>a\r\nb\r\nc\r\n</p>"), std::string::npos);
    EXPECT_NE(page.find("value=\"k\r\ney\""), std::string::npos);
}

// The modern search box reads the height as a number, so an invalid one stops the preview before
// anything changes; the classic one writes it as typed and only its page fails.
TEST(ModernLayout, InvalidHeightStopsThePreviewAndLeavesItAsItWas) {
    // Kept preview from the modern defaults; the failing call below must leave it exactly so.
    Preview kept = generatePreview(modernSettings());
    const Settings before = kept.settings;
    Settings s = modernSettings();
    s.edtdizhi = "https://other.taobao.com";
    s.edtgaodu = "35px";
    // The modern search box parses edtgaodu, so "35px" already throws during generation, and the
    // error names the typed text.
    EXPECT_EQ(invalidTextOf([&] { generatePreview(s, kept); }), "35px");
    EXPECT_TRUE(kept.settings == before);
    EXPECT_EQ(kept.searchBoxCode, kModernBoxCode);
    EXPECT_EQ(kept.hotWordsBlock, kModernHotWordsLines);
}

TEST(ModernLayout, NumbersAreReadInTheOrderOfTheDerivedNumbersFirst) {
    Settings s = modernSettings();
    // Both the height and the right margin are invalid, and the error names the margin, so the
    // derived numbers are read first. Once the margin is valid the height is named. In the classic
    // layout nothing throws, because generation writes the height as typed.
    s.edtgaodu = "h";
    s.edtyoubianju = "r";
    EXPECT_EQ(invalidTextOf([&] { generatePreview(s); }), "r");
    s.edtyoubianju = "0";
    EXPECT_EQ(invalidTextOf([&] { generatePreview(s); }), "h");
    s.chkxiandai = "0";
    EXPECT_EQ(invalidTextOf([&] { generatePreview(s); }), "<no error>") << "the classic code writes it as typed";
}

// The banner width is a number only to the modern banner: the page fails, the search box stands.
TEST(ModernLayout, InvalidBannerWidthFailsOnlyThePage) {
    // A banner width of "950px" does not touch the search box, so generation succeeds. Writing the
    // page or the combined code parses it and throws, and both buffers keep what they held.
    Settings s = modernSettings();
    s.edtzidingyikuan = "950px";
    const Preview p = generatePreview(s);
    EXPECT_EQ(p.searchBoxCode, kModernBoxCode);
    std::string page = "the last page";
    EXPECT_EQ(invalidTextOf([&] { writePreviewPage(p, page); }), "950px");
    EXPECT_EQ(page, "the last page");
    std::string combined = "the last combined code";
    EXPECT_EQ(invalidTextOf([&] { writeCombinedCode(p.settings, p.searchBoxCode, combined); }), "950px");
    EXPECT_EQ(combined, "the last combined code");

    // In the classic layout the same text goes in unparsed with "px" appended, giving "950pxpx" in
    // both the page and the combined code.
    s.chkxiandai = "0";
    const Preview classic = generatePreview(s);
    EXPECT_NE(previewPage(classic).find("<div style=\"width:950pxpx;height:150px;"), std::string::npos);
    EXPECT_NE(combinedCode(s, classic.searchBoxCode).find("<div style=\"width:950pxpx;"), std::string::npos);
}

TEST(ModernLayout, CombinedCodeNamesTheDerivedNumbersThenTheBannerWidthThenTheHeight) {
    // Three invalid fields, made valid one at a time, show the order in which combinedCode reads
    // them: the top margin among the derived numbers, then the banner width, then the height.
    Settings s = modernSettings();
    s.edtgaodu = "h";
    s.edtzidingyikuan = "w";
    s.edtdingbianju = "t";
    EXPECT_EQ(invalidTextOf([&] { combinedCode(s, kModernBoxCode); }), "t") << "the derived numbers' fields first";
    s.edtdingbianju = "0";
    EXPECT_EQ(invalidTextOf([&] { combinedCode(s, kModernBoxCode); }), "w");
    s.edtzidingyikuan = "950";
    EXPECT_EQ(invalidTextOf([&] { combinedCode(s, kModernBoxCode); }), "h");
}

// The layout is a setting like the others: the kept buffers follow it both ways.
TEST(ModernLayout, SwitchingLayoutsIntoKeptBuffersGivesTheFreshTexts) {
    // Starts from long classic texts, then switches to modern and back using the same buffers.
    // Each time the page equals the fresh file whole, and the modern switch empties the wrapped
    // block.
    Settings longer = defaultSettings();
    longer.edtreci = "a|b|c|d|e|f|g|h";
    longer.mmozidingyi = std::string(5000, 'x');
    Preview kept = generatePreview(longer);
    std::string page = previewPage(kept);
    generatePreview(modernSettings(), kept);
    writePreviewPage(kept, page);
    EXPECT_EQ(kept.searchBoxCode, kModernBoxCode);
    EXPECT_EQ(kept.wrappedHotWordsBlock, "");
    EXPECT_EQ(page, kModernPreviewFile);
    // Switching back to classic in the same buffers must restore the classic texts exactly.
    generatePreview(defaultSettings(), kept);
    writePreviewPage(kept, page);
    EXPECT_EQ(kept.searchBoxCode, kDefaultBoxCode);
    EXPECT_EQ(page, kDefaultPreviewFile);
}

TEST(ModernLayout, HoldsNoStyleElementOrScript) {
    // The modern combined code carries all its styling in style attributes, with no style element
    // and no script element.
    const Preview p = generatePreview(modernSettings());
    const std::string combined = combinedCode(p.settings, p.searchBoxCode);
    EXPECT_EQ(combined.find("<style"), std::string::npos);
    EXPECT_EQ(combined.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace pelmora::testing
