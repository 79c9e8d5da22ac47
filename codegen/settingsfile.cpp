#include "codegen/settingsfile.h"

#include <algorithm>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "codegen/concat.h"

namespace pelmora {

namespace {

bool containsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// nlohmann's messages start with an id such as "[json.exception.parse_error.101] ".
std::string_view withoutExceptionId(std::string_view message) {
    const std::size_t end = message.find("] ");
    return end == std::string_view::npos ? message : message.substr(end + 2);
}

// Members come in name order, so the first culprit of a file does not depend on its layout.
nlohmann::json parseJson(std::string_view text, std::string_view origin) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw SettingsFileError(concat("malformed JSON in ", origin, " at byte ", std::to_string(error.byte), ": ",
                                       withoutExceptionId(error.what())));
    } catch (const nlohmann::json::exception& error) {
        // Well-formed but unreadable, such as a number too large for a double.
        throw SettingsFileError(concat("unreadable JSON in ", origin, ": ", withoutExceptionId(error.what())));
    }
}

void requireStorable(std::string_view name, const std::string& text) {
    try {
        static_cast<void>(nlohmann::json(text).dump());
    } catch (const nlohmann::json::type_error&) {
        throw SettingsFileError(concat("setting ", inQuotes(name), " is not valid UTF-8, so it cannot go into JSON"));
    }
    if (containsNul(text)) {
        throw SettingsFileError(
            concat("setting ", inQuotes(name), " contains a NUL character, so it cannot go into a settings file"));
    }
}

// "'0' or '1'", "'a', 'b' or 'c'".
std::string choiceList(std::span<const std::string_view> choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += inQuotes(choices[i]);
    }
    return list;
}

}  // namespace

std::string inQuotes(std::string_view text) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string result = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            result.append("\\x").append(1, hexDigits[byte >> 4]).append(1, hexDigits[byte & 0xF]);
        } else {
            result.push_back(c);
        }
    }
    result.push_back('\'');
    return result;
}

void assignSetting(Settings& settings, std::string_view name, std::string_view value,
                   std::string_view origin) {
    const SettingField* field = findSettingField(name);
    if (field == nullptr) throw SettingsFileError(concat("unknown setting ", inQuotes(name), " in ", origin));
    if (containsNul(value)) {
        throw SettingsFileError(
            concat("setting ", inQuotes(name), " in ", origin, " contains a NUL character"));
    }
    if (!field->choices.empty() && std::find(field->choices.begin(), field->choices.end(), value) == field->choices.end()) {
        throw SettingsFileError(concat("setting ", inQuotes(name), " in ", origin, " must be ",
                                       choiceList(field->choices), ", not ", inQuotes(value)));
    }
    settings.*field->text = value;
}

Settings parseSettingsFile(std::string_view text, std::string_view origin) {
    Settings settings = defaultSettings();
    applySettingsFile(settings, text, origin);
    return settings;
}

void applySettingsFile(Settings& settings, std::string_view text, std::string_view origin) {
    const nlohmann::json document = parseJson(text, origin);
    if (!document.is_object()) {
        throw SettingsFileError(
            concat(origin, " holds a JSON ", document.type_name(), ", not an object of settings"));
    }
    Settings read = settings;
    for (const auto& [name, value] : document.items()) {
        if (!value.is_string()) {
            throw SettingsFileError(concat("setting ", inQuotes(name), " in ", origin, " is a JSON ",
                                           value.type_name(), ", not a string"));
        }
        assignSetting(read, name, value.get_ref<const std::string&>(), origin);
    }
    settings = std::move(read);
}

std::string formatSettingsFile(const Settings& settings) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const SettingField& field : settingFields()) {
        const std::string& text = settings.*field.text;
        requireStorable(field.name, text);
        document[std::string(field.name)] = text;
    }
    return document.dump(2) + '\n';
}

}  // namespace pelmora
