#include "codegen/editingsession.h"

namespace pelmora {

void EditingSession::preview(const Settings& typed) {
    generatePreview(typed, preview_);
    hasPreview_ = true;
    previewPageWritten_ = false;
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
    if (!hasPreview_ || layoutOf(preview_.settings) != layoutOf(now)) return std::nullopt;
    return preview_.searchBoxCode;
}

std::optional<std::string_view> EditingSession::combinedCodeToExport(const Settings& now) {
    const std::optional<std::string_view> boxCode = searchBoxCodeToExport(now);
    if (!boxCode) return std::nullopt;
    writeCombinedCode(now, *boxCode, combinedCode_);
    return combinedCode_;
}

std::vector<const std::string*> EditingSession::texts() const {
    return {&preview_.settings.edtdizhi, &preview_.hotWordsBlock, &preview_.wrappedHotWordsBlock,
            &preview_.searchBoxCode,     &previewPage_,           &combinedCode_};
}

}  // namespace pelmora
