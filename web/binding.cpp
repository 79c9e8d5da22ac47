// The page's door to the code generation: settings go in as the JSON of a settings file, texts,
// errors (as the window shows them) and warnings come out as one JSON object per call.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "codegen/settingsfile.h"
#include "codegen/warnings.h"
#include "codegen/wholenumber.h"
#include "ui/noticetexts.h"
#include "ui/weblinks.h"
#include "web/reply.h"

namespace pelmora::web {

using Json = nlohmann::ordered_json;

std::string reply(const Json& object) {
    // A text the user typed may hold a lone surrogate, which reaches here as bytes that are not UTF-8.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// How messages name the page's own settings, which are always whole: a fault there names it.
constexpr std::string_view kPageOrigin = "the page";

Json settingsObject(const Settings& settings) {
    Json object = Json::object();
    for (const SettingField& field : settingFields()) object[std::string(field.name)] = settings.*field.text;
    return object;
}

// Runs one step; an exception becomes the "error" member, worded as the window's error box.
template <typename Step>
std::string replyOf(Step step) {
    Json object = Json::object();
    try {
        step(object);
    } catch (const InvalidWholeNumber& error) {
        object["error"] = notices::errorSentence(error.message());
    } catch (const std::exception& error) {
        object["error"] = notices::errorSentence(error.what());
    }
    return reply(object);
}

}  // namespace

// The fields the panel starts with and 恢复默认设置 restores.
std::string defaults() { return reply(settingsObject(defaultSettings())); }

// "调试效果": the settings with the shop address rewritten, the search box code to keep, and the
// preview page. As in the window, an invalid number read by the page alone leaves the rest given.
std::string preview(const std::string& settingsJson) {
    return replyOf([&](Json& object) {
        const Preview made = generatePreview(parseSettingsFile(settingsJson, kPageOrigin));
        object["settings"] = settingsObject(made.settings);
        object["searchBoxCode"] = made.searchBoxCode;
        Json& warnings = object["warnings"] = Json::array();
        for (const LayoutWarning& warning : layoutWarnings(made)) warnings.push_back(warning.chinese);
        object["page"] = previewPage(made);
    });
}

// "提取代码": the banner around the kept search box code, with the settings as they are now.
std::string combined(const std::string& settingsJson, const std::string& boxCode) {
    return replyOf([&](Json& object) {
        object["code"] = combinedCode(parseSettingsFile(settingsJson, kPageOrigin), boxCode);
    });
}

// A settings file's bytes as they came from the disk, checked whole before any field changes.
std::string openSettingsFile(const std::string& bytes, const std::string& origin) {
    return replyOf([&](Json& object) { object["settings"] = settingsObject(parseSettingsFile(bytes, origin)); });
}

std::string saveSettingsFile(const std::string& settingsJson) {
    return replyOf(
        [&](Json& object) { object["text"] = formatSettingsFile(parseSettingsFile(settingsJson, kPageOrigin)); });
}

// The texts of the page that the window shows too.
std::string texts() {
    return reply(Json{
        {"caption", notices::kCaption},
        {"boxCopied", notices::kBoxCopied},
        {"combinedCopied", notices::kCombinedCopied},
        {"previewFirst", notices::kPreviewFirst},
        {"pickColor", notices::kPickColorDescription},
        {"startPage", weblinks::kStartPage},
        {"announcementPage", weblinks::kAnnouncementPage},
        {"downloadPage", weblinks::kDownloadPage},
    });
}

}  // namespace pelmora::web

EMSCRIPTEN_BINDINGS(pelmora) {
    emscripten::function("defaults", &pelmora::web::defaults);
    emscripten::function("preview", &pelmora::web::preview);
    emscripten::function("combined", &pelmora::web::combined);
    emscripten::function("openSettingsFile", &pelmora::web::openSettingsFile);
    emscripten::function("saveSettingsFile", &pelmora::web::saveSettingsFile);
    emscripten::function("texts", &pelmora::web::texts);
}
