#include "codegen/settings.h"

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

// Unchecked and checked, as the window's check box shows them.
constexpr std::string_view kLayoutChoices[] = {"0", "1"};

constexpr std::array kFields{
    SettingField{"edtdizhi", &Settings::edtdizhi},
    SettingField{"edtgaodu", &Settings::edtgaodu},
    SettingField{"edtguanjianzi", &Settings::edtguanjianzi},
    SettingField{"edtguanjianzise", &Settings::edtguanjianzise},
    SettingField{"edtsexi", &Settings::edtsexi},
    SettingField{"edtreci", &Settings::edtreci},
    SettingField{"edtrecise", &Settings::edtrecise},
    SettingField{"edtwenbenkuan", &Settings::edtwenbenkuan},
    SettingField{"edtwenbense", &Settings::edtwenbense},
    SettingField{"cbbxiankuan", &Settings::cbbxiankuan},
    SettingField{"edtwenbenbeijing", &Settings::edtwenbenbeijing},
    SettingField{"edtwenbentukuan", &Settings::edtwenbentukuan},
    SettingField{"edtanniukuan", &Settings::edtanniukuan},
    SettingField{"edtanniuwenzi", &Settings::edtanniuwenzi},
    SettingField{"edtwenzise", &Settings::edtwenzise},
    SettingField{"edtanniubeijing", &Settings::edtanniubeijing},
    SettingField{"mmozidingyi", &Settings::mmozidingyi},
    SettingField{"edtzidingyikuan", &Settings::edtzidingyikuan},
    SettingField{"edtzidingyigao", &Settings::edtzidingyigao},
    SettingField{"edtyoubianju", &Settings::edtyoubianju},
    SettingField{"edtdingbianju", &Settings::edtdingbianju},
    SettingField{"chkxiandai", &Settings::chkxiandai, kLayoutChoices},
};

}  // namespace

std::span<const SettingField> settingFields() { return kFields; }

const SettingField* findSettingField(std::string_view name) {
    // The classic algorithm: the WebAssembly build's standard library lacks the ranges one.
    const auto* found =
        std::find_if(kFields.begin(), kFields.end(), [name](const SettingField& field) { return field.name == name; });
    return found == kFields.end() ? nullptr : found;
}

Settings defaultSettings() {
    return Settings{
        .edtdizhi = "http://pelmora.taobao.com",
        .edtgaodu = "35",
        .edtguanjianzi = "Zorvik",
        .edtguanjianzise = "#ccc",
        .edtsexi = "#f30",
        .edtreci = "Quellox|Brindova|Zorvik",
        .edtrecise = "#000",
        .edtwenbenkuan = "200",
        .edtwenbense = "#fff",
        .cbbxiankuan = "0",
        .edtwenbenbeijing = "none",
        .edtwenbentukuan = "0",
        .edtanniukuan = "75",
        .edtanniuwenzi = "Search",
        .edtwenzise = "#fff",
        .edtanniubeijing = "none",
        .mmozidingyi = "<img \r\n"
                       "src=\"https://img.alicdn.com/imgextra/i1/2206503128341/O1CN01\r\n"
                       "pelmoraBanner_!!2206503128341.jpg\" alt=\" 01.jpg\" />",
        .edtzidingyikuan = "950",
        .edtzidingyigao = "150",
        .edtyoubianju = "0",
        .edtdingbianju = "0",
        .chkxiandai = std::string(kLayoutChoices[0]),
    };
}

Layout layoutOf(const Settings& settings) {
    return settings.chkxiandai == kLayoutChoices[1] ? Layout::Modern : Layout::Classic;
}

}  // namespace pelmora
