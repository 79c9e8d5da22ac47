/*
 * Holds one user's previews: the shown one, a candidate that live previews are built into, and the
 * page and combined code written from the shown one. A live preview writes the candidate's page
 * too and swaps both in only when neither throws, so a bad number leaves the shown preview whole.
 * The page is written only when first asked for after a preview. Whether the last preview was live
 * decides which settings the exports use.
 */
#include "codegen/editingsession.h"

#include <utility>

#include "codegen/concat.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

// The number field whose text the parser refused.
LayoutWarning invalidNumber(const Settings& typed, std::string_view text) {
    // The error carries only the refused text, so the first whole-number field holding that text
    // is named.
    for (const SettingField& field : settingFields()) {
        if (field.kind != SettingKind::WholeNumber || typed.*field.text != text) continue;
        return {field.name, concat(field.caption, "不是整数：预览保持上一次的样子"),
                concat(field.name, ": not a whole number: the preview stays as it was")};
    }
    // No field matches: the warning names no field.
    return {"", "有一个数字不是整数：预览保持上一次的样子", "a number is not a whole number: the preview stays as it was"};
}

}  // namespace

void EditingSession::preview(const Settings& typed) {
    generatePreview(typed, preview_);
    hasPreview_ = true;
    // The page of the earlier preview no longer matches; previewPage() writes it again.
    previewPageWritten_ = false;
    live_ = false;
    liveProblem_.reset();
}

void EditingSession::livePreview(const Settings& typed) {
    try {
        // The page is written here too, since it parses a setting the rest does not, and a live
        // preview must fail as a whole.
        generatePreview(typed, candidate_);
        writePreviewPage(candidate_, candidatePage_);
    } catch (const InvalidWholeNumber& error) {
        liveProblem_ = invalidNumber(typed, error.text());
        return;
    }
    // Swapping rather than copying keeps the old buffers for the next candidate to reuse.
    std::swap(preview_, candidate_);
    std::swap(previewPage_, candidatePage_);
    previewPageWritten_ = true;
    hasPreview_ = true;
    live_ = true;
    liveProblem_.reset();
}

std::vector<LayoutWarning> EditingSession::warnings() const {
    return hasPreview_ ? layoutWarnings(preview_) : std::vector<LayoutWarning>{};
}

const std::string& EditingSession::previewPage() {
    if (!previewPageWritten_) {
        writePreviewPage(preview_, previewPage_);
        previewPageWritten_ = true;
    }
    return previewPage_;
}

std::optional<std::string_view> EditingSession::searchBoxCodeToExport(const Settings& now) const {
    // Only after "调试效果" does a layout switch since withhold the code; a live preview's code is
    // exported as shown.
    if (!hasPreview_ || (!live_ && layoutOf(preview_.settings) != layoutOf(now))) return std::nullopt;
    return preview_.searchBoxCode;
}

std::optional<std::string_view> EditingSession::combinedCodeToExport(const Settings& now) {
    const std::optional<std::string_view> boxCode = searchBoxCodeToExport(now);
    if (!boxCode) return std::nullopt;
    // After a live preview the banner takes the shown preview's settings, so it matches the search
    // box code it wraps.
    writeCombinedCode(live_ ? preview_.settings : now, *boxCode, combinedCode_);
    return combinedCode_;
}

std::vector<const std::string*> EditingSession::texts() const {
    return {&preview_.settings.edtdizhi,   &preview_.hotWordsBlock,   &preview_.wrappedHotWordsBlock,
            &preview_.searchBoxCode,       &previewPage_,             &combinedCode_,
            &candidate_.settings.edtdizhi, &candidate_.hotWordsBlock, &candidate_.wrappedHotWordsBlock,
            &candidate_.searchBoxCode,     &candidatePage_};
}

}  // namespace pelmora
