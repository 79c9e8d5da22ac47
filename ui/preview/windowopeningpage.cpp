#include "ui/preview/windowopeningpage.h"

#include <QMessageBox>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QScreen>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include "ui/preview/previewserver.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pelmora {

namespace {

constexpr QSize kOpenedWindowSize(1024, 700);
const QString kDialogCaption = QStringLiteral("网页消息");

// A window's browser frees some 38 MiB when the window goes, which glibc keeps in the process's
// heap for later use rather than give back: after a few rounds of searches the program held
// twice its memory. Trimming gives the free pages back to the system.
void giveFreedMemoryBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QWebEngineView* viewOf(QWebEnginePage& page) { return qobject_cast<QWebEngineView*>(QWebEngineView::forPage(&page)); }

}  // namespace

bool isAddressForPages(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                     QStringLiteral("blob"), QStringLiteral("data")};
    return schemes.contains(url.scheme(), Qt::CaseInsensitive);
}

bool isEmptyFirstDocument(const QUrl& url) {
    return url.isEmpty() || (url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0 &&
                             url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0);
}

WindowOpeningPage::WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, PageScripts scripts,
                                     QObject* parent)
    : WindowOpeningPage(profile, previews, scripts, parent, std::make_shared<WindowAllowance>()) {}

WindowOpeningPage::WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, PageScripts scripts,
                                     QObject* parent, std::shared_ptr<WindowAllowance> allowance)
    : QWebEnginePage(profile, parent), previews_(previews), scripts_(scripts), allowance_(std::move(allowance)) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts == PageScripts::Run);
    refusePermissions();
    takePreviewCertificates();
}

const PreviewServer* WindowOpeningPage::previews() const { return previews_.data(); }

// Left unanswered, a request would keep the page's promise waiting; refused, the page goes on.
void WindowOpeningPage::refusePermissions() {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

// An error not accepted here is refused, as the engine does without an answer.
void WindowOpeningPage::takePreviewCertificates() {
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        if (previews_ && previews_->vouchesFor(error.url(), error.certificateChain().value(0)))
            error.acceptCertificate();
    });
}

// The new window is a child of the opener's view, so it goes before the view's profile does.
// What it shows is an ordinary web page, which runs its scripts.
QWebEnginePage* WindowOpeningPage::createWindow(WebWindowType) {
    QWebEngineView* opener = viewOf(*this);
    if (opener == nullptr || allowance_->open >= kOpenWindowsAllowed) return nullptr;
    auto* view = new QWebEngineView(opener);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new WindowOpeningPage(profile(), previews_, PageScripts::Run, view, allowance_);
    view->setPage(page);
    ++allowance_->open;
    connect(view, &QObject::destroyed, [allowance = allowance_] { --allowance->open; });
    connect(page, &QWebEnginePage::titleChanged, view, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    connect(view, &QObject::destroyed, &giveFreedMemoryBack);
    page->showWindowOnceItHasADocument(*view);
    view->resize(kOpenedWindowSize);
    return page;
}

// The engine crashes when a shown window's first, empty document changes (a script writing into
// window.open()'s blank window), so a window shows only once a document of a web address has
// loaded in it, or the engine's error page for one: neither is the empty document, and no other
// page may write into them. An address this page refused loads nothing, whatever the engine says.
void WindowOpeningPage::showWindowOnceItHasADocument(QWidget& window) {
    connect(this, &QWebEnginePage::loadFinished, &window, [this, &window](bool loaded) {
        const QUrl shown = url();
        const bool webAddress = shown.scheme() == QLatin1String("http") || shown.scheme() == QLatin1String("https");
        if (window.isVisible() || isEmptyFirstDocument(shown) || (!loaded && (!webAddress || shown == refused_)))
            return;
        window.show();
    });
    // As a browser does, the size a page asks for, inside the screen it is on.
    connect(this, &QWebEnginePage::geometryChangeRequested, &window, [&window](const QRect& asked) {
        const QRect screen = window.screen()->availableGeometry();
        QRect placed(asked.topLeft(), asked.size().boundedTo(screen.size()).expandedTo(QSize(100, 100)));
        placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() + 1 - placed.height()));
        window.setGeometry(placed);
    });
}

bool WindowOpeningPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const bool previewInScriptedPage =
        scripts_ == PageScripts::Run && previews_ && previews_->isPreviewAddress(url);
    if (url.isLocalFile() || !isAddressForPages(url) || previewInScriptedPage) {
        if (isMainFrame) refused_ = url;
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QStringList WindowOpeningPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

// Each box is left to the user and goes with the page's view; the page goes on at once, and the
// user's typing goes on where it was.
void WindowOpeningPage::showDialog(const QString& message) {
    if (allowance_->dialogs >= kDialogsShown) return;
    ++allowance_->dialogs;
    auto* box = new QMessageBox(QMessageBox::NoIcon, kDialogCaption, message, QMessageBox::Ok, viewOf(*this));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(box, &QObject::destroyed, [allowance = allowance_] { --allowance->dialogs; });
    box->show();
}

void WindowOpeningPage::javaScriptAlert(const QUrl&, const QString& message) { showDialog(message); }

bool WindowOpeningPage::javaScriptConfirm(const QUrl&, const QString& message) {
    showDialog(message);
    return false;
}

bool WindowOpeningPage::javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString*) {
    showDialog(message);
    return false;
}

void usePageThatRuns(QWebEngineView& view, PageScripts scripts) {
    QWebEnginePage* old = view.page();
    const auto* previous = qobject_cast<WindowOpeningPage*>(old);
    if (previous && previous->scripts() == scripts) return;
    view.setPage(new WindowOpeningPage(old->profile(), previous ? previous->previews() : nullptr, scripts, &view));
    old->deleteLater();
}

void closeHiddenWindows(QWidget& view) {
    for (QWebEngineView* window : view.findChildren<QWebEngineView*>())
        if (window->isWindow() && !window->isVisible()) window->close();
}

// A closed window goes later (deleted on close), so none of the list is gone while it is closed.
void closeOpenedWindows(QWidget& view) {
    for (QWidget* window : view.findChildren<QWidget*>()) {
        if (window->isWindow()) window->close();
    }
}

}  // namespace pelmora
