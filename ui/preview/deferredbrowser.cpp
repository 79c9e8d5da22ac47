#include "ui/preview/deferredbrowser.h"

#include <QQuickWidget>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <utility>

namespace pelmora {

// The browser draws through OpenGL (a Qt Quick view inside it). A window that first drew without
// such a child is made anew, as another native window, when one comes: it would vanish and come
// back, and a click in the old one would be lost. A hidden Qt Quick view has the window drawn
// the browser's way from its first paint.
DeferredBrowser::DeferredBrowser(QWidget* parent)
    : QWidget(parent), composedLikeTheBrowser_(new QQuickWidget(this)) {
    composedLikeTheBrowser_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The browser joins the end of the window's tab chain, after every control that was there
// before it, as the browser area comes after the settings panel.
void DeferredBrowser::setBrowser(std::unique_ptr<QWebEngineView> browser) {
    browser_ = browser.release();
    layout()->addWidget(browser_);
    delete std::exchange(composedLikeTheBrowser_, nullptr);
    emit browserSet(browser_);
    if (!waitingAddress_.isEmpty()) browser_->load(std::exchange(waitingAddress_, QUrl()));
}

void DeferredBrowser::load(const QUrl& address) {
    if (browser_ == nullptr) {
        waitingAddress_ = address;
        return;
    }
    browser_->load(address);
}

}  // namespace pelmora
