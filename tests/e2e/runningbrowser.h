#pragma once

#include <QString>
#include <QUrl>

#include <compare>
#include <memory>

namespace pelmora::e2e {

// The browser engines the generated code is measured in: Qt WebEngine in this process, and
// Debian's Chromium, Firefox ESR and WebKitGTK (its MiniBrowser, under an Xvfb of its own).
enum class BrowserEngine { QtWebEngine, Chromium, Firefox, WebKitGtk };
inline constexpr BrowserEngine kBrowserEngines[] = {BrowserEngine::QtWebEngine, BrowserEngine::Chromium,
                                                    BrowserEngine::Firefox, BrowserEngine::WebKitGtk};

const char* browserEngineName(BrowserEngine engine);

// How an engine shows its pages: at a device scale (device pixels to a CSS pixel, as a screen of
// that density gives) and at a page zoom (the user's zoom of every page, 1 for 100 %).
struct Scaling {
    double deviceScale = 1;
    double pageZoom = 1;

    auto operator<=>(const Scaling&) const = default;
    // The page's window.devicePixelRatio: both multiply it.
    double devicePixelRatio() const { return deviceScale * pageZoom; }
    // "device scale 1.5", "page zoom 80 %", both comma-separated, "device scale 1" for neither.
    QString name() const;
};

// Why the engine cannot show pages at this scaling, or an empty text when it can.
QString scalingUnavailable(BrowserEngine engine, const Scaling& scaling);

// One engine showing one address from start() until stop(), with a throw-away profile.
class RunningBrowser {
public:
    virtual ~RunningBrowser() = default;

    // The engine showing the address at the scaling, or nullptr with the reason in failure: a
    // missing program names the Debian package that has it; a scaling the engine cannot show,
    // scalingUnavailable().
    static std::unique_ptr<RunningBrowser> start(BrowserEngine engine, const QUrl& address, QString& failure,
                                                 const Scaling& scaling = {});

    // The engine's own name and version, e.g. "Chromium 156.0.8078.149".
    virtual QString version() const = 0;

    // False once the engine's program has ended on its own.
    virtual bool running() const = 0;

    // The last messages the engine's program wrote, to explain a failed run.
    virtual QString lastMessages() = 0;

    // Ends the engine and every process it started, removes its profile; an empty text, or
    // what was left running.
    virtual QString stop() = 0;
};

}  // namespace pelmora::e2e
