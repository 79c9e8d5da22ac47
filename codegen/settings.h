#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pelmora {

// The texts of the settings fields, each named after the window control that shows it.
struct Settings {
    std::string edtdizhi;          // shop address, no trailing "/"
    std::string edtgaodu;          // search box height, px
    std::string edtguanjianzi;     // default keyword
    std::string edtguanjianzise;   // keyword colour
    std::string edtsexi;           // colour scheme: borders and button background
    std::string edtreci;           // hot words, "|"-separated
    std::string edtrecise;         // hot-word colour
    std::string edtwenbenkuan;     // text box width, px
    std::string edtwenbense;       // text box background colour
    std::string cbbxiankuan;       // border width, px
    std::string edtwenbenbeijing;  // text box background image address
    std::string edtwenbentukuan;   // text box image width, px (the input's left padding)
    std::string edtanniukuan;      // button width, px
    std::string edtanniuwenzi;     // button caption
    std::string edtwenzise;        // button text colour
    std::string edtanniubeijing;   // button background image address
    std::string mmozidingyi;       // custom banner code, lines joined by CR LF
    std::string edtzidingyikuan;   // banner width, px
    std::string edtzidingyigao;    // banner height, px
    std::string edtyoubianju;      // right margin of the search box in the banner, px
    std::string edtdingbianju;     // top margin of the search box in the banner, px
    std::string chkxiandai;        // the layout of the texts: "0" classic, "1" modern

    bool operator==(const Settings&) const = default;
};

// What a setting holds: it says how the window's field and the page's show and read its text.
enum class SettingKind {
    Text,           // one line of any text, written into the code as the layout says
    MultiLineText,  // lines joined by CR LF
    WholeNumber,    // a number every layout's preview reads as whole (wholenumber.h), in px
    Colour,         // a CSS colour, also picked with the colour dialog
    Choice,         // one of its choices; a check box when there are two (unchecked, checked)
};

// What a colour field is painted with before its first pick: a colour of its own, or one of the
// system's (the window takes it from its palette; the page, which has none, takes `hex`).
struct StartColour {
    enum class From { Given, ButtonFace, FieldBackground };
    From from = From::Given;
    std::string_view hex;
};

// One setting: its name (the window control that shows it), its caption, its text in Settings,
// what it holds and its default; a colour also the colour its field starts on. Each setting is described here once; the window, the page, settings files and
// pelmora-gen's --set all go through this table.
struct SettingField {
    std::string_view name;
    std::string_view caption;  // how the window's texts name it: its label within its group
    std::string Settings::*text;
    SettingKind kind;
    std::string_view defaultText;
    std::span<const std::string_view> choices{};  // the texts a Choice may hold
    StartColour startColour{};                    // for a Colour
};

// Unchecked and checked, as the window's check box shows them.
inline constexpr std::string_view kLayoutChoices[] = {"0", "1"};

// All settings in the order the window lists them.
inline constexpr SettingField kSettingFields[] = {
    {"edtdizhi", "店铺地址", &Settings::edtdizhi, SettingKind::Text, "http://pelmora.taobao.com"},
    {"edtgaodu", "搜索框高度", &Settings::edtgaodu, SettingKind::WholeNumber, "35"},
    {"edtguanjianzi", "默认关键字", &Settings::edtguanjianzi, SettingKind::Text, "Zorvik"},
    {"edtguanjianzise", "关键字颜色", &Settings::edtguanjianzise, SettingKind::Colour, "#ccc", {},
     {StartColour::From::ButtonFace, "#F0F0F0"}},
    {"edtsexi", "搜索框色系", &Settings::edtsexi, SettingKind::Colour, "#f30", {}, {StartColour::From::Given, "#FF0000"}},
    {"edtreci", "热词", &Settings::edtreci, SettingKind::Text, "Quellox|Brindova|Zorvik"},
    {"edtrecise", "热词颜色", &Settings::edtrecise, SettingKind::Colour, "#000", {}, {StartColour::From::Given, "#000000"}},
    {"edtwenbenkuan", "文本框宽度", &Settings::edtwenbenkuan, SettingKind::WholeNumber, "200"},
    {"edtwenbense", "文本框底色", &Settings::edtwenbense, SettingKind::Colour, "#fff", {},
     {StartColour::From::FieldBackground, "#FFFFFF"}},
    {"cbbxiankuan", "边线宽", &Settings::cbbxiankuan, SettingKind::WholeNumber, "0"},
    {"edtwenbenbeijing", "文本框背景图", &Settings::edtwenbenbeijing, SettingKind::Text, "none"},
    {"edtwenbentukuan", "文本框图宽度", &Settings::edtwenbentukuan, SettingKind::WholeNumber, "0"},
    {"edtanniukuan", "按钮宽度", &Settings::edtanniukuan, SettingKind::WholeNumber, "75"},
    {"edtanniuwenzi", "按钮文字", &Settings::edtanniuwenzi, SettingKind::Text, "Search"},
    {"edtwenzise", "按钮文字色", &Settings::edtwenzise, SettingKind::Colour, "#fff", {},
     {StartColour::From::FieldBackground, "#FFFFFF"}},
    {"edtanniubeijing", "按钮背景图", &Settings::edtanniubeijing, SettingKind::Text, "none"},
    {"mmozidingyi", "自定义代码", &Settings::mmozidingyi, SettingKind::MultiLineText,
     "<img \r\n"
     "src=\"https://img.alicdn.com/imgextra/i1/2206503128341/O1CN01\r\n"
     "pelmoraBanner_!!2206503128341.jpg\" alt=\" 01.jpg\" />"},
    // The classic layout writes the banner width as typed; only the modern one reads a number.
    {"edtzidingyikuan", "横幅宽度", &Settings::edtzidingyikuan, SettingKind::Text, "950"},
    {"edtzidingyigao", "横幅高度", &Settings::edtzidingyigao, SettingKind::WholeNumber, "150"},
    {"edtyoubianju", "右边距", &Settings::edtyoubianju, SettingKind::WholeNumber, "0"},
    {"edtdingbianju", "顶边距", &Settings::edtdingbianju, SettingKind::WholeNumber, "0"},
    {"chkxiandai", "现代排版", &Settings::chkxiandai, SettingKind::Choice, kLayoutChoices[0], kLayoutChoices},
};

std::span<const SettingField> settingFields();
const SettingField* findSettingField(std::string_view name);

// Every setting at its default.
Settings defaultSettings();

// How the texts lay out. Classic: the program's original texts byte for byte, made for pages
// without a DOCTYPE. Modern: exact as the settings say in pages with and without a DOCTYPE,
// whatever the host page's style sheet sets (docs/modern-layout.md).
enum class Layout { Classic, Modern };

// The layout chkxiandai chooses: "1" modern, "0" classic (assignSetting admits no other text).
Layout layoutOf(const Settings& settings);

// Body background of the preview page.
inline constexpr std::string_view kPreviewBackdropAddress =
    "https://img.alicdn.com/imgextra/i4/2206503128341/O1CN01pelmoraBackdrop_!!2206503128341.jpg";

}  // namespace pelmora
