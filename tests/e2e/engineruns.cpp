#include "engineruns.h"

#include <QTest>

namespace pelmora::e2e {

const EngineFigures& EngineRuns::figuresIn(BrowserEngine engine, const Scaling& scaling) {
    const std::pair key{engine, scaling};
    auto run = figures_.find(key);
    if (run == figures_.end()) run = figures_.emplace(key, pages_.measureIn(engine, timeoutMs_, scaling)).first;
    return run->second;
}

bool EngineRuns::measured(BrowserEngine engine, const QString& page, PastedLayout& layout, const Scaling& scaling) {
    const EngineFigures& figures = figuresIn(engine, scaling);
    const auto found = figures.pages.constFind(page);
    if (found == figures.pages.cend()) {
        qWarning("%s, %s: %s", browserEngineName(engine), qPrintable(scaling.name()), qPrintable(figures.failure));
        return false;
    }
    layout = PastedLayout::fromFigures(*found);
    if (!layout.error.isEmpty()) qWarning("%s", qPrintable(layout.error));
    return layout.error.isEmpty();
}

void EngineRuns::verifyRun(BrowserEngine engine, const Scaling& scaling) {
    const EngineFigures& figures = figuresIn(engine, scaling);
    qInfo("%s: %s, %s, %lld pages", browserEngineName(engine), qPrintable(figures.version),
          qPrintable(scaling.name()), static_cast<long long>(figures.pages.size()));
    QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
    QCOMPARE(figures.pages.size(), pages_.pageCount());
}

}  // namespace pelmora::e2e
