#include "codegen/warnings.h"

#include <array>
#include <cstdint>
#include <optional>

#include "codegen/concat.h"
#include "codegen/csscolour.h"
#include "codegen/customcode.h"
#include "codegen/hotwords.h"
#include "codegen/quoting.h"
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

// A height of 0 has a warning of its own.
Figures borderOverHalfHeight(const Facts& f) {
    if (!f.border || !f.height || *f.height == 0 || 2 * *f.border <= *f.height) return std::nullopt;
    return std::vector{text(*f.border), text(*f.height)};
}

bool textBoxHasNoWidth(const Facts& f) { return f.inputWidth == 0 && f.imageWidth == 0; }

Figures noRoomForKeyword(const Facts& f) {
    if (!f.imageWidth || !f.border || !f.inputWidth || *f.imageWidth + 2 * *f.border < *f.inputWidth ||
        textBoxHasNoWidth(f)) {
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

// A banner of no height or width hides the whole search box: a warning of its own says so.
Figures belowBanner(const Facts& f) {
    if (!f.top || !f.height || !f.bannerHeight || *f.bannerHeight == 0 || *f.top + *f.height <= *f.bannerHeight) {
        return std::nullopt;
    }
    return std::vector{text(*f.top), text(*f.height), text(*f.bannerHeight)};
}

Figures beyondBannerLeft(const Facts& f) {
    if (!f.right || !f.inputWidth || !f.buttonWidth || !f.bannerWidth || *f.bannerWidth == 0 ||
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

// A width or height of 0 makes its box vanish; the text box keeps the width of its image.
const Figures kNoFigures = std::vector<std::string>{};

Figures zeroTextBoxWidth(const Facts& f) { return textBoxHasNoWidth(f) ? kNoFigures : std::nullopt; }
Figures zeroButtonWidth(const Facts& f) { return f.buttonWidth == 0 ? kNoFigures : std::nullopt; }
Figures zeroHeight(const Facts& f) { return f.height == 0 ? kNoFigures : std::nullopt; }
Figures zeroBannerWidth(const Facts& f) { return f.bannerWidth == 0 ? kNoFigures : std::nullopt; }
Figures zeroBannerHeight(const Facts& f) { return f.bannerHeight == 0 ? kNoFigures : std::nullopt; }

// An address as the code writes it: its scheme (up to "://") or "//", its host up to the first
// "/", "?" or "#", and what follows the host.
struct AddressParts {
    bool fromHost = false;  // a scheme or "//": the host comes first, not a path of the page's
    std::string_view upToHost;
    std::string_view afterHost;
};

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

bool isScheme(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isSchemeCharacter(text[i], i == 0)) return false;
    }
    return !text.empty();
}

AddressParts partsOf(std::string_view address) {
    std::size_t host = 0;
    if (const std::size_t marker = address.find("://"); marker != std::string_view::npos && isScheme(address.substr(0, marker))) {
        host = marker + 3;
    } else if (address.starts_with("//")) {
        host = 2;
    }
    const std::size_t end = std::min(address.find_first_of("/?#", host), address.size());
    return AddressParts{.fromHost = host > 0, .upToHost = address.substr(0, end), .afterHost = address.substr(end)};
}

// Anything after the host but one "/": the code writes "/search.htm?…" after the whole address.
Figures addressGoesOn(const Facts& f) {
    const AddressParts parts = partsOf(f.s.edtdizhi);
    if (parts.afterHost.empty() || parts.afterHost == "/") return std::nullopt;
    return std::vector{f.s.edtdizhi, std::string(parts.afterHost), std::string(parts.upToHost)};
}

// The classic code writes the address as given: without a scheme the form and the links lead to
// an address under the shop page's own.
Figures addressWithoutScheme(const Facts& f) {
    if (f.s.edtdizhi.empty() || partsOf(f.s.edtdizhi).fromHost) return std::nullopt;
    return std::vector{f.s.edtdizhi};
}

// The classic code writes the keyword into value="…" as given.
Figures quoteInKeyword(const Facts& f) {
    if (f.s.edtguanjianzi.find('"') == std::string::npos) return std::nullopt;
    return std::vector{f.s.edtguanjianzi};
}

// The classic code writes each hot word into its link's query as given, where "&" starts the
// next parameter.
Figures ampersandInHotWords(const Facts& f) {
    std::vector<std::string> words;
    for (std::string& word : splitHotWords(f.s.edtreci)) {
        if (word.find('&') != std::string::npos) words.push_back(std::move(word));
    }
    if (words.empty()) return std::nullopt;
    return std::vector{joined(words, " ")};
}

// An empty colour field gives no warning: it asks for no colour of its own, and the browser
// shows its default one.
Figures notAColour(const Facts& f, const SettingField& field) {
    const std::string& colour = f.s.*field.text;
    if (colour.find_first_not_of(" \t\n\r\f") == std::string::npos || isCssColour(colour)) return std::nullopt;
    return std::vector{colour};
}

enum class Layouts { Both, ModernOnly, ClassicOnly };

// A rule names the setting it is about, or none: then it is a rule on each setting of a kind,
// checked in the order of the settings table, whose texts take the setting's caption (Chinese) or
// name (English) in place of their first "{}".
struct WarningRule {
    std::string_view field;
    Layouts layouts;
    Figures (*check)(const Facts&);
    std::string_view chinese;
    std::string_view english;
    SettingKind eachOf = SettingKind::Text;
    Figures (*checkEach)(const Facts&, const SettingField&) = nullptr;
};

bool appliesTo(Layouts layouts, Layout layout) {
    switch (layouts) {
        case Layouts::Both: return true;
        case Layouts::ModernOnly: return layout == Layout::Modern;
        case Layouts::ClassicOnly: return layout == Layout::Classic;
    }
    return true;
}

// Every warning, in the order they are given.
constexpr std::array kRules{
    WarningRule{"edtwenbenkuan", Layouts::Both, &zeroTextBoxWidth, "{edtwenbenkuan}是 0 px：文本框没有宽度，看不到关键字，也无法输入",
                "edtwenbenkuan: a text box width of 0 px: the text box has no width, and no keyword can be seen or "
                "typed in it"},
    WarningRule{"edtanniukuan", Layouts::Both, &zeroButtonWidth, "{edtanniukuan}是 0 px：按钮没有宽度，看不出是按钮",
                "edtanniukuan: a button width of 0 px: the button has no width and does not show as a button"},
    WarningRule{"edtgaodu", Layouts::Both, &zeroHeight, "{edtgaodu}是 0 px：文本框和按钮除了边线没有高度，看不出来",
                "edtgaodu: a height of 0 px: the text box and the button have no height but their borders and do not "
                "show"},
    WarningRule{"edtzidingyikuan", Layouts::Both, &zeroBannerWidth, "{edtzidingyikuan}是 0 px：横幅和其中的搜索框都看不见",
                "edtzidingyikuan: a banner width of 0 px: the banner hides itself and the search box in it"},
    WarningRule{"edtzidingyigao", Layouts::Both, &zeroBannerHeight, "{edtzidingyigao}是 0 px：横幅和其中的搜索框都看不见",
                "edtzidingyigao: a banner height of 0 px: the banner hides itself and the search box in it"},
    WarningRule{"cbbxiankuan", Layouts::ModernOnly, &borderOverHalfHeight,
                "{cbbxiankuan} {} px 超过{edtgaodu} {} px 的一半：文本框和按钮会比搜索框高度更高",
                "cbbxiankuan: a border of {} px is more than half the height of {} px: the controls grow taller "
                "than the height"},
    WarningRule{"edtwenbentukuan", Layouts::ModernOnly, &noRoomForKeyword,
                "{edtwenbentukuan} {} px 加两条 {} px 的边线不小于{edtwenbenkuan} {} px：关键字没有位置，文本框会变宽",
                "edtwenbentukuan: an image width of {} px and two borders of {} px fill the text box width of {} px: "
                "no room for the keyword, and the text box grows wider"},
    WarningRule{"edtdingbianju", Layouts::Both, &negativeTop, "{edtdingbianju} {} px 是负数：搜索框的上部在横幅外，会被裁掉",
                "edtdingbianju: a top margin of {} px is negative: the banner cuts off the top of the search box"},
    WarningRule{"edtyoubianju", Layouts::Both, &negativeRight, "{edtyoubianju} {} px 是负数：按钮的右部在横幅外，会被裁掉",
                "edtyoubianju: a right margin of {} px is negative: the banner cuts off the right of the button"},
    WarningRule{"edtdingbianju", Layouts::Both, &belowBanner,
                "{edtdingbianju} {} px 加{edtgaodu} {} px 超过{edtzidingyigao} {} px：搜索框的下部在横幅外，会被裁掉",
                "edtdingbianju: a top margin of {} px and a height of {} px pass the banner height of {} px: the "
                "banner cuts off the bottom of the search box"},
    WarningRule{"edtyoubianju", Layouts::ModernOnly, &beyondBannerLeft,
                "{edtyoubianju} {} px 加{edtwenbenkuan} {} px 和{edtanniukuan} {} px 超过{edtzidingyikuan} {} px：文本框的左部在横幅外，会被裁掉",
                "edtyoubianju: a right margin of {} px, a text box of {} px and a button of {} px pass the banner "
                "width of {} px: the banner cuts off the left of the text box"},
    WarningRule{"mmozidingyi", Layouts::Both, &leftOpen, "{mmozidingyi}没有关闭 {}：店铺页面的其余部分会落进横幅里而看不见",
                "mmozidingyi: the custom code leaves {} open: the rest of the shop page falls inside the banner "
                "and is hidden"},
    WarningRule{"mmozidingyi", Layouts::Both, &notInspected,
                "{mmozidingyi}有超过 {} 个标签，没有检查其中有没有未关闭的元素和 http 地址",
                "mmozidingyi: the custom code holds more than {} tags and was not checked for elements left open "
                "or http addresses"},
    WarningRule{"edtdizhi", Layouts::Both, &addressGoesOn,
                "{edtdizhi} {} 在店铺域名后面还有 {}：代码在它后面接上 /search.htm，打开的不是店铺的搜索；只保留 {}",
                "edtdizhi: the shop address {} goes on with {} after the shop's host: the code puts /search.htm after "
                "it, which does not open the shop's search; keep {} alone"},
    WarningRule{"edtdizhi", Layouts::ClassicOnly, &addressWithoutScheme,
                "{edtdizhi} {} 不是以 http:// 或 https:// 开头：经典排版的表单和热词链接会把它当作相对地址，打不开店铺的搜索",
                "edtdizhi: the shop address {} starts with no http:// or https://: the classic layout's form and "
                "hot-word links read it as an address relative to the shop page and do not open the shop's search"},
    WarningRule{"edtdizhi", Layouts::Both, &httpAddress,
                "{edtdizhi} {} 是 http 地址：在 https 店铺页面里搜索，浏览器会提示表单不安全（现代排版使用 https）",
                "edtdizhi: the shop address {} is an http one: searching from an https shop page, the browser "
                "warns that the form is not secure (the modern layout uses https)"},
    WarningRule{"edtwenbenbeijing", Layouts::Both, &httpInputImage,
                "{edtwenbenbeijing} {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "edtwenbenbeijing: the text box image {} is an http address: an https shop page loads it over "
                "https or not at all"},
    WarningRule{"edtanniubeijing", Layouts::Both, &httpButtonImage,
                "{edtanniubeijing} {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "edtanniubeijing: the button image {} is an http address: an https shop page loads it over https "
                "or not at all"},
    WarningRule{"mmozidingyi", Layouts::Both, &httpInCustomCode,
                "{mmozidingyi}中的 {} 是 http 地址：https 店铺页面会改用 https 加载它，或者不显示",
                "mmozidingyi: the custom code loads {} over http: an https shop page loads it over https or not "
                "at all"},
    WarningRule{"mmozidingyi", Layouts::Both, &scriptsInCustomCode,
                "{mmozidingyi}含有脚本（{}）：店铺会删除它们，预览也不运行它们",
                "mmozidingyi: the custom code holds scripts ({}): the shop removes them; the preview does not run "
                "them"},
    WarningRule{"edtguanjianzi", Layouts::ClassicOnly, &quoteInKeyword,
                "{edtguanjianzi} {} 含有双引号：经典排版把它原样写进文本框的 value 属性，文本框只显示引号前面的部分，后面的会打乱代码",
                "edtguanjianzi: the keyword {} holds a double quote, which the classic layout writes into the text "
                "box's value attribute as it is: the text box shows the keyword up to the quote, and the rest "
                "spills into the code"},
    WarningRule{"edtreci", Layouts::ClassicOnly, &ampersandInHotWords,
                "{edtreci}中的 {} 含有 &：经典排版把它原样写进链接的地址，链接只搜索 & 前面的部分",
                "edtreci: the hot words {} hold an &, which the classic layout writes into the links' addresses as "
                "it is: each link searches only for the part before the &"},
    WarningRule{"", Layouts::Both, nullptr, "{} {} 不是 CSS 颜色：浏览器会丢掉含有它的样式；请写成 #f30、red 或 rgb(255, 51, 0) 这样的颜色",
                "{}: {} is no CSS colour: the browser drops the style that holds it; write a colour such as #f30, "
                "red or rgb(255, 51, 0)",
                SettingKind::Colour, &notAColour},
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

// A figure quoting a text the user typed is an excerpt of it.
std::vector<std::string> excerpts(std::vector<std::string> figures) {
    for (std::string& figure : figures) figure = excerpt(figure);
    return figures;
}

}  // namespace

std::vector<LayoutWarning> layoutWarnings(const Preview& preview) {
    const Facts facts = factsOf(preview.settings);
    std::vector<LayoutWarning> warnings;
    const auto give = [&](std::string_view field, const WarningRule& rule, const std::vector<std::string>& chinese,
                          const std::vector<std::string>& english) {
        warnings.push_back({field, filledIn(rule.chinese, chinese), filledIn(rule.english, english)});
    };
    for (const WarningRule& rule : kRules) {
        if (!appliesTo(rule.layouts, facts.layout)) continue;
        if (!rule.field.empty()) {
            if (const Figures figures = rule.check(facts)) give(rule.field, rule, excerpts(*figures), excerpts(*figures));
            continue;
        }
        for (const SettingField& field : settingFields()) {
            if (field.kind != rule.eachOf) continue;
            if (const Figures figures = rule.checkEach(facts, field)) {
                std::vector<std::string> chinese = excerpts(*figures);
                std::vector<std::string> english = chinese;
                chinese.insert(chinese.begin(), std::string(field.caption));
                english.insert(english.begin(), std::string(field.name));
                give(field.name, rule, chinese, english);
            }
        }
    }
    return warnings;
}

}  // namespace pelmora
