#pragma once

#include <QString>

#include <map>
#include <utility>

#include "pastedlayout.h"
#include "runningbrowser.h"
#include "selfmeasuringpages.h"

namespace pelmora::e2e {

// The pages' figures in each browser engine at each scaling, each engine run once a scaling, for
// the first test that asks for its figures, and kept for the others.
class EngineRuns {
public:
    EngineRuns(const SelfMeasuringPages& pages, int timeoutMs) : pages_(pages), timeoutMs_(timeoutMs) {}

    const EngineFigures& figuresIn(BrowserEngine engine, const Scaling& scaling = {});

    // The layout one page reported in the engine; false, with the reason as a warning, where it
    // reported none or its measuring failed.
    bool measured(BrowserEngine engine, const QString& page, PastedLayout& layout, const Scaling& scaling = {});

    // The run's summary in the log (the engine's version, the scaling, how many pages reported),
    // then checked with QTest's macros: the engine ran and every page reported. Returns at the
    // first failure.
    void verifyRun(BrowserEngine engine, const Scaling& scaling = {});

private:
    const SelfMeasuringPages& pages_;
    int timeoutMs_;
    std::map<std::pair<BrowserEngine, Scaling>, EngineFigures> figures_;
};

}  // namespace pelmora::e2e
