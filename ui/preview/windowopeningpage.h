#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <memory>

class QWebEngineView;

namespace pelmora {

class PreviewServer;

// Whether a page runs the scripts of the documents it shows. The shop page that the custom code
// goes into runs none of it, so neither does the preview; the publisher's pages and the web
// pages a preview's links open are ordinary pages and keep theirs.
enum class PageScripts { Run, Off };

// The browser page of the window and of every window its pages open. A link or form aimed at a
// new window (target="_blank", as the search box's form and hot words are) opens in a browser
// window of its own, as it would from the shop page. Whatever a page does, it stays within these
// bounds:
// - a preview's document is shown only in a page that runs no script (a page that runs scripts
//   is refused the preview's addresses, its frames too);
// - it shows no file: address, whoever asks for one (a page, a file dropped on the view): refused,
//   the navigation leaves the page as it was; nor hands any address other than a web page's to
//   another program (ssh:, mailto:, smb:, ...);
// - it opens no file chooser, so it uploads nothing; it is granted no permission (location,
//   camera, microphone, notifications, pointer lock, screen capture, local folders, protocol
//   handlers), which secure pages may ask for;
// - it takes no certificate the engine doubts, but for the preview server's own, for the address
//   of the preview it serves;
// - its dialogs (alert, confirm, prompt) block nothing and take no keys: each shows in a box of
//   its own that the program does not wait for and that does not take the focus, confirm and
//   prompt are answered "cancel", and a page and the windows it opened show only a few at a time;
// - it and the windows it opened keep only a few windows open at a time (WindowAllowance); a
//   window shows once a document of a web address has loaded in it (never while it holds its
//   first, empty document, which the engine cannot have changed once shown), at the size it asks
//   for within the screen.
class WindowOpeningPage final : public QWebEnginePage {
    Q_OBJECT

public:
    // A page with an allowance of windows of its own: the window's browser takes a new one when it
    // changes between previews and the publisher's pages. It and the windows it opens take the
    // previews of this server.
    WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, PageScripts scripts,
                      QObject* parent);

    PageScripts scripts() const { return scripts_; }
    const PreviewServer* previews() const;

    // How many windows a page and the windows it opened may keep open at once.
    static constexpr int kOpenWindowsAllowed = 5;
    // How many dialogs a page and the windows it opened show at once; later ones are dropped.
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
        int dialogs = 0;
    };
    WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, PageScripts scripts,
                      QObject* parent, std::shared_ptr<WindowAllowance> allowance);
    void refusePermissions();
    void takePreviewCertificates();
    void showDialog(const QString& message);
    void showWindowOnceItHasADocument(QWidget& window);

    QPointer<const PreviewServer> previews_;
    PageScripts scripts_;
    std::shared_ptr<WindowAllowance> allowance_;  // shared with the windows it opened
    QUrl refused_;  // the last address this page refused to show
};

// Whether a page may navigate to this address: web pages and the preview, not local files nor
// what other programs handle.
bool isAddressForPages(const QUrl& url);

// Whether the address is a window's first, empty document: about:blank, whatever its query or
// fragment.
bool isEmptyFirstDocument(const QUrl& url);

// Gives the view a page of its own profile and preview server that runs scripts or not, unless
// the page it shows already is one that does the same. A page that goes ends whatever it was
// doing; the windows it opened lose their opener.
void usePageThatRuns(QWebEngineView& view, PageScripts scripts);

// Closes the windows that pages of this view opened and that never showed: a window that has
// not loaded a document of its own by the next preview never will.
void closeHiddenWindows(QWidget& view);

// Closes every window that pages of this view opened, and their dialogs.
void closeOpenedWindows(QWidget& view);

}  // namespace pelmora
