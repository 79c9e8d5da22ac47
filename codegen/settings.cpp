#include "codegen/settings.h"

#include <algorithm>
#include <iterator>

namespace pelmora {

std::span<const SettingField> settingFields() { return kSettingFields; }

const SettingField* findSettingField(std::string_view name) {
    // The classic algorithm: the WebAssembly build's standard library lacks the ranges one.
    const auto* found = std::find_if(std::begin(kSettingFields), std::end(kSettingFields),
                                     [name](const SettingField& field) { return field.name == name; });
    return found == std::end(kSettingFields) ? nullptr : found;
}

Settings defaultSettings() {
    Settings settings;
    for (const SettingField& field : kSettingFields) settings.*field.text = field.defaultText;
    return settings;
}

Layout layoutOf(const Settings& settings) {
    return settings.chkxiandai == kLayoutChoices[1] ? Layout::Modern : Layout::Classic;
}

}  // namespace pelmora
