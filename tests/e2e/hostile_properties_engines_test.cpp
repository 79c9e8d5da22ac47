#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <QRegularExpression>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engineruns.h"
#include "generatedpages.h"
#include "hostpage.h"
#include "moderncontract.h"
#include "pastedcode.h"
#include "pastedlayout.h"
#include "propertymatrix.h"
#include "selfmeasuringpages.h"

using namespace pelmora;
using namespace pelmora::e2e;

Q_DECLARE_METATYPE(pelmora::e2e::BrowserEngine)

namespace {

// Settings where each figure of the contract differs from the others and from zero, and hot
// words enough for two lines, so that a rule that keeps them on one or puts each on its own shows.
const std::vector<FieldText> kMatrixFields{
    {"cbbxiankuan", "2"}, {"edtwenbentukuan", "24"}, {"edtdingbianju", "10"}, {"edtyoubianju", "20"}};
const QStringList kMatrixHotWords{"Alpha", "Bravo", "Delta", "Gamma", "Kappa", "Lemon",
                                  "Mango", "Nylon", "Opera", "Pluto", "Quark", "Radar"};

constexpr QSize kFrame(1100, 260);
// The properties a run samples unless PELMORA_PROPERTY_SAMPLE says otherwise.
constexpr int kSampledProperties = 16;
constexpr int kSampleTimeoutMs = 600000;
constexpr int kWholeMatrixTimeoutMs = 3 * 3600 * 1000;

QByteArray svg(int width, int height, const char* fill) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"%3\"/></svg>\n")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// Without a seed of its own a run samples the properties of this one, so that it passes or
// fails alike on every machine; other seeds and the whole matrix find what it does not take.
constexpr quint32 kSampleSeed = 2947543477U;

// PELMORA_PROPERTY_SAMPLE: "all", how many properties, or the properties' names, separated by
// commas; PELMORA_PROPERTY_SEED: the seed ("random": a new one).
PropertyMatrix::Sample sampleFromEnvironment() {
    PropertyMatrix::Sample sample;
    const QString wanted = qEnvironmentVariable("PELMORA_PROPERTY_SAMPLE");
    bool isCount = false;
    const int count = wanted.toInt(&isCount);
    if (wanted.isEmpty())
        sample.count = kSampledProperties;
    else if (isCount)
        sample.count = count;
    else if (wanted != QLatin1String("all"))
        sample.properties = wanted.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString seed = qEnvironmentVariable("PELMORA_PROPERTY_SEED");
    bool seeded = false;
    sample.seed = seed.toUInt(&seeded);
    if (seed == QLatin1String("random")) sample.seed = QRandomGenerator::global()->generate();
    else if (!seeded) sample.seed = kSampleSeed;
    return sample;
}

// How many cells one property makes: every target and every pseudo-element of the code's
// elements, with and without !important, with and without a DOCTYPE.
qsizetype cellsPerProperty() {
    const qsizetype targets = std::size(kMatrixTargets);
    const qsizetype pseudo = (targets - kMatrixCodeElementsFrom) * qsizetype(std::size(kMatrixPseudoElements));
    return (targets + pseudo) * 2 * 2;
}

// The parts of the contract, each checked by its function of moderncontract.h.
enum Part : unsigned {
    kControls = 1,      // verifyModernControls
    kPlacement = 2,     // verifyModernPlacement
    kHotWords = 4,      // verifyModernHotWordsLine
    kForm = 8,          // verifyModernForm
    kShopPage = 16,     // the rest of verifyModernInShopPage
};
constexpr unsigned kWhole = kControls | kPlacement | kHotWords | kForm | kShopPage;

// Host rules that no inline style stops, as measured (docs/modern-layout.md, "What no inline
// style stops"): the cells they hold, as "TARGET: PROPERTY" (the target with its
// pseudo-element), and the parts of the contract that still hold beside them. A cell in none
// of these is checked whole.
struct BeyondInlineStyles {
    const char* effect;
    const char* cells;
    unsigned stillHolds;
};

const BeyondInlineStyles kBeyondInlineStyles[] = {
    {"the page drawn larger, the code with it (a rule on every element scales each one again)",
     "^(every element|html|body|the shop's element): (zoom|scale|transform)$", kForm},
    {"the page turned a quarter, the code with it", "^(every element|html|body|the shop's element): rotate$", kForm},
    {"the page moved along a path, the code with it, out of the window here",
     "^(every element|html|body|the shop's element): offset-path$", kControls | kHotWords | kForm},
    {"Qt WebEngine 6.4: the page's own columns split the banner",
     "^(every element|html): column-(count|width)$", kForm},
    {"WebKitGTK: the page's column axis turned vertical lays the page, the banner with it, out in pages",
     "^(every element|html|body|the shop's element): -webkit-column-axis$", kForm},
    {"the page not drawn: its box of no size clips it, or its content is skipped",
     "^(every element|html|body|the shop's element): (contain|content-visibility)$", kForm},
    {"a box before or after the form moves it and the hot words",
     "^positioning block::(before|after|first-letter|first-line): ", kControls | kForm},
    {"a box beside the controls in the form's row moves them", "^form::(before|after): ", kControls | kHotWords | kForm},
    {"boxes and letters among the hot words move them", "^(hot-words line::(before|after|first-letter|first-line)|hot-word links::(before|after)): ",
     kControls | kPlacement | kForm},
    {"Chromium: a pseudo-element made the initial scroll target scrolls the banner's clipped content to it",
     "::(before|after)[^:]*: scroll-initial-target$", kControls | kForm},
    {"Firefox: a rule on the banner's first line takes the button caption's alignment and white space",
     "^banner block::first-line: ", kControls | kPlacement | kHotWords | kForm},
};

// What still holds in a cell: every part, or those the rules it falls under leave.
std::pair<unsigned, QStringList> partsToCheck(const MatrixCell& cell) {
    const QString key = cell.targetName() + QStringLiteral(": ") + cell.property;
    unsigned parts = kWhole;
    QStringList effects;
    for (const BeyondInlineStyles& beyond : kBeyondInlineStyles) {
        if (!QRegularExpression(QLatin1String(beyond.cells)).match(key).hasMatch()) continue;
        parts &= beyond.stillHolds;
        effects << QLatin1String(beyond.effect);
    }
    return {parts, effects};
}

}  // namespace

// The modern combined code against every longhand property each engine reports: a value unlike
// the initial one set by a host rule on every element, on the parents and on each element the
// code writes, and on each pseudo-element of those, with and without !important, in pages with
// and without a DOCTYPE; every figure of the contract measured to the pixel. A run samples some
// of the properties (PELMORA_PROPERTY_SAMPLE=all takes every one), the seed in its log.
class HostilePropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void engineRuns_data();
    void engineRuns();

    void cells_data();
    void cells();

private:
    const MatrixRun& matrixIn(BrowserEngine engine);

    // The pages of one engine run: a slice of the properties.
    struct Slice {
        SelfMeasuringPages pages{kFrame};
        EngineRuns runs;
        explicit Slice(int timeoutMs) : runs(pages, timeoutMs) {}
    };

    std::deque<Slice> slices_;
    PropertyMatrix::Sample sample_;
    PastedCode code_;
    std::map<BrowserEngine, MatrixRun> matrices_;
};

void HostilePropertiesTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    sample_ = sampleFromEnvironment();
    if (!sample_.properties.isEmpty())
        qInfo("the properties %s", qPrintable(sample_.properties.join(QLatin1String(", "))));
    else if (sample_.count)
        qInfo("%d properties sampled by the seed %u (PELMORA_PROPERTY_SEED=%u samples them again, "
              "PELMORA_PROPERTY_SAMPLE=all takes every one)",
              *sample_.count, sample_.seed, sample_.seed);
    else
        qInfo("every property");
    Settings s = settingsWith(kMatrixFields, kMatrixHotWords);
    s.mmozidingyi = "<img src=\"banner.svg\" width=\"" + s.edtzidingyikuan + "\" height=\"" + s.edtzidingyigao +
                    "\" alt=\"\">";
    code_ = pastedCode(Layout::Modern, std::move(s));
}

// The engine run once a slice of the properties, until every slice is shown.
const MatrixRun& HostilePropertiesTest::matrixIn(BrowserEngine engine) {
    auto found = matrices_.find(engine);
    if (found != matrices_.end()) return found->second;
    MatrixRun whole;
    for (std::size_t slice = 0; whole.error.isEmpty() && (slice == 0 || slice * kPropertiesPerRun < std::size_t(whole.chosen));
         ++slice) {
        if (slices_.size() <= slice) {
            Slice& added = slices_.emplace_back(sample_.count ? kSampleTimeoutMs : kWholeMatrixTimeoutMs);
            added.pages.addFile("banner.svg", "image/svg+xml", svg(1, 1, "#2a6"));
            added.pages.addFile("stripe.svg", "image/svg+xml", svg(4, 4, "#a26"));
            added.pages.addPage("matrix", shopPage(ShopPage{true, {}, {}, {}}, {},
                                                   SelfMeasuringPages::reportingScript(PropertyMatrix::runnerFunction(
                                                       code_.combined, sample_, kFrame, int(slice)))));
        }
        const EngineFigures& figures = slices_[slice].runs.figuresIn(engine);
        qInfo("%s: %s, slice %zu of the properties", browserEngineName(engine), qPrintable(figures.version), slice + 1);
        const auto page = figures.pages.constFind(QStringLiteral("matrix"));
        if (!figures.failure.isEmpty() || page == figures.pages.cend()) {
            whole.error = figures.failure;
            break;
        }
        MatrixRun run = PropertyMatrix::fromFigures(*page);
        if (slice == 0) {
            whole = std::move(run);
            continue;
        }
        whole.error = run.error;
        whole.sampled << run.sampled;
        whole.cells << run.cells;
        whole.pages += run.pages;
        whole.totalMs += run.totalMs;
    }
    return matrices_.emplace(engine, std::move(whole)).first->second;
}

void HostilePropertiesTest::engineRuns_data() {
    QTest::addColumn<BrowserEngine>("engine");
    for (BrowserEngine engine : kBrowserEngines) QTest::addRow("%s", browserEngineName(engine)) << engine;
}

// Each engine starts, builds its cells and shows them, and stops with everything it started;
// the log names the properties it reported, those without a value and why, and the sample.
void HostilePropertiesTest::engineRuns() {
    QFETCH(BrowserEngine, engine);
    const MatrixRun& run = matrixIn(engine);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QStringList without;
    for (auto none = run.noValue.begin(); none != run.noValue.end(); ++none)
        without << QStringLiteral("%1 (%2)").arg(none.key(), none.value());
    qInfo("%s: %lld properties, %lld with a value; without one: %s", browserEngineName(engine),
          static_cast<long long>(run.properties.size()), static_cast<long long>(run.values.size()),
          qPrintable(without.join(QLatin1String(", "))));
    qInfo("%s: sampled %s; %lld cells on %d pages in %.1f s, %.1f s of it giving the values", browserEngineName(engine),
          qPrintable(run.sampled.join(QLatin1String(", "))), static_cast<long long>(run.cells.size()), run.pages,
          run.totalMs / 1000, run.valuesMs / 1000);
    QVERIFY(run.properties.size() > 300);
    QCOMPARE(run.values.size() + run.noValue.size(), run.properties.size());
    QCOMPARE(run.sampled.size(), qsizetype(run.chosen));
    if (sample_.properties.isEmpty())
        QCOMPARE(run.sampled.size(), sample_.count ? qMin<qsizetype>(*sample_.count, run.values.size()) : run.values.size());
    QCOMPARE(run.cells.size(), run.sampled.size() * cellsPerProperty());
}

void HostilePropertiesTest::cells_data() {
    QTest::addColumn<BrowserEngine>("engine");
    QTest::addColumn<int>("cell");
    for (BrowserEngine engine : kBrowserEngines) {
        const MatrixRun& run = matrixIn(engine);
        for (qsizetype i = 0; i < run.cells.size(); ++i)
            QTest::addRow("%s: %s", browserEngineName(engine), qPrintable(run.cells[i].name()))
                << engine << static_cast<int>(i);
    }
}

// The contract, and what a shop's rules would move beyond it, in every cell; in a cell of a rule
// that no inline style stops, the parts that still hold, and in the log what the rule moved.
void HostilePropertiesTest::cells() {
    QFETCH(BrowserEngine, engine);
    QFETCH(int, cell);
    const MatrixRun& run = matrixIn(engine);
    const MatrixCell& c = run.cells[cell];
    const QJsonObject& alone = run.baselines[c.doctype ? 1 : 0];
    const PastedLayout m = PastedLayout::fromFigures(c.figures);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    const auto [parts, effects] = partsToCheck(c);
    const Settings& s = code_.settings;
    if (parts == kWhole) return verifyModernInShopPage(m, s, kMatrixHotWords, c.doctype);
    QStringList moved;
    for (auto figure = c.figures.begin(); figure != c.figures.end(); ++figure)
        if (figure.value() != alone[figure.key()]) moved << figure.key();
    qInfo("beyond inline styles (%s): %s", qPrintable(effects.join(QLatin1String("; "))),
          moved.isEmpty() ? "nothing moved" : qPrintable(QStringLiteral("moved ") + moved.join(QLatin1String(", "))));
    if (parts & kControls) verifyModernControls(m, s, c.doctype);
    if (QTest::currentTestFailed()) return;
    if (parts & kPlacement) verifyModernPlacement(m, s);
    if (QTest::currentTestFailed()) return;
    if (parts & kHotWords) verifyModernHotWordsLine(m, s, kMatrixHotWords, false);
    if (QTest::currentTestFailed()) return;
    if (parts & kForm) verifyModernForm(m, s);
}

QTEST_MAIN(HostilePropertiesTest)

#include "hostile_properties_engines_test.moc"
