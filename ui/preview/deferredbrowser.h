#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

class QQuickWidget;
class QWebEngineView;

namespace pelmora {

// The window's browser area, which gets its browser only once the browser engine has started.
// Until then it is empty, in the window's background colour, and an address asked for waits
// here: the browser loads the last one as soon as it comes, as a later navigation would have
// replaced an earlier one.
class DeferredBrowser final : public QWidget {
    Q_OBJECT

public:
    explicit DeferredBrowser(QWidget* parent = nullptr);

    // Fills the area with the browser, which then loads the address that waits, if any.
    void setBrowser(std::unique_ptr<QWebEngineView> browser);
    // Null until setBrowser.
    QWebEngineView* browser() const { return browser_; }

    // Loads the address in the browser, or as soon as there is one.
    void load(const QUrl& address);

    // The area asks for no more than its minimum: it takes what the window's other parts leave.
    QSize sizeHint() const override { return minimumSize(); }

signals:
    // The browser is in place; it loads the waiting address right after.
    void browserSet(QWebEngineView* browser);

private:
    QQuickWidget* composedLikeTheBrowser_;  // until the browser comes
    QWebEngineView* browser_ = nullptr;     // a child of this area
    QUrl waitingAddress_;
};

}  // namespace pelmora
