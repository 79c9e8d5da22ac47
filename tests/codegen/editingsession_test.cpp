#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/editingsession.h"
#include "codegen/generation.h"
#include "codegen/wholenumber.h"

namespace pelmora::testing {
namespace {

Settings modern() {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    return s;
}

// Nothing is exported before a preview, nor after the layout was switched since: the code kept
// would be the other layout's. Switched back, the kept code is exported again.
TEST(EditingSession, ExportsOnlyThePreviewOfTheLayoutShown) {
    EditingSession session;
    const Settings classic = defaultSettings();
    EXPECT_FALSE(session.hasPreview());
    EXPECT_EQ(session.searchBoxCodeToExport(classic), std::nullopt);
    EXPECT_EQ(session.combinedCodeToExport(classic), std::nullopt);
    EXPECT_TRUE(session.warnings().empty());

    session.preview(classic);
    const std::string kept = generatePreview(classic).searchBoxCode;
    EXPECT_EQ(session.searchBoxCodeToExport(classic), std::optional<std::string_view>(kept));
    EXPECT_EQ(session.searchBoxCodeToExport(modern()), std::nullopt);
    EXPECT_EQ(session.combinedCodeToExport(modern()), std::nullopt);
    Settings otherwiseChanged = classic;
    otherwiseChanged.edtguanjianzi = "typed since";
    EXPECT_EQ(session.searchBoxCodeToExport(otherwiseChanged), std::optional<std::string_view>(kept));
}

// The combined code wraps the search box code of the last preview in the banner of the settings
// as they are now: a keyword typed since the preview is not in it, a banner height typed since
// is.
TEST(EditingSession, CombinedCodeWrapsTheKeptBoxInTheBannerOfNow) {
    EditingSession session;
    const Settings previewed = defaultSettings();
    session.preview(previewed);
    Settings now = previewed;
    now.edtguanjianzi = "typed since";
    now.edtzidingyigao = "321";
    const std::optional<std::string_view> combined = session.combinedCodeToExport(now);
    ASSERT_TRUE(combined);
    EXPECT_EQ(*combined, combinedCode(now, generatePreview(previewed).searchBoxCode));
    EXPECT_EQ(combined->find("typed since"), std::string_view::npos);
    EXPECT_NE(combined->find("321"), std::string_view::npos);
}

// An invalid number keeps the last preview whole; one only the page reads (the classic height)
// fails the page alone, the new search box code standing.
TEST(EditingSession, InvalidNumbersKeepWhatTheyShould) {
    EditingSession session;
    Settings first = defaultSettings();
    first.edtguanjianzi = "first";
    session.preview(first);
    const std::string firstPage = session.previewPage();

    Settings invalid = first;
    invalid.edtyoubianju = "10px";
    EXPECT_THROW(session.preview(invalid), InvalidWholeNumber);
    EXPECT_EQ(session.lastPreview().settings, generatePreview(first).settings);
    EXPECT_EQ(session.previewPage(), firstPage);

    Settings pageOnly = first;
    pageOnly.edtguanjianzi = "second";
    pageOnly.edtgaodu = "35px";
    session.preview(pageOnly);
    EXPECT_EQ(session.searchBoxCode(), generatePreview(pageOnly).searchBoxCode);
    EXPECT_THROW(session.previewPage(), InvalidWholeNumber);
    EXPECT_EQ(session.searchBoxCodeToExport(pageOnly), std::optional<std::string_view>(session.searchBoxCode()));
}

// The preview's texts are those of the order of generation, the shop address rewritten.
TEST(EditingSession, PreviewHoldsTheGeneratedTexts) {
    EditingSession session;
    Settings s = modern();
    s.edtdizhi = "shop.taobao.com";
    s.cbbxiankuan = "20";
    session.preview(s);
    const Preview expected = generatePreview(s);
    EXPECT_EQ(session.lastPreview().settings.edtdizhi, "https://shop.taobao.com");
    EXPECT_EQ(session.searchBoxCode(), expected.searchBoxCode);
    EXPECT_EQ(session.previewPage(), previewPage(expected));
    ASSERT_EQ(session.warnings().size(), layoutWarnings(expected).size());
    EXPECT_EQ(session.warnings().front().field, "cbbxiankuan");
}

// A live preview shows every edit; a number that is no whole number keeps the last one shown,
// its page included, and names the field, and the next valid edit shows again.
TEST(EditingSession, LivePreviewKeepsTheLastGoodOneAndNamesTheField) {
    EditingSession session;
    Settings first = defaultSettings();
    first.edtguanjianzi = "first";
    session.livePreview(first);
    EXPECT_TRUE(session.lastPreviewWasLive());
    EXPECT_FALSE(session.liveProblem());
    const std::string firstPage = previewPage(generatePreview(first));
    EXPECT_EQ(session.previewPage(), firstPage);

    // The classic height, which only the page reads, keeps the whole preview too.
    for (const auto& [field, text] : {std::pair{&Settings::edtyoubianju, "10px"}, std::pair{&Settings::edtgaodu, "35 "}}) {
        Settings invalid = first;
        invalid.edtguanjianzi = "second";
        invalid.*field = text;
        session.livePreview(invalid);
        ASSERT_TRUE(session.liveProblem());
        const std::string_view name = field == &Settings::edtyoubianju ? "edtyoubianju" : "edtgaodu";
        const std::string caption = field == &Settings::edtyoubianju ? "右边距" : "搜索框高度";
        EXPECT_EQ(session.liveProblem()->field, name);
        EXPECT_EQ(session.liveProblem()->chinese, caption + "不是整数：预览保持上一次的样子");
        EXPECT_EQ(session.liveProblem()->english, std::string(name) + ": not a whole number: the preview stays as it was");
        EXPECT_EQ(session.searchBoxCode(), generatePreview(first).searchBoxCode);
        EXPECT_EQ(session.previewPage(), firstPage);
    }

    Settings next = first;
    next.edtguanjianzi = "third";
    session.livePreview(next);
    EXPECT_FALSE(session.liveProblem());
    EXPECT_EQ(session.searchBoxCode(), generatePreview(next).searchBoxCode);
}

// After a live preview the exports are the code of the preview shown, its banner too, whatever
// was typed since (a live preview of it may not have come yet); after "调试效果" they are as
// before: the kept box in the banner of now, and nothing of the other layout.
TEST(EditingSession, ExportsAfterALivePreviewAreThoseOfThePreviewShown) {
    EditingSession session;
    Settings shown = defaultSettings();
    shown.edtzidingyigao = "200";
    session.livePreview(shown);
    Settings typedSince = modern();
    typedSince.edtzidingyigao = "321";
    const Preview expected = generatePreview(shown);
    EXPECT_EQ(session.searchBoxCodeToExport(typedSince), std::optional<std::string_view>(expected.searchBoxCode));
    EXPECT_EQ(session.combinedCodeToExport(typedSince),
              std::optional<std::string_view>(combinedCode(expected.settings, expected.searchBoxCode)));

    session.preview(shown);
    EXPECT_FALSE(session.lastPreviewWasLive());
    EXPECT_EQ(session.searchBoxCodeToExport(typedSince), std::nullopt);
    Settings sameLayout = shown;
    sameLayout.edtzidingyigao = "321";
    EXPECT_EQ(session.combinedCodeToExport(sameLayout),
              std::optional<std::string_view>(combinedCode(sameLayout, expected.searchBoxCode)));
}

}  // namespace
}  // namespace pelmora::testing
