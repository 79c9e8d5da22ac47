#include "ui/windowopeningpage.h"

#include <QMessageBox>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>

#include "ui/previewserver.h"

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

bool hasAddress(const QUrl& url) { return !url.isEmpty() && url != QUrl(QStringLiteral("about:blank")); }

}  // namespace

bool isAddressForPages(const QUrl& url) {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                     QStringLiteral("blob"), QStringLiteral("data")};
    return schemes.contains(url.scheme(), Qt::CaseInsensitive);
}

WindowOpeningPage::WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, QObject* parent)
    : WindowOpeningPage(profile, previews, parent, std::make_shared<WindowAllowance>()) {}

WindowOpeningPage::WindowOpeningPage(QWebEngineProfile* profile, const PreviewServer* previews, QObject* parent,
                                     std::shared_ptr<WindowAllowance> allowance)
    : QWebEnginePage(profile, parent), previews_(previews), allowance_(std::move(allowance)) {
    refusePermissions();
    takePreviewCertificates();
}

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
// The engine crashes when a shown window's first, empty document changes (a script writing into
// window.open()'s blank window), so a window shows once a document of an address has loaded
// in it; one that only ever gets written into stays hidden.
QWebEnginePage* WindowOpeningPage::createWindow(WebWindowType) {
    QWebEngineView* opener = viewOf(*this);
    if (opener == nullptr || allowance_->open >= kOpenWindowsAllowed) return nullptr;
    auto* view = new QWebEngineView(opener);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new WindowOpeningPage(profile(), previews_, view, allowance_);
    view->setPage(page);
    ++allowance_->open;
    connect(view, &QObject::destroyed, [allowance = allowance_] { --allowance->open; });
    connect(page, &QWebEnginePage::titleChanged, view, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    connect(view, &QObject::destroyed, &giveFreedMemoryBack);
    connect(page, &QWebEnginePage::loadFinished, view, [view, page] {
        if (hasAddress(page->url()) && !view->isVisible()) view->show();
    });
    view->resize(kOpenedWindowSize);
    return page;
}

bool WindowOpeningPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (url.isLocalFile() || !isAddressForPages(url)) return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QStringList WindowOpeningPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

// Each box is left to the user and goes with the page's view; the page goes on at once.
void WindowOpeningPage::showDialog(const QString& message) {
    if (dialogs_ >= kDialogsShown) return;
    ++dialogs_;
    auto* box = new QMessageBox(QMessageBox::NoIcon, kDialogCaption, message, QMessageBox::Ok, viewOf(*this));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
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

void startFreshPage(QWebEngineView& view) {
    QWebEnginePage* old = view.page();
    const auto* previous = qobject_cast<WindowOpeningPage*>(old);
    view.setPage(new WindowOpeningPage(old->profile(), previous ? previous->previews_.data() : nullptr, &view));
    old->deleteLater();
}

// A closed window goes later (deleted on close), so none of the list is gone while it is closed.
void closeOpenedWindows(QWidget& view) {
    for (QWidget* window : view.findChildren<QWidget*>()) {
        if (window->isWindow()) window->close();
    }
}

}  // namespace pelmora
