// The page's door to the code generation: settings go in as the JSON of a settings file, texts,
// errors (as the window shows them) and warnings come out as one JSON object per call.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "codegen/codereader.h"
#include "codegen/editingsession.h"
#include "codegen/generation.h"
#include "codegen/settings.h"
#include "codegen/settingsfile.h"
#include "codegen/warnings.h"
#include "codegen/wholenumber.h"
#include "codegen/noticetexts.h"
#include "codegen/weblinks.h"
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

std::string_view kindName(SettingKind kind) {
    switch (kind) {
        case SettingKind::Text: return "text";
        case SettingKind::MultiLineText: return "multiLineText";
        case SettingKind::WholeNumber: return "wholeNumber";
        case SettingKind::Colour: return "colour";
        case SettingKind::Choice: return "choice";
    }
    return "text";
}

// The settings table, for the page's panel and its tests: each setting's name, kind and
// default, a choice's texts and a colour's start colour.
std::string settingTable() {
    Json table = Json::array();
    for (const SettingField& field : settingFields()) {
        Json setting{{"name", field.name}, {"kind", kindName(field.kind)}, {"default", field.defaultText}};
        if (!field.choices.empty()) {
            Json& choices = setting["choices"] = Json::array();
            for (const std::string_view choice : field.choices) choices.push_back(choice);
        }
        if (field.kind == SettingKind::Colour) setting["startColour"] = field.startColour.hex;
        table.push_back(std::move(setting));
    }
    return reply(table);
}

// The fields the panel starts with and 恢复默认设置 restores.
std::string defaults() { return reply(settingsObject(defaultSettings())); }

// The page's editing session: what its last preview made and what the exports give, kept in the
// module, so that the page's script holds no text of its own.
class PageSession {
public:
    // "调试效果": the settings with the shop address rewritten, the search box code and the
    // preview page. As in the window, an invalid number read by the page alone leaves the rest
    // given.
    std::string preview(const std::string& settingsJson) {
        return replyOf([&](Json& object) {
            session_.preview(parseSettingsFile(settingsJson, kPageOrigin));
            object["settings"] = settingsObject(session_.lastPreview().settings);
            previewShown(object);
        });
    }

    // A live preview after an edit: the same as "调试效果", or "problem" (Chinese, naming the
    // field) when a number is no whole number, the last preview then standing.
    std::string livePreview(const std::string& settingsJson) {
        return replyOf([&](Json& object) {
            session_.livePreview(parseSettingsFile(settingsJson, kPageOrigin));
            if (const std::optional<LayoutWarning>& problem = session_.liveProblem()) {
                object["problem"] = problem->chinese;
                return;
            }
            previewShown(object);
        });
    }

    // "提取搜索框": the code to copy, or "previewFirst" where the user must preview first.
    std::string exportSearchBox(const std::string& settingsJson) {
        return replyOf([&](Json& object) {
            exported(object, session_.searchBoxCodeToExport(parseSettingsFile(settingsJson, kPageOrigin)));
        });
    }

    // "提取代码": the banner around the kept search box code, with the settings as they are now.
    std::string exportCombined(const std::string& settingsJson) {
        return replyOf([&](Json& object) {
            exported(object, session_.combinedCodeToExport(parseSettingsFile(settingsJson, kPageOrigin)));
        });
    }

private:
    // The search box code, the warnings and the page of the last preview.
    void previewShown(Json& object) {
        object["searchBoxCode"] = session_.searchBoxCode();
        Json& warnings = object["warnings"] = Json::array();
        for (const LayoutWarning& warning : session_.warnings()) warnings.push_back(warning.chinese);
        object["page"] = session_.previewPage();
    }

    static void exported(Json& object, std::optional<std::string_view> code) {
        if (code) object["code"] = std::string(*code);
        else object["previewFirst"] = notices::kPreviewFirst;
    }

    EditingSession session_;
};

// A settings file's bytes as they came from the disk, checked whole before any field changes.
std::string openSettingsFile(const std::string& bytes, const std::string& origin) {
    return replyOf([&](Json& object) { object["settings"] = settingsObject(parseSettingsFile(bytes, origin)); });
}

// "从代码读入…": the settings a code holds, starting from the page's fields, and the Chinese text of
// each thing it could not give back exactly; a code that is not read gives its Chinese text as
// the window's error box does, and no settings. The code comes as bytes, pasted or from a file.
std::string readCode(const std::string& code, const std::string& settingsJson) {
    return replyOf([&](Json& object) {
        try {
            const ReadCode read = pelmora::readCode(code, parseSettingsFile(settingsJson, kPageOrigin));
            object["settings"] = settingsObject(read.settings);
            Json& warnings = object["warnings"] = Json::array();
            for (const ReadWarning& warning : read.warnings) warnings.push_back(warning.chinese);
        } catch (const CodeReadError& error) {
            object["error"] = notices::errorSentence(error.chinese());
        }
    });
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
    emscripten::function("settingTable", &pelmora::web::settingTable);
    emscripten::class_<pelmora::web::PageSession>("PageSession")
        .constructor<>()
        .function("preview", &pelmora::web::PageSession::preview)
        .function("livePreview", &pelmora::web::PageSession::livePreview)
        .function("exportSearchBox", &pelmora::web::PageSession::exportSearchBox)
        .function("exportCombined", &pelmora::web::PageSession::exportCombined);
    emscripten::function("openSettingsFile", &pelmora::web::openSettingsFile);
    emscripten::function("saveSettingsFile", &pelmora::web::saveSettingsFile);
    emscripten::function("readCode", &pelmora::web::readCode);
    emscripten::function("texts", &pelmora::web::texts);
    // What the page reads of a settings file at most is one byte more.
    emscripten::constant("mostSettingsFileBytes", static_cast<double>(pelmora::kMostSettingsFileBytes));
}
