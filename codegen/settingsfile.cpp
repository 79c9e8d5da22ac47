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

// What nlohmann names as the token it expected, the last part of a syntax error's message.
constexpr std::string_view kExpectedTokens[] = {
    "true literal", "false literal", "null literal", "string literal", "number literal", "'['", "'{'", "']'",
    "'}'", "':'", "','", "end of input", "'[', '{', or a literal",
};

// A syntax error's message without the token nlohmann quotes after "; last read: ", which may be
// the rest of the file (a string left open): what is wrong and, where it says, what it expected.
std::string syntaxErrorWithoutToken(std::string_view message) {
    constexpr std::string_view kLastRead = "; last read: '";
    const std::size_t token = message.find(kLastRead);
    if (token == std::string_view::npos) return std::string(message);
    std::string kept(message.substr(0, token));
    for (const std::string_view expected : kExpectedTokens) {
        const std::string ending = concat("'; expected ", expected);
        if (message.size() >= token + kLastRead.size() + ending.size() && message.ends_with(ending)) {
            return kept.append(ending.substr(1));
        }
    }
    return kept;
}

// The text of the line up to the byte nlohmann names (the last it read, counted from 1), without
// the blanks in front: where a reader finds the fault.
std::string_view textBefore(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte, text.size());
    const std::size_t lineStart = text.find_last_of("\r\n", end == 0 ? 0 : end - 1);
    std::size_t start = lineStart == std::string_view::npos || lineStart >= end ? 0 : lineStart + 1;
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    return text.substr(start, end - start);
}

// Members come in name order, so the first culprit of a file does not depend on its layout.
nlohmann::json parseJson(std::string_view text, std::string_view origin) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        const std::string_view before = textBefore(text, error.byte);
        throw SettingsFileError(concat("malformed JSON in ", origin, " at byte ", std::to_string(error.byte), ": ",
                                       syntaxErrorWithoutToken(withoutExceptionId(error.what())),
                                       before.empty() ? "" : "; near ", before.empty() ? "" : inQuotes(excerptOfEnd(before))));
    } catch (const nlohmann::json::exception& error) {
        // Well-formed but unreadable, such as a number too large for a double.
        throw SettingsFileError(
            concat("unreadable JSON in ", origin, ": ", excerpt(withoutExceptionId(error.what()))));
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

void requireSettingsFileSize(std::size_t size, std::string_view origin) {
    if (size <= kMostSettingsFileBytes) return;
    throw SettingsFileTooLarge(concat(origin, " is larger than the ", std::to_string(kMostSettingsFileBytes >> 20),
                                      " MiB (", std::to_string(kMostSettingsFileBytes),
                                      " bytes) a settings file may hold: nothing is read from it (设置文件超过 ",
                                      std::to_string(kMostSettingsFileBytes >> 20), " MiB，没有读取)"));
}

void assignSetting(Settings& settings, std::string_view name, std::string_view value,
                   std::string_view origin) {
    const SettingField* field = findSettingField(name);
    if (field == nullptr) throw SettingsFileError(concat("unknown setting ", quotedExcerpt(name), " in ", origin));
    if (containsNul(value)) {
        throw SettingsFileError(
            concat("setting ", inQuotes(name), " in ", origin, " contains a NUL character"));
    }
    if (!field->choices.empty() && std::find(field->choices.begin(), field->choices.end(), value) == field->choices.end()) {
        throw SettingsFileError(concat("setting ", inQuotes(name), " in ", origin, " must be ",
                                       choiceList(field->choices), ", not ", quotedExcerpt(value)));
    }
    settings.*field->text = value;
}

Settings parseSettingsFile(std::string_view text, std::string_view origin) {
    Settings settings = defaultSettings();
    applySettingsFile(settings, text, origin);
    return settings;
}

void applySettingsFile(Settings& settings, std::string_view text, std::string_view origin) {
    requireSettingsFileSize(text.size(), origin);
    const nlohmann::json document = parseJson(text, origin);
    if (!document.is_object()) {
        throw SettingsFileError(
            concat(origin, " holds a JSON ", document.type_name(), ", not an object of settings"));
    }
    Settings read = settings;
    for (const auto& [name, value] : document.items()) {
        if (!value.is_string()) {
            throw SettingsFileError(concat("setting ", quotedExcerpt(name), " in ", origin, " is a JSON ",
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
    std::string file = document.dump(2) + '\n';
    if (file.size() > kMostSettingsFileBytes) {
        throw SettingsFileError(concat("the settings make a file of ", std::to_string(file.size()),
                                       " bytes, more than the ", std::to_string(kMostSettingsFileBytes >> 20),
                                       " MiB a settings file may hold, which could not be opened again (设置超过 ",
                                       std::to_string(kMostSettingsFileBytes >> 20), " MiB，不能存为设置文件)"));
    }
    return file;
}

}  // namespace pelmora
