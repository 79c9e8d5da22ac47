#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "codegen/warnings.h"

namespace pelmora {

// One user's editing of the settings, whatever the front end: what the last preview made (its
// settings, search box code, page and warnings) and what the exports give. The window and the
// page each keep one and show its texts; the exports decide here when the user must preview
// first.
class EditingSession {
public:
    // "调试效果": previews the typed settings: the settings with the shop address rewritten,
    // the search box code and the warnings. An invalid whole number throws InvalidWholeNumber
    // and keeps the last preview as it was.
    void preview(const Settings& typed);

    // A preview after an edit, once typing pauses: the same texts, but a whole number that is
    // not one throws nothing. The last good preview then stays, its page included, and
    // liveProblem() names the field. After a live preview the exports give the code of the
    // preview shown, its banner included, whatever was typed since.
    void livePreview(const Settings& typed);
    // Why the last live preview kept the one before; none once a preview showed.
    const std::optional<LayoutWarning>& liveProblem() const { return liveProblem_; }
    bool lastPreviewWasLive() const { return live_; }

    bool hasPreview() const { return hasPreview_; }
    // The last preview; its settings carry the rewritten shop address.
    const Preview& lastPreview() const { return preview_; }
    const std::string& searchBoxCode() const { return preview_.searchBoxCode; }
    std::vector<LayoutWarning> warnings() const;

    // The page the last preview shows, written when first asked for. It reads one setting no
    // other text reads as a number (layouts differ in which): an invalid one throws
    // InvalidWholeNumber here, while the rest of the preview stands.
    const std::string& previewPage();

    // "提取搜索框": the search box code of the last preview; nothing where the user must preview
    // first: before any preview, or after "调试效果" when the layout was switched since (it
    // would be the other layout's code).
    std::optional<std::string_view> searchBoxCodeToExport(const Settings& now) const;
    // "提取代码": the banner around the kept search box code, after "调试效果" its numbers from
    // the settings as they are now, after a live preview those of the preview; nothing where
    // the user must preview first. An invalid whole number throws InvalidWholeNumber.
    std::optional<std::string_view> combinedCodeToExport(const Settings& now);

    // Every text the session keeps, for those who measure what it holds.
    std::vector<const std::string*> texts() const;

private:
    Preview preview_;
    Preview candidate_;         // a live preview until its page is written, then swapped in
    std::string candidatePage_;
    std::optional<LayoutWarning> liveProblem_;
    bool live_ = false;
    bool hasPreview_ = false;
    std::string previewPage_;
    bool previewPageWritten_ = false;
    std::string combinedCode_;
};

}  // namespace pelmora
