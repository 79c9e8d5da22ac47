#pragma once

#include <QString>

#include <map>

#include "pastedlayout.h"
#include "runningbrowser.h"
#include "selfmeasuringpages.h"

namespace pelmora::e2e {

// The pages' figures in each browser engine, each engine run once, for the first test that asks
// for its figures, and kept for the others.
class EngineRuns {
public:
    EngineRuns(const SelfMeasuringPages& pages, int timeoutMs) : pages_(pages), timeoutMs_(timeoutMs) {}

    const EngineFigures& figuresIn(BrowserEngine engine);

    // The layout one page reported in the engine; false, with the reason as a warning, where it
    // reported none or its measuring failed.
    bool measured(BrowserEngine engine, const QString& page, PastedLayout& layout);

    // The run's summary in the log (the engine's version, how many pages reported), then checked
    // with QTest's macros: the engine ran and every page reported. Returns at the first failure.
    void verifyRun(BrowserEngine engine);

private:
    const SelfMeasuringPages& pages_;
    int timeoutMs_;
    std::map<BrowserEngine, EngineFigures> figures_;
};

}  // namespace pelmora::e2e
