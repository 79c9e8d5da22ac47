#pragma once

#include <QPointer>
#include <QWebEnginePage>
#include <memory>

class QWebEngineView;

namespace pelmora {

class PreviewServer;

// The browser page of the window and of every window its pages open. A link or form aimed at a
// new window (target="_blank", as the search box's form and hot words are) opens in a browser
// window of its own, as it would from the shop page. Whatever a page's script does (banner code
// is copied from anywhere), the page stays within these bounds:
// - it shows no file: address, whoever asks for one (a page, a file dropped on the view): refused,
//   the navigation leaves the page as it was; nor hands any address other than a web page's to
//   another program (ssh:, mailto:, smb:, ...);
// - it opens no file chooser, so it uploads nothing; it is granted no permission (location,
//   camera, microphone, notifications, pointer lock, screen capture, local folders, protocol
//   handlers), which secure pages such as the preview may ask for;
// - it takes no certificate the engine doubts, but for the preview server's own, for the address
//   of the preview it serves;
// - its dialogs (alert, confirm, prompt) block nothing: each shows in a box of its own that the
//   program does not wait for, confirm and prompt are answered "cancel", and after a few the
//   page's further dialogs are dropped;
// - it and the windows it opened keep only a few windows open at a time (WindowAllowance), and a
//   window opened without an address shows only once it has one.
class WindowOpeningPage final : public QWebEnginePage {
    Q_OBJECT

public:
    // A page with an allowance of windows of its own: the window's browser takes a new one for
    // every address it shows. It and the windows it opens take the previews of this server.
    WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, QObject* parent);

    // How many windows a page and the windows it opened may keep open at once.
    static constexpr int kOpenWindowsAllowed = 5;
    // How many of a page's dialogs are shown; later ones are dropped.
    static constexpr int kDialogsShown = 3;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    struct WindowAllowance {
        int open = 0;
    };
    WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, QObject* parent,
                      std::shared_ptr<WindowAllowance> allowance);
    void refusePermissions();
    void takePreviewCertificates();
    void showDialog(const QString& message);

    friend void startFreshPage(QWebEngineView& view);

    QPointer<const PreviewServer> previews_;
    std::shared_ptr<WindowAllowance> allowance_;  // shared with the windows it opened
    int dialogs_ = 0;
};

// Whether a page may navigate to this address: web pages and the preview, not local files nor
// what other programs handle.
bool isAddressForPages(const QUrl& url);

// Ends the page the view shows, whatever its scripts are doing (a busy or hung page included),
// and gives the view a new page of the same profile and preview server: the windows the old page opened lose their
// opener, and whatever it ran stops.
void startFreshPage(QWebEngineView& view);

// Closes every window that pages of this view opened, and their dialogs.
void closeOpenedWindows(QWidget& view);

}  // namespace pelmora
