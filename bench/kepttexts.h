#pragma once

#include <string>
#include <vector>

#include "codegen/generation.h"
#include "codegen/settings.h"

namespace pelmora::bench {

// Everything one preview and one "提取代码" produce, kept between generations as the window
// keeps them.
struct KeptTexts {
    Preview preview;
    std::string previewPage;
    std::string combinedCode;

    void generate(const Settings& typed) {
        generatePreview(typed, preview);
        writePreviewPage(preview, previewPage);
        writeCombinedCode(typed, preview.searchBoxCode, combinedCode);
    }

    std::vector<const std::string*> texts() const {
        return {&preview.settings.edtdizhi,  &preview.hotWordsBlock, &preview.wrappedHotWordsBlock,
                &preview.searchBoxCode, &previewPage, &combinedCode};
    }
};

}  // namespace pelmora::bench
