#include "codegen/warnings.h"

#include <array>
#include <cstdint>
#include <optional>

#include "codegen/concat.h"
#include "codegen/customcode.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

using Number = std::optional<std::int64_t>;

Number numberIn(std::string_view text) {
    const std::optional<std::int32_t> value = tryParseWholeNumber(text);
    return value ? Number(*value) : std::nullopt;
}

// What the rules look at: the numbers as they parse (the classic code writes some as typed, so
// they may not) and what the custom code does to the page.
struct Facts {
    const Settings& s;
    Layout layout;
    Number height, border, inputWidth, buttonWidth, imageWidth, top, right, bannerWidth, bannerHeight;
    CustomCodeReport customCode;
};

Facts factsOf(const Settings& s) {
    return Facts{
        .s = s,
        .layout = layoutOf(s),
        .height = numberIn(s.edtgaodu),
        .border = numberIn(s.cbbxiankuan),
        .inputWidth = numberIn(s.edtwenbenkuan),
        .buttonWidth = numberIn(s.edtanniukuan),
        .imageWidth = numberIn(s.edtwenbentukuan),
        .top = numberIn(s.edtdingbianju),
        .right = numberIn(s.edtyoubianju),
        .bannerWidth = numberIn(s.edtzidingyikuan),
        .bannerHeight = numberIn(s.edtzidingyigao),
        .customCode = inspectCustomCode(s.mmozidingyi),
    };
}

// The figures a warning's texts show in place of its "{}", or none: no warning.
using Figures = std::optional<std::vector<std::string>>;

std::string text(std::int64_t value) { return formatWholeNumber(static_cast<std::int32_t>(value)); }

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string all;
    for (const std::string& item : items) all.append(all.empty() ? "" : separator).append(item);
    return all;
}

Figures borderOverHalfHeight(const Facts& f) {
    if (!f.border || !f.height || 2 * *f.border <= *f.height) return std::nullopt;
    return std::vector{text(*f.border), text(*f.height)};
}

Figures noRoomForKeyword(const Facts& f) {
    if (!f.imageWidth || !f.border || !f.inputWidth || *f.imageWidth + 2 * *f.border < *f.inputWidth) {
        return std::nullopt;
    }
    return std::vector{text(*f.imageWidth), text(*f.border), text(*f.inputWidth)};
}

Figures negativeTop(const Facts& f) {
    if (!f.top || *f.top >= 0) return std::nullopt;
    return std::vector{text(*f.top)};
}

Figures negativeRight(const Facts& f) {
    if (!f.right || *f.right >= 0) return std::nullopt;
    return std::vector{text(*f.right)};
}

Figures belowBanner(const Facts& f) {
    if (!f.top || !f.height || !f.bannerHeight || *f.top + *f.height <= *f.bannerHeight) return std::nullopt;
    return std::vector{text(*f.top), text(*f.height), text(*f.bannerHeight)};
}

Figures beyondBannerLeft(const Facts& f) {
    if (!f.right || !f.inputWidth || !f.buttonWidth || !f.bannerWidth ||
        *f.right + *f.inputWidth + *f.buttonWidth <= *f.bannerWidth) {
        return std::nullopt;
    }
    return std::vector{text(*f.right), text(*f.inputWidth), text(*f.buttonWidth), text(*f.bannerWidth)};
}

Figures leftOpen(const Facts& f) {
    if (f.customCode.elementsLeftOpen.empty()) return std::nullopt;
    return std::vector{joined(f.customCode.elementsLeftOpen, "")};
}

Figures notInspected(const Facts& f) {
    if (f.customCode.inspected) return std::nullopt;
    return std::vector{formatWholeNumber(static_cast<std::int32_t>(kMostTagsInspected))};
}

Figures httpAddress(const Facts& f) {
    if (!isHttpAddress(f.s.edtdizhi)) return std::nullopt;
    return std::vector{f.s.edtdizhi};
}

Figures httpInputImage(const Facts& f) {
    if (!isHttpAddress(f.s.edtwenbenbeijing)) return std::nullopt;
    return std::vector{f.s.edtwenbenbeijing};
}

Figures httpButtonImage(const Facts& f) {
    if (!isHttpAddress(f.s.edtanniubeijing)) return std::nullopt;
    return std::vector{f.s.edtanniubeijing};
}

Figures httpInCustomCode(const Facts& f) {
    if (f.customCode.httpSources.empty()) return std::nullopt;
    return std::vector{joined(f.customCode.httpSources, " ")};
}

Figures scriptsInCustomCode(const Facts& f) {
    if (f.customCode.scripts.empty()) return std::nullopt;
    return std::vector{joined(f.customCode.scripts, " ")};
}

struct WarningRule {
    std::string_view field;
    bool classicToo;  // whether the classic code shows it too; every rule holds for the modern one
    Figures (*check)(const Facts&);
    std::string_view chinese;
    std::string_view english;
};

// Every warning, in the order they are given.
constexpr std::array kRules{
    WarningRule{"cbbxiankuan", false, &borderOverHalfHeight,
                "{cbbxiankuan} {} px 超过{edtgaodu} {} px 的一半：文本框和按钮会比搜索框高度更高",
                "cbbxiankuan: a border of {} px is more than half the height of {} px: the controls grow taller "
                "than the height"},
    WarningRule{"edtwenbentukuan", false, &noRoomForKeyword,
                "{edtwenbentukuan} {} px 加两条 {} px 的边线不小于{edtwenbenkuan} {} px：关键字没有位置，文本框会变宽",
                "edtwenbentukuan: an image width of {} px and two borders of {} px fill the text box width of {} px: "
                "no room for the keyword, and the text box grows wider"},
    WarningRule{"edtdingbianju", true, &negativeTop, "{edtdingbianju} {} px 是负数：搜索框的上部在横幅外，会被裁掉",
                "edtdingbianju: a top margin of {} px is negative: the banner cuts off the top of the search box"},
    WarningRule{"edtyoubianju", true, &negativeRight, "{edtyoubianju} {} px 是负数：按钮的右部在横幅外，会被裁掉",
                "edtyoubianju: a right margin of {} px is negative: the banner cuts off the right of the button"},
    WarningRule{"edtdingbianju", true, &belowBanner,
                "{edtdingbianju} {} px 加{edtgaodu} {} px 超过{edtzidingyigao} {} px：搜索框的下部在横幅外，会被裁掉",
                "edtdingbianju: a top margin of {} px and a height of {} px pass the banner height of {} px: the "
                "banner cuts off the bottom of the search box"},
    WarningRule{"edtyoubianju", false, &beyondBannerLeft,
                "{edtyoubianju} {} px 加{edtwenbenkuan} {} px 和{edtanniukuan} {} px 超过{edtzidingyikuan} {} px：文本框的左部在横幅外，会被裁掉",
                "edtyoubianju: a right margin of {} px, a text box of {} px and a button of {} px pass the banner "
                "width of {} px: the banner cuts off the left of the text box"},
    WarningRule{"mmozidingyi", true, &leftOpen, "{mmozidingyi}没有关闭 {}：店铺页面的其余部分会落进横幅里而看不见",
                "mmozidingyi: the custom code leaves {} open: the rest of the shop page falls inside the banner "
                "and is hidden"},
    WarningRule{"mmozidingyi", true, &notInspected,
                "{mmozidingyi}有超过 {} 个标签，没有检查其中有没有未关闭的元素和 http 地址",
                "mmozidingyi: the custom code holds more than {} tags and was not checked for elements left open "
                "or http addresses"},
    WarningRule{"edtdizhi", true, &httpAddress,
                "{edtdizhi} {} 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全（现代排版使用 https）",
                "edtdizhi: the shop address {} is an http one: searching from an https shop page, the browser "
                "warns that the form is not secure (the modern layout uses https)"},
    WarningRule{"edtwenbenbeijing", true, &httpInputImage,
                "{edtwenbenbeijing} {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "edtwenbenbeijing: the text box image {} is an http address: an https shop page loads it over "
                "https or not at all"},
    WarningRule{"edtanniubeijing", true, &httpButtonImage,
                "{edtanniubeijing} {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "edtanniubeijing: the button image {} is an http address: an https shop page loads it over https "
                "or not at all"},
    WarningRule{"mmozidingyi", true, &httpInCustomCode,
                "{mmozidingyi}中的 {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "mmozidingyi: the custom code loads {} over http: an https shop page loads it over https or not "
                "at all"},
    WarningRule{"mmozidingyi", true, &scriptsInCustomCode,
                "{mmozidingyi}含有脚本（{}）：店铺会删除它们，预览也不运行它们",
                "mmozidingyi: the custom code holds scripts ({}): the shop removes them; the preview does not run "
                "them"},
};

// The template with each "{}" replaced by the next figure and each "{NAME}" by the caption of the
// setting of that name (the Chinese texts name settings as the window does).
std::string filledIn(std::string_view pattern, const std::vector<std::string>& figures) {
    std::string result;
    std::size_t next = 0;
    for (std::size_t at = pattern.find('{'); at != std::string_view::npos; at = pattern.find('{')) {
        const std::size_t end = pattern.find('}', at);
        const std::string_view name = pattern.substr(at + 1, end - at - 1);
        result.append(pattern.substr(0, at));
        if (name.empty()) {
            result.append(next < figures.size() ? figures[next++] : "");
        } else {
            const SettingField* setting = findSettingField(name);
            result.append(setting ? setting->caption : name);
        }
        pattern.remove_prefix(end + 1);
    }
    return result.append(pattern);
}

}  // namespace

std::vector<LayoutWarning> layoutWarnings(const Preview& preview) {
    const Facts facts = factsOf(preview.settings);
    std::vector<LayoutWarning> warnings;
    for (const WarningRule& rule : kRules) {
        if (facts.layout == Layout::Classic && !rule.classicToo) continue;
        if (const Figures figures = rule.check(facts)) {
            warnings.push_back({rule.field, filledIn(rule.chinese, *figures), filledIn(rule.english, *figures)});
        }
    }
    return warnings;
}

}  // namespace pelmora
