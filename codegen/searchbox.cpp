#include "codegen/searchbox.h"

#include "codegen/concat.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

// Where the search box written for the shop page and the one in the preview page differ.
struct FormVariant {
    std::string formStyle;           // the form's style attribute with its trailing blank, or ""
    std::int32_t inputWidth;
    std::string_view inputHeightKey; // what follows the input width
    std::string_view buttonHeightKey;
    std::string buttonHeight;
    std::string_view hotWords;
};

FormVariant shopPageVariant(const Settings& s, const DerivedNumbers& n, std::string_view hotWords) {
    return FormVariant{
        .formStyle = concat("style=\"height:", s.edtgaodu, "px;\" "),
        .inputWidth = n.boxInputWidth,
        .inputHeightKey = "px;line-height:",
        .buttonHeightKey = "px;line-height:",
        .buttonHeight = s.edtgaodu,
        .hotWords = hotWords,
    };
}

FormVariant previewVariant(const Settings& s, const DerivedNumbers& n, std::string_view wrappedHotWords) {
    return FormVariant{
        .formStyle = "",
        .inputWidth = n.previewInputWidth,
        .inputHeightKey = "px; height:",
        .buttonHeightKey = "px;height:",
        .buttonHeight = formatWholeNumber(parseWholeNumber(s.edtgaodu)),
        .hotWords = wrappedHotWords,
    };
}

std::string searchForm(const Settings& s, const FormVariant& v) {
    return concat(
        "<form ", v.formStyle, "action=\"", s.edtdizhi,
        "/search.htm?search=y&v=1\" method=\"post\" target=\"_blank\">",
        "\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"border:", s.edtsexi, " ",
        s.cbbxiankuan, "px solid; width:", formatWholeNumber(v.inputWidth), v.inputHeightKey,
        s.edtgaodu, "px;background:url(", s.edtwenbenbeijing, ") ", s.edtwenbense,
        " no-repeat; padding-left:", s.edtwenbentukuan, "px; color:", s.edtguanjianzise,
        "\" value=\"", s.edtguanjianzi, "\" /><input class=\"submit\" ",
        "style=\"border:", s.cbbxiankuan, "px solid ", s.edtsexi, "; color:", s.edtwenzise,
        ";width:", s.edtanniukuan, v.buttonHeightKey, v.buttonHeight, "px; background:url(",
        s.edtanniubeijing, ") ", s.edtsexi, "; font-weight:700\" ",
        "type=\"submit\" name=\"submit\"  value=\"", s.edtanniuwenzi, "\"/>", "</form>", v.hotWords);
}

// The banner block up to the start of the positioning block's content.
std::string bannerOpening(const Settings& s, const DerivedNumbers& n) {
    return concat("<div style=\"width:", s.edtzidingyikuan, "px;height:", s.edtzidingyigao,
                  "px;overflow:hidden\">", s.mmozidingyi, "<div style=\"width:",
                  formatWholeNumber(n.outerWidth), "px; height:", s.edtgaodu,
                  "px;position:relative;top:-", formatWholeNumber(n.topShift), "px;right:",
                  formatWholeNumber(n.rightShift), "px;float:right\">");
}

constexpr std::string_view kBannerClosing = "</div></div>";

}  // namespace

std::string searchBoxCode(const Settings& s, const DerivedNumbers& n, std::string_view hotWordsBlock) {
    return searchForm(s, shopPageVariant(s, n, hotWordsBlock));
}

std::string previewPage(const Settings& s, const DerivedNumbers& n, std::string_view wrappedHotWordsBlock) {
    const FormVariant variant = previewVariant(s, n, wrappedHotWordsBlock);
    return concat("<style>body { background-image: url(", kPreviewBackdropAddress,
                  ");padding-left:7px;padding-top:2px;}</style>", bannerOpening(s, n),
                  searchForm(s, variant), kBannerClosing);
}

std::string combinedCode(const Settings& s, const DerivedNumbers& n, std::string_view boxCode) {
    return concat(bannerOpening(s, n), boxCode, kBannerClosing);
}

}  // namespace pelmora
