#include "runningbrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cmath>

#include "browserprocess.h"

namespace pelmora::e2e {

namespace {

// Every engine shows its pages in a window of this size.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 1024;
constexpr int kDisplayTimeoutMs = 15000;

// The window's size in device-independent pixels; in device pixels, scaled.
QString windowSize(QChar separator, double scale = 1) {
    return QString::number(qRound(kWindowWidth * scale)) + separator + QString::number(qRound(kWindowHeight * scale));
}

QString number(double value) { return QString::number(value, 'g', 10); }

// The whole file, or the failure.
bool writeFile(const QString& path, const QByteArray& bytes, QString& failure) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        failure = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// A Debian program by name on PATH, or by full path; empty with the failure when it is missing.
QString program(const QString& name, const char* package, QString& failure) {
    const QString found = QFileInfo(name).isAbsolute() ? (QFileInfo(name).isExecutable() ? name : QString())
                                                       : QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        failure = QStringLiteral("%1 is missing: Debian's package %2 provides it (scripts/install-deps.sh test)")
                      .arg(name, QLatin1String(package));
    return found;
}

QString webEngineVersion() {
    return QStringLiteral("Qt WebEngine %1 (Chromium %2)")
        .arg(QLatin1String(qWebEngineVersion()), QLatin1String(qWebEngineChromiumVersion()));
}

class WebEngineBrowser : public RunningBrowser {
public:
    explicit WebEngineBrowser(const QUrl& address) {
        // A profile without a storage name keeps nothing on disk.
        auto* page = new QWebEnginePage(profile_.get(), view_.get());
        view_->setPage(page);
        view_->resize(kWindowWidth, kWindowHeight);
        view_->show();
        page->load(address);
    }

    QString version() const override { return webEngineVersion(); }
    bool running() const override { return true; }
    QString lastMessages() override { return {}; }
    QString stop() override {
        view_.reset();
        return {};
    }

private:
    std::unique_ptr<QWebEngineProfile> profile_ = std::make_unique<QWebEngineProfile>();
    std::unique_ptr<QWebEngineView> view_ = std::make_unique<QWebEngineView>();  // its page before the profile
};

// A browser program with its own BrowserProcess, and the X server it needs, if any.
class ProgramBrowser : public RunningBrowser {
public:
    ProgramBrowser(QString version, std::unique_ptr<BrowserProcess> display)
        : version_(std::move(version)), display_(std::move(display)) {}

    BrowserProcess& process() { return browser_; }

    QString version() const override { return version_; }
    bool running() const override { return browser_.running(); }
    QString lastMessages() override { return browser_.lastErrorLines(); }
    QString stop() override {
        QString left = browser_.stop();
        if (display_) {
            const QString displayLeft = display_->stop();
            if (left.isEmpty()) left = displayLeft;
        }
        return left;
    }

private:
    QString version_;
    std::unique_ptr<BrowserProcess> display_;  // declared before the browser, so it stops after it
    BrowserProcess browser_;
};

std::unique_ptr<RunningBrowser> started(std::unique_ptr<ProgramBrowser> browser, const QString& program,
                                        const QStringList& arguments, const QStringList& environment,
                                        QString& failure) {
    failure = browser->process().start(program, arguments, environment);
    if (!failure.isEmpty()) return nullptr;
    return browser;
}

// Qt WebEngine at a device scale, which Qt reads from QT_SCALE_FACTOR only when a program
// starts: the small viewer program, with the page zoom its view is given.
std::unique_ptr<RunningBrowser> startWebEngineView(const QUrl& address, const Scaling& scaling, QString& failure) {
    const QString viewer = QStringLiteral(PELMORA_WEBENGINE_VIEW);
    if (!QFileInfo(viewer).isExecutable()) {
        failure = QStringLiteral("%1 is missing: the tests' build makes it").arg(viewer);
        return nullptr;
    }
    auto browser = std::make_unique<ProgramBrowser>(webEngineVersion(), nullptr);
    return started(std::move(browser), viewer,
                   {address.toString(), QString::number(kWindowWidth), QString::number(kWindowHeight),
                    number(scaling.pageZoom)},
                   {"QT_SCALE_FACTOR=" + number(scaling.deviceScale)}, failure);
}

std::unique_ptr<RunningBrowser> startChromium(const QUrl& address, const Scaling& scaling, QString& failure) {
    const QString chromium = program(QStringLiteral("chromium"), "chromium", failure);
    if (chromium.isEmpty()) return nullptr;
    auto browser = std::make_unique<ProgramBrowser>(programOutput(chromium, {"--version"}), nullptr);
    const QDir profile(QDir(browser->process().home()).filePath("profile"));
    // The page zoom is the profile's default zoom level, a power of 1.2 as Chromium counts it.
    const QJsonObject zoom{{"default_zoom_level", QJsonObject{{"x", std::log(scaling.pageZoom) / std::log(1.2)}}}};
    if (!profile.mkpath("Default") ||
        !writeFile(profile.filePath("Default/Preferences"), QJsonDocument(QJsonObject{{"partition", zoom}}).toJson(),
                   failure))
        return nullptr;
    // Without the network switches the browser keeps calling home, which this machine refuses.
    const QStringList arguments{"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                                "--disable-component-update", "--disable-sync", "--no-first-run",
                                "--disable-dev-shm-usage", "--window-size=" + windowSize(','),
                                "--force-device-scale-factor=" + number(scaling.deviceScale),
                                "--user-data-dir=" + profile.path(), address.toString()};
    return started(std::move(browser), chromium, arguments, {}, failure);
}

// Preferences that keep a fresh profile from showing first-run pages, sending telemetry or
// looking for updates.
constexpr char kFirefoxPreferences[] = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("app.update.enabled", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
)";

// Firefox's remote protocol on a local port: every message is its length in bytes, a colon and
// JSON; the browser greets first, then answers each command [0, id, name, parameters] with
// [1, id, error, result].
class Marionette {
public:
    // Connects and starts a session that opens addresses without waiting for them to load; an
    // empty text, or why not.
    QString open(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(kDisplayTimeoutMs)) return QStringLiteral("no Marionette on port %1").arg(port);
        QJsonArray greeting;
        QString failure = read(greeting);
        if (failure.isEmpty()) failure = command("WebDriver:NewSession", {{"pageLoadStrategy", "none"}});
        return failure;
    }

    // An empty text, or the command's error.
    QString command(const QString& name, const QJsonObject& parameters) {
        const int id = ++lastId_;
        const QByteArray message = QJsonDocument(QJsonArray{0, id, name, parameters}).toJson(QJsonDocument::Compact);
        socket_.write(QByteArray::number(message.size()) + ':' + message);
        QJsonArray answer;
        const QString failure = read(answer);
        if (!failure.isEmpty()) return failure;
        if (answer.at(1).toInt() != id) return QStringLiteral("Marionette answered another command than %1").arg(name);
        if (!answer.at(2).isNull())
            return QStringLiteral("%1: %2").arg(name, answer.at(2).toObject().value("message").toString());
        return {};
    }

private:
    QString read(QJsonArray& message) {
        const QDeadlineTimer deadline(kDisplayTimeoutMs);
        for (;;) {
            const qsizetype colon = received_.indexOf(':');
            const qsizetype length = colon < 0 ? -1 : received_.left(colon).toLongLong();
            if (colon >= 0 && received_.size() - colon - 1 >= length) {
                const QJsonDocument document = QJsonDocument::fromJson(received_.mid(colon + 1, length));
                received_.remove(0, colon + 1 + length);
                // The greeting is an object, every answer an array.
                message = document.isObject() ? QJsonArray{document.object()} : document.array();
                return {};
            }
            if (deadline.hasExpired() || !socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return QStringLiteral("Marionette said nothing more");
            received_ += socket_.readAll();
        }
    }

    QTcpSocket socket_;
    QByteArray received_;
    int lastId_ = 0;
};

// Firefox's page zoom is its default zoom, which it keeps in a database of its profile, not in a
// preference: Firefox starts without the address, Marionette sets the default zoom, then opens
// the address.
constexpr char kSetDefaultZoom[] = R"(const [zoom, resolve] = arguments;
Cc['@mozilla.org/content-pref/service;1'].getService(Ci.nsIContentPrefService2).setGlobal(
    'browser.content.full-zoom', zoom, null,
    {handleCompletion: () => resolve(), handleError: (error) => resolve(String(error))});)";

QString zoomFirefox(ProgramBrowser& browser, const QDir& profile, double zoom, const QUrl& address) {
    // Marionette writes the port it listens on into the profile.
    QFile port(profile.filePath("MarionetteActivePort"));
    const QDeadlineTimer deadline(kDisplayTimeoutMs);
    while (!port.open(QIODevice::ReadOnly) || port.size() == 0) {
        if (!browser.running() || deadline.hasExpired()) return QStringLiteral("Marionette did not start");
        QThread::msleep(50);
    }
    Marionette marionette;
    QString failure = marionette.open(port.readAll().toUShort());
    if (failure.isEmpty()) failure = marionette.command("Marionette:SetContext", {{"value", "chrome"}});
    if (failure.isEmpty())
        failure = marionette.command("WebDriver:ExecuteAsyncScript",
                                     {{"script", kSetDefaultZoom}, {"args", QJsonArray{zoom}}});
    if (failure.isEmpty()) failure = marionette.command("Marionette:SetContext", {{"value", "content"}});
    if (failure.isEmpty()) failure = marionette.command("WebDriver:Navigate", {{"url", address.toString()}});
    return failure;
}

std::unique_ptr<RunningBrowser> startFirefox(const QUrl& address, const Scaling& scaling, QString& failure) {
    const QString firefox = program(QStringLiteral("firefox-esr"), "firefox-esr", failure);
    if (firefox.isEmpty()) return nullptr;
    auto browser = std::make_unique<ProgramBrowser>(programOutput(firefox, {"--version"}), nullptr);
    const QDir profile(QDir(browser->process().home()).filePath("profile"));
    profile.mkpath(".");
    const bool zoomed = scaling.pageZoom != 1;
    QByteArray preferences = kFirefoxPreferences;
    preferences += "user_pref(\"layout.css.devPixelsPerPx\", \"" + number(scaling.deviceScale).toLatin1() + "\");\n";
    if (zoomed) preferences += "user_pref(\"marionette.port\", 0);\n";  // any free port
    if (!writeFile(profile.filePath("user.js"), preferences, failure)) return nullptr;
    QStringList arguments{"--headless", "--no-remote", "--new-instance", "--profile", profile.path(),
                          "--window-size", windowSize(',')};
    arguments << (zoomed ? QStringList{"--marionette", "--remote-allow-system-access"} : QStringList{address.toString()});
    failure = browser->process().start(firefox, arguments);
    if (failure.isEmpty() && zoomed) failure = zoomFirefox(*browser, profile, scaling.pageZoom, address);
    if (!failure.isEmpty()) {
        browser->stop();
        return nullptr;
    }
    return browser;
}

// WebKitGTK's MiniBrowser has no headless mode: it gets an X server that the run starts and
// stops, found through -displayfd, which prints the display's number once it accepts clients.
std::unique_ptr<RunningBrowser> startWebKitGtk(const QUrl& address, const Scaling& scaling, QString& failure) {
    const QString xvfb = program(QStringLiteral("Xvfb"), "xvfb", failure);
    if (xvfb.isEmpty()) return nullptr;
    const QString miniBrowser = program(QStringLiteral(PELMORA_MINIBROWSER), "libwebkit2gtk-4.1-0", failure);
    if (miniBrowser.isEmpty()) return nullptr;
    auto display = std::make_unique<BrowserProcess>();
    failure = display->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                    windowSize(QLatin1Char('x'), scaling.deviceScale) + "x24"});
    if (!failure.isEmpty()) return nullptr;
    const QString displayNumber = display->readLine(kDisplayTimeoutMs);
    if (displayNumber.isEmpty()) {
        failure = QStringLiteral("Xvfb announced no display");
        return nullptr;
    }
    // GTK scales its windows, and WebKit its pages, by GDK_SCALE.
    const QStringList environment{"DISPLAY=:" + displayNumber, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                                  "GDK_SCALE=" + number(scaling.deviceScale)};
    auto browser = std::make_unique<ProgramBrowser>(programOutput(miniBrowser, {"--version"}, environment),
                                                    std::move(display));
    return started(std::move(browser), miniBrowser, {address.toString()}, environment, failure);
}

}  // namespace

const char* browserEngineName(BrowserEngine engine) {
    switch (engine) {
        case BrowserEngine::QtWebEngine: return "qtwebengine";
        case BrowserEngine::Chromium: return "chromium";
        case BrowserEngine::Firefox: return "firefox-esr";
        case BrowserEngine::WebKitGtk: return "webkitgtk";
    }
    return "?";
}

QString Scaling::name() const {
    QStringList parts;
    if (deviceScale != 1) parts << QStringLiteral("device scale %1").arg(number(deviceScale));
    if (pageZoom != 1) parts << QStringLiteral("page zoom %1 %").arg(number(pageZoom * 100));
    return parts.isEmpty() ? QStringLiteral("device scale 1") : parts.join(QLatin1String(", "));
}

QString scalingUnavailable(BrowserEngine engine, const Scaling& scaling) {
    if (engine != BrowserEngine::WebKitGtk) return {};
    if (scaling.deviceScale != std::round(scaling.deviceScale))
        return QStringLiteral("GTK 3 scales X11 windows by whole factors only (GDK_SCALE)");
    if (scaling.pageZoom != 1)
        return QStringLiteral("MiniBrowser zooms only from its keyboard shortcuts and menu, by steps of 1.2, "
                              "with no option or setting for a zoom level");
    return {};
}

std::unique_ptr<RunningBrowser> RunningBrowser::start(BrowserEngine engine, const QUrl& address, QString& failure,
                                                      const Scaling& scaling) {
    failure = scalingUnavailable(engine, scaling);
    if (!failure.isEmpty()) return nullptr;
    switch (engine) {
        case BrowserEngine::QtWebEngine:
            if (scaling != Scaling{}) return startWebEngineView(address, scaling, failure);
            return std::make_unique<WebEngineBrowser>(address);
        case BrowserEngine::Chromium: return startChromium(address, scaling, failure);
        case BrowserEngine::Firefox: return startFirefox(address, scaling, failure);
        case BrowserEngine::WebKitGtk: return startWebKitGtk(address, scaling, failure);
    }
    failure = QStringLiteral("unknown engine");
    return nullptr;
}

}  // namespace pelmora::e2e
