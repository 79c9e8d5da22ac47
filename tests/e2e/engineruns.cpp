#include "engineruns.h"

#include <QTest>

namespace pelmora::e2e {

const EngineFigures& EngineRuns::figuresIn(BrowserEngine engine) {
    auto run = figures_.find(engine);
    if (run == figures_.end()) run = figures_.emplace(engine, pages_.measureIn(engine, timeoutMs_)).first;
    return run->second;
}

bool EngineRuns::measured(BrowserEngine engine, const QString& page, PastedLayout& layout) {
    const EngineFigures& figures = figuresIn(engine);
    const auto found = figures.pages.constFind(page);
    if (found == figures.pages.cend()) {
        qWarning("%s: %s", browserEngineName(engine), qPrintable(figures.failure));
        return false;
    }
    layout = PastedLayout::fromFigures(*found);
    if (!layout.error.isEmpty()) qWarning("%s", qPrintable(layout.error));
    return layout.error.isEmpty();
}

void EngineRuns::verifyRun(BrowserEngine engine) {
    const EngineFigures& figures = figuresIn(engine);
    qInfo("%s: %s, %lld pages", browserEngineName(engine), qPrintable(figures.version),
          static_cast<long long>(figures.pages.size()));
    QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
    QCOMPARE(figures.pages.size(), pages_.pageCount());
}

}  // namespace pelmora::e2e
