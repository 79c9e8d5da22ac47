#pragma once

#include "codegen/editingsession.h"
#include "codegen/settings.h"

namespace pelmora::bench {

// Everything one preview and one "提取代码" produce, into the session's kept buffers, as the
// window and the page do between generations.
inline void generateAll(EditingSession& session, const Settings& typed) {
    session.preview(typed);
    session.previewPage();
    session.combinedCodeToExport(typed);
}

}  // namespace pelmora::bench
