// What the user waits for in the main window and what it costs, against floors measured side
// by side: a bare browser window showing the same pages, and the same with a label drawing the
// main window's panel texts. Start-up from the process's start to the first paint and to the
// start page loaded, a preview click to the page shown (with the default settings and with a
// 1 MiB custom code), the peak memory of the whole process tree (the browser engine runs several
// processes), and the memory the main window keeps after windows opened from its preview have
// closed again.
//
// Runs headless: QT_QPA_PLATFORM=offscreen and QTWEBENGINE_DISABLE_SANDBOX=1 unless set. Works in
// a temporary current directory, where the main window writes its preview file. Every process
// is its own network: the start page comes over https from a stand-in proxy, so no window reaches
// the network. The proxy's certificate is made once for the whole run, and the engine
// is told to ignore certificate errors in this program only. Start-ups and memory are measured in
// fresh processes of this program (--child).
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codegen/generation.h"
#include "tests/support/standinnetwork.h"
#include "treememory.h"
#include "ui/preview/throwawaycertificate.h"
#include "codegen/weblinks.h"
#include "ui/preview/windowopeningpage.h"
#include "windowsubjects.h"

namespace {

constexpr int kTimeoutMs = 60'000;
constexpr int kMemorySampleMs = 20;
constexpr int kSettleMs = 300;
// Renderer processes of closed windows end a moment after them.
constexpr int kPopupSettleMs = 2'000;
// Each round opens as many windows as a page may keep open at once.
constexpr int kPopupsPerRound = pelmora::WindowOpeningPage::kOpenWindowsAllowed;
constexpr int kPopupRounds = 6;
constexpr qsizetype kLargeCustomCodeBytes = qsizetype(1) << 20;

struct Options {
    int repetitions = 10;
    int laterPreviews = 5;
    int memoryRuns = 3;
    QString child;  // "startup", "memory" or "popups": one window in this process, for the parent
    SubjectKind kind = SubjectKind::Tool;
    WindowSizes sizes;  // given to a child by the parent
    QString certificateFolder;  // where the parent made the stand-in network's certificate
};

// Milliseconds, or KiB for memory.
struct Figures {
    std::vector<double> mainStart;
    std::vector<double> firstPaint;
    std::vector<double> firstPaintFromMain;
    std::vector<double> startPageLoaded;
    std::vector<double> creation;
    std::vector<double> firstPreview;
    std::vector<double> laterPreview;
    std::vector<double> largePreview;
    std::vector<double> peakMemory;
    std::vector<double> peakAnonymousMemory;
    std::vector<double> memoryBeforePopups;
    std::vector<double> memoryAfterPopups;
};

struct KindName {
    SubjectKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
    {SubjectKind::Bare, "bare"}, {SubjectKind::LabelledBare, "labelled"}, {SubjectKind::Tool, "tool"}};

QString nameOf(SubjectKind kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind) return QString::fromLatin1(entry.name);
    return {};
}

SubjectKind kindNamed(const QString& name) {
    for (const KindName& entry : kKindNames)
        if (name == QLatin1String(entry.name)) return entry.kind;
    throw std::runtime_error("no window kind " + name.toStdString());
}

QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

QSize sizeFrom(const QString& text) {
    const QStringList sides = text.split(QLatin1Char('x'));
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

void setHeadlessDefaults() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The stand-in network's certificate is nobody's; the children inherit the flag.
void ignoreCertificateErrors() {
    const QByteArray flag = "--ignore-certificate-errors";
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains(flag)) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + ' ' + flag).trimmed());
}

QCommandLineOption valueOption(const char* name, const char* description, const char* valueName,
                               const char* defaultValue = "") {
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(valueName), QString::fromLatin1(defaultValue));
}

Options parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The main window against bare browser windows: times and memory."));
    parser.addHelpOption();
    const auto repetitions = valueOption("repetitions", "Windows of each kind timed (at least 10).", "n", "10");
    const auto later = valueOption("later", "Later previews per window.", "n", "5");
    const auto memoryRuns = valueOption("memory-runs", "Processes of each kind whose memory is sampled.", "n", "3");
    const auto child =
        valueOption("child", "Internal: measure one window in this process (startup, memory, popups).", "what");
    const auto kind = valueOption("kind", "Internal, with --child: bare, labelled or tool.", "kind", "tool");
    const auto browserSize = valueOption("browser-size", "Internal, with --child: the browser's size.", "WxH");
    const auto panelSize = valueOption("panel-size", "Internal, with --child: the panel's size.", "WxH");
    const auto certificates =
        valueOption("certificates", "Internal, with --child: the folder of the stand-in network's certificate.", "dir");
    parser.addOptions({repetitions, later, memoryRuns, child, kind, browserSize, panelSize, certificates});
    parser.process(app);
    Options options;
    options.repetitions = std::max(10, parser.value(repetitions).toInt());
    options.laterPreviews = std::max(1, parser.value(later).toInt());
    options.memoryRuns = std::max(1, parser.value(memoryRuns).toInt());
    options.child = parser.value(child);
    options.kind = kindNamed(parser.value(kind));
    options.sizes = WindowSizes{sizeFrom(parser.value(browserSize)), sizeFrom(parser.value(panelSize))};
    options.certificateFolder = parser.value(certificates);
    return options;
}

QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The page a preview of these settings writes, normalised.
QByteArray previewPageOf(const pelmora::Settings& settings) {
    return bytesOf(pelmora::previewPage(pelmora::generatePreview(settings)));
}

// A banner as shop owners paste it: one image inline, as a data address in the custom code.
// The picture is noise from a fixed seed, which PNG cannot shrink, of a size that makes the
// code a little over 1 MiB.
std::string largeCustomCode() {
    constexpr int side = 512;
    QImage picture(side, side, QImage::Format_RGB888);
    quint32 state = 2463534242u;
    for (int y = 0; y < side; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < side * 3; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = static_cast<uchar>(state);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::string code =
        "<img src=\"data:image/png;base64," + png.toBase64().toStdString() + "\" alt=\"banner\" />";
    if (static_cast<qsizetype>(code.size()) < kLargeCustomCodeBytes) {
        throw std::logic_error("the large custom code is too small");
    }
    return code;
}

// What a preview shows: the settings typed into the main window and the same page for the bare
// windows, written beside the main window's preview file.
struct PreviewInput {
    pelmora::Settings settings;
    QString floorPagePath;
};

PreviewInput writeFloorPage(const pelmora::Settings& settings, const QString& name) {
    const QString path = QDir::current().absoluteFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(previewPageOf(settings)) < 0) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return PreviewInput{settings, path};
}

struct PreviewInputs {
    PreviewInput defaults;
    std::optional<PreviewInput> largeCustomCode;  // only where the previews are timed
};

PreviewInputs writeFloorPages(bool withLargeCustomCode) {
    PreviewInputs inputs{writeFloorPage(pelmora::defaultSettings(), QStringLiteral("floor.html")), std::nullopt};
    if (!withLargeCustomCode) return inputs;
    pelmora::Settings large = pelmora::defaultSettings();
    large.mmozidingyi = largeCustomCode();
    inputs.largeCustomCode = writeFloorPage(large, QStringLiteral("floor-large.html"));
    return inputs;
}

constexpr char kCertificateFile[] = "certificate.pem";
constexpr char kKeyFile[] = "key.pem";

// A certificate for the start page's host, in the folder, for this process and its children.
void makeCertificate(const QDir& folder) {
    const pelmora::ThrowAwayCertificate tls =
        pelmora::makeThrowAwayCertificate(QUrl(QString::fromLatin1(pelmora::weblinks::kStartPage)).host());
    for (const auto& [file, pem] : {std::pair{kCertificateFile, tls.certificate.toPem()}, std::pair{kKeyFile, tls.key.toPem()}}) {
        QFile out(folder.filePath(QString::fromLatin1(file)));
        if (!out.open(QIODevice::WriteOnly) || out.write(pem) != pem.size())
            throw std::runtime_error("cannot write the stand-in network's certificate: " + out.errorString().toStdString());
    }
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Every window's start page is the default preview page, from the stand-in network.
bool startNetwork(pelmora::testing::StandInNetwork& network, const QDir& certificateFolder) {
    const QSslCertificate certificate(contentsOf(certificateFolder.filePath(kCertificateFile)));
    const QSslKey key(contentsOf(certificateFolder.filePath(kKeyFile)), QSsl::Ec);
    if (certificate.isNull() || key.isNull()) throw std::runtime_error("the stand-in network's certificate is unreadable");
    network.useCertificate(certificate, key);
    network.answer(pelmora::weblinks::kStartPage, "text/html;charset=utf-8", previewPageOf(pelmora::defaultSettings()));
    return network.start();
}

void spinUntil(const std::function<bool()>& done, const char* what) {
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) throw std::runtime_error(std::string("timed out waiting for ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Lets deleted pages and their renderer processes go, and pending layouts and paints happen,
// before the next measurement.
void settle(int milliseconds = kSettleMs) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double millisecondsSince(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Shown means exposed on screen, the same for every kind.
std::unique_ptr<Subject> createAndShow(SubjectKind kind, const WindowSizes& sizes) {
    std::unique_ptr<Subject> subject = createSubject(kind, sizes);
    QWidget& window = subject->window();
    window.show();
    spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, "the window to be shown");
    return subject;
}

QWebEngineView& browserOf(Subject& subject) {
    spinUntil([&] { return subject.view() != nullptr; }, "the browser");
    return *subject.view();
}

// Waits for the next finished load of the preview page; false when it failed.
bool waitForPreviewLoad(QWebEngineView& view, const std::function<void()>& start) {
    bool finished = false;
    bool succeeded = false;
    const QMetaObject::Connection watch = QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (!isPreviewAddress(view.url())) return;
        finished = true;
        succeeded = ok;
    });
    const auto stopWatching = qScopeGuard([&] { QObject::disconnect(watch); });
    start();
    spinUntil([&] { return finished; }, "the preview page to load");
    return succeeded;
}

double timePreview(Subject& subject) {
    QWebEngineView& view = browserOf(subject);
    QElapsedTimer clock;
    clock.start();
    const bool ok = waitForPreviewLoad(view, [&] {
        subject.showPreview();
        if (!subject.failure().isEmpty()) throw std::runtime_error("preview failed: " + subject.failure().toStdString());
    });
    if (!ok) throw std::runtime_error("the preview page did not load");
    return millisecondsSince(clock);
}

void checkSamePage(const PreviewInput& input) {
    QFile tool(toolPreviewPath());
    QFile floor(input.floorPagePath);
    if (!tool.open(QIODevice::ReadOnly) || !floor.open(QIODevice::ReadOnly) || tool.readAll() != floor.readAll()) {
        throw std::runtime_error("the main window's preview file differs from the bare window's page");
    }
}

// An open window and where its figures go; nowhere for an untimed one.
struct OpenWindow {
    SubjectKind kind;
    std::unique_ptr<Subject> subject;
    Figures* figures;
};

using FiguresOf = std::function<Figures*(SubjectKind)>;

// Each window previews the input once; all are prepared before the first is timed.
void previewEach(const std::vector<OpenWindow>& windows, const PreviewInput& input,
                 std::vector<double> Figures::*figure) {
    for (const OpenWindow& window : windows) window.subject->preparePreview(input.settings, input.floorPagePath);
    settle();
    for (const OpenWindow& window : windows) {
        const double time = timePreview(*window.subject);
        if (window.kind == SubjectKind::Tool) checkSamePage(input);
        if (window.figures != nullptr) (window.figures->*figure).push_back(time);
    }
}

// The windows open side by side and take turns, so that a change in the machine's load weighs
// on all kinds alike: all are created and shown and load their start page, then each shows its
// first preview, then each its later previews in turn, then each the preview of the large custom
// code where there is one.
void runWindows(const std::vector<SubjectKind>& kinds, const WindowSizes& sizes, const PreviewInputs& inputs,
                int laterPreviews, const FiguresOf& figuresOf) {
    std::vector<OpenWindow> windows;
    for (const SubjectKind kind : kinds) {
        QElapsedTimer clock;
        clock.start();
        OpenWindow window{kind, createAndShow(kind, sizes), figuresOf(kind)};
        if (window.figures != nullptr) window.figures->creation.push_back(millisecondsSince(clock));
        windows.push_back(std::move(window));
    }
    for (const OpenWindow& window : windows)
        spinUntil([&] { return window.subject->startPageLoaded().has_value(); }, "the start page");
    previewEach(windows, inputs.defaults, &Figures::firstPreview);
    for (int i = 0; i < laterPreviews; ++i) previewEach(windows, inputs.defaults, &Figures::laterPreview);
    if (inputs.largeCustomCode) previewEach(windows, *inputs.largeCustomCode, &Figures::largePreview);
}

WindowSizes toolSizes() {
    const std::unique_ptr<Subject> tool = createAndShow(SubjectKind::Tool, {});
    const QWidget* browserArea = tool->window().findChild<QWidget*>(QStringLiteral("pnlliulanqi"));
    const QWidget* panel = tool->window().findChild<QWidget*>(QStringLiteral("pnl1"));
    if (browserArea == nullptr || panel == nullptr) throw std::logic_error("the main window has no browser area or panel");
    return WindowSizes{browserArea->size(), panel->size()};
}

// In this process, with the engine already running, after one untimed pair of windows;
// which kind goes first alternates.
void timeWindowsInProcess(const Options& options, const WindowSizes& sizes, const PreviewInputs& inputs,
                          Figures& bare, Figures& tool) {
    const std::vector<SubjectKind> bareFirst{SubjectKind::Bare, SubjectKind::Tool};
    const std::vector<SubjectKind> toolFirst{SubjectKind::Tool, SubjectKind::Bare};
    runWindows(toolFirst, sizes, inputs, options.laterPreviews, [](SubjectKind) { return nullptr; });
    settle();
    const FiguresOf figuresOf = [&](SubjectKind kind) { return kind == SubjectKind::Bare ? &bare : &tool; };
    for (int i = 0; i < options.repetitions; ++i) {
        runWindows(i % 2 == 0 ? bareFirst : toolFirst, sizes, inputs, options.laterPreviews, figuresOf);
        settle();
    }
}

// A child doing one measured run; its output is its figures. The process's start is when this
// process asked for it.
class ChildRun {
public:
    ChildRun(const QString& what, SubjectKind kind, const Options& options, const WindowSizes& sizes) {
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments({QStringLiteral("--child"), what, QStringLiteral("--kind"), nameOf(kind),
                               QStringLiteral("--later"), QString::number(options.laterPreviews),
                               QStringLiteral("--browser-size"), sizeText(sizes.browser),
                               QStringLiteral("--panel-size"), sizeText(sizes.panel),
                               QStringLiteral("--certificates"), options.certificateFolder});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        started_ = BenchClock::now();
        process_.start();
        if (!process_.waitForStarted(kTimeoutMs)) throw std::runtime_error("cannot start a child run");
    }

    BenchClock::time_point started() const { return started_; }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    // False while the child runs, after waiting up to the given time for it to end.
    bool ended(int waitMs) { return process_.waitForFinished(waitMs) || process_.state() == QProcess::NotRunning; }

    // The numbers the child printed on one line.
    std::vector<double> output() {
        if (!ended(kTimeoutMs * 3) || process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
            throw std::runtime_error("a child run failed");
        }
        std::vector<double> numbers;
        for (const QByteArray& word : process_.readAllStandardOutput().simplified().split(' ')) {
            numbers.push_back(word.toDouble());
        }
        return numbers;
    }

private:
    QProcess process_;
    BenchClock::time_point started_;
};

double nanoseconds(BenchClock::time_point at) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
}

// From the process's start to its main(), to its first paint and to its start page loaded.
void addStartUp(SubjectKind kind, const Options& options, const WindowSizes& sizes, Figures& figures) {
    ChildRun child(QStringLiteral("startup"), kind, options, sizes);
    const std::vector<double> at = child.output();
    if (at.size() != 3) throw std::runtime_error("a start-up run printed no times");
    const double started = nanoseconds(child.started());
    figures.mainStart.push_back((at[0] - started) / 1e6);
    figures.firstPaint.push_back((at[1] - started) / 1e6);
    figures.firstPaintFromMain.push_back((at[1] - at[0]) / 1e6);
    figures.startPageLoaded.push_back((at[2] - started) / 1e6);
}

void addPeakMemory(SubjectKind kind, const Options& options, const WindowSizes& sizes, Figures& figures) {
    ChildRun child(QStringLiteral("memory"), kind, options, sizes);
    PeakTreeMemory memory;
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!child.ended(kMemorySampleMs)) {
        if (deadline.hasExpired()) throw std::runtime_error("a memory run did not end");
        memory.sample(child.pid());
    }
    child.output();
    figures.peakMemory.push_back(static_cast<double>(memory.peakPssKiB()));
    figures.peakAnonymousMemory.push_back(static_cast<double>(memory.peakAnonymousPssKiB()));
}

void addPopupMemory(const Options& options, const WindowSizes& sizes, Figures& tool) {
    ChildRun child(QStringLiteral("popups"), SubjectKind::Tool, options, sizes);
    const std::vector<double> memory = child.output();
    if (memory.size() != 2) throw std::runtime_error("a popup run printed no memory");
    tool.memoryBeforePopups.push_back(memory[0]);
    tool.memoryAfterPopups.push_back(memory[1]);
}

// The kinds take turns, so that a change in the machine's load weighs on all alike.
void measureInFreshProcesses(const Options& options, const WindowSizes& sizes, Figures& bare, Figures& labelled,
                             Figures& tool) {
    const std::vector<std::pair<SubjectKind, Figures*>> kinds{
        {SubjectKind::Bare, &bare}, {SubjectKind::LabelledBare, &labelled}, {SubjectKind::Tool, &tool}};
    for (int i = 0; i < options.repetitions; ++i) {
        for (const auto& [kind, figures] : kinds) addStartUp(kind, options, sizes, *figures);
    }
    for (int i = 0; i < options.memoryRuns; ++i) {
        for (const auto& [kind, figures] : kinds) addPeakMemory(kind, options, sizes, *figures);
        addPopupMemory(options, sizes, tool);
    }
}

std::int64_t treeMemoryKiB() {
    PeakTreeMemory memory;
    memory.sample(getpid());
    return memory.peakPssKiB();
}

std::vector<QWebEngineView*> openedWindows(QWebEngineView& view) {
    std::vector<QWebEngineView*> opened;
    for (QWebEngineView* child : view.findChildren<QWebEngineView*>())
        if (child->isWindow()) opened.push_back(child);
    return opened;
}

// Opens windows from the preview's hot words, as a user trying searches does, until all have
// loaded; then closes them and waits until they have gone.
void openAndCloseWindows(QWebEngineView& view, int count) {
    const QString clicks = QStringLiteral(
        "(() => { const links = document.querySelectorAll('a[target=\"_blank\"]');"
        " for (let i = 0; i < %1; ++i) links[i % links.length].click(); return links.length; })()").arg(count);
    // In a world of its own: the preview runs no script of its page.
    view.page()->runJavaScript(clicks, QWebEngineScript::ApplicationWorld);
    const auto loaded = [](const QWebEngineView* window) {
        return !window->url().isEmpty() && !window->page()->isLoading();
    };
    spinUntil([&] {
        const std::vector<QWebEngineView*> opened = openedWindows(view);
        return static_cast<int>(opened.size()) == count && std::all_of(opened.begin(), opened.end(), loaded);
    }, "the opened windows to load");
    pelmora::closeOpenedWindows(view);
    spinUntil([&] { return openedWindows(view).empty(); }, "the opened windows to close");
}

// The summed memory of this process's tree after the first preview, and after rounds of
// windows opened from it and closed again; printed for the parent.
int runPopupChild(const WindowSizes& sizes, const PreviewInputs& inputs) {
    const std::unique_ptr<Subject> tool = createAndShow(SubjectKind::Tool, sizes);
    spinUntil([&] { return tool->startPageLoaded().has_value(); }, "the start page");
    tool->preparePreview(inputs.defaults.settings, inputs.defaults.floorPagePath);
    timePreview(*tool);
    settle(kPopupSettleMs);
    const std::int64_t before = treeMemoryKiB();
    for (int round = 0; round < kPopupRounds; ++round) openAndCloseWindows(browserOf(*tool), kPopupsPerRound);
    settle(kPopupSettleMs);
    const std::int64_t after = treeMemoryKiB();
    std::printf("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(after));
    return 0;
}

// A start-up prints when its main() began, when its window had first been painted and when its
// start page had loaded; it does nothing else first, as the program does not.
int runChild(const Options& options, BenchClock::time_point mainStarted) {
    if (options.child == QLatin1String("startup")) {
        const std::unique_ptr<Subject> subject = createSubject(options.kind, options.sizes);
        subject->window().show();
        spinUntil([&] { return subject->firstPainted().has_value(); }, "the first paint");
        spinUntil([&] { return subject->startPageLoaded().has_value(); }, "the start page");
        std::printf("%.0f %.0f %.0f\n", nanoseconds(mainStarted), nanoseconds(*subject->firstPainted()),
                    nanoseconds(*subject->startPageLoaded()));
        return 0;
    }
    const PreviewInputs inputs = writeFloorPages(false);
    if (options.child == QLatin1String("popups")) return runPopupChild(options.sizes, inputs);
    runWindows({options.kind}, options.sizes, inputs, options.laterPreviews, [](SubjectKind) { return nullptr; });
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string summary(const std::vector<double>* values, double scale, const char* unit) {
    if (values == nullptr || values->empty()) return "-";
    const auto [low, high] = std::minmax_element(values->begin(), values->end());
    char text[96];
    std::snprintf(text, sizeof text, "%.1f %s [%.1f-%.1f]", median(*values) / scale, unit, *low / scale, *high / scale);
    return text;
}

// One line of the table: the main window's figure against its floor, which is one of the others.
struct Row {
    const char* what;
    const std::vector<double>* bare;
    const std::vector<double>* labelled;
    const std::vector<double>& tool;
    const std::vector<double>& floor;
    double limit = 0;  // the target for the ratio; none when 0
    double scale = 1;
    const char* unit = "ms";
};

void printRow(const Row& row) {
    const double ratio = median(row.tool) / median(row.floor);
    char target[32] = "";
    if (row.limit > 0) std::snprintf(target, sizeof target, "<= %.2fx %s", row.limit, ratio <= row.limit ? "met" : "missed");
    std::printf("| %-44s | %-26s | %-26s | %-26s | %5.2fx | %-15s |\n", row.what, summary(row.bare, row.scale, row.unit).c_str(),
                summary(row.labelled, row.scale, row.unit).c_str(), summary(&row.tool, row.scale, row.unit).c_str(), ratio,
                target);
}

void printTable(const Options& options, const Figures& bare, const Figures& labelled, const Figures& tool,
                const PreviewInputs& inputs) {
    std::printf("pelmora-window-bench: Qt %s, platform %s. Median [min-max] of %d windows of each kind "
                "(%d later previews each; the large custom code %zu bytes); memory: %d processes of each kind.\n"
                "The ratio is the main window's against the bare window's, or for memory the labelled one's.\n\n",
                qVersion(), qgetenv("QT_QPA_PLATFORM").constData(), options.repetitions, options.laterPreviews,
                inputs.largeCustomCode->settings.mmozidingyi.size(), options.memoryRuns);
    std::printf("| %-44s | %-26s | %-26s | %-26s | %-6s | %-15s |\n", "measure", "bare window", "bare window + panel texts",
                "main window", "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(28, '-').c_str(),
                std::string(28, '-').c_str(), std::string(28, '-').c_str(), std::string(8, '-').c_str(),
                std::string(17, '-').c_str());
    printRow({"process start to main() (loading the libraries)", &bare.mainStart, &labelled.mainStart, tool.mainStart,
              bare.mainStart});
    printRow({"process start to first paint", &bare.firstPaint, &labelled.firstPaint, tool.firstPaint, bare.firstPaint, 0.5});
    printRow({"  main() to first paint", &bare.firstPaintFromMain, &labelled.firstPaintFromMain, tool.firstPaintFromMain,
              bare.firstPaintFromMain});
    printRow({"process start to start page loaded", &bare.startPageLoaded, &labelled.startPageLoaded, tool.startPageLoaded,
              bare.startPageLoaded, 1.1});
    printRow({"creation to shown (engine running)", &bare.creation, nullptr, tool.creation, bare.creation});
    printRow({"first preview to page shown", &bare.firstPreview, nullptr, tool.firstPreview, bare.firstPreview, 1.1});
    printRow({"later preview to page shown", &bare.laterPreview, nullptr, tool.laterPreview, bare.laterPreview, 1.1});
    printRow({"preview, 1 MiB custom code, to page shown", &bare.largePreview, nullptr, tool.largePreview,
              bare.largePreview, 1.5});
    printRow({"peak PSS of the process tree", &bare.peakMemory, &labelled.peakMemory, tool.peakMemory, labelled.peakMemory,
              1.1, 1024, "MiB"});
    printRow({"  of which anonymous (Pss_Anon)", &bare.peakAnonymousMemory, &labelled.peakAnonymousMemory,
              tool.peakAnonymousMemory, labelled.peakAnonymousMemory, 0, 1024, "MiB"});
    char popups[64];
    std::snprintf(popups, sizeof popups, "PSS after %d x %d opened windows closed", kPopupRounds, kPopupsPerRound);
    std::printf("\n| %-44s | %-26s | %-26s | %-6s | %-15s |\n", "main window's memory", "after the first preview",
                popups, "ratio", "target");
    const double ratio = median(tool.memoryAfterPopups) / median(tool.memoryBeforePopups);
    std::printf("| %-44s | %-26s | %-26s | %5.2fx | <= 1.10x %-6s |\n", "summed PSS of the process tree",
                summary(&tool.memoryBeforePopups, 1024, "MiB").c_str(), summary(&tool.memoryAfterPopups, 1024, "MiB").c_str(),
                ratio, ratio <= 1.1 ? "met" : "missed");
    std::fflush(stdout);
}

int run(Options options, BenchClock::time_point mainStarted) {
    if (options.child.isEmpty()) {
        options.certificateFolder = QDir::currentPath();
        makeCertificate(QDir::current());
    }
    pelmora::testing::StandInNetwork network;
    if (!startNetwork(network, QDir(options.certificateFolder))) throw std::runtime_error("cannot listen on 127.0.0.1");
    if (!options.child.isEmpty()) return runChild(options, mainStarted);
    const PreviewInputs inputs = writeFloorPages(true);
    const WindowSizes sizes = toolSizes();
    Figures bare;
    Figures labelled;
    Figures tool;
    timeWindowsInProcess(options, sizes, inputs, bare, tool);
    measureInFreshProcesses(options, sizes, bare, labelled, tool);
    printTable(options, bare, labelled, tool, inputs);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const BenchClock::time_point mainStarted = BenchClock::now();
    setHeadlessDefaults();
    ignoreCertificateErrors();
    QApplication app(argc, argv);
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "pelmora-window-bench: cannot make a temporary directory\n");
        return 1;
    }
    try {
        return run(parseOptions(app), mainStarted);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelmora-window-bench: %s\n", error.what());
        return 1;
    }
}
