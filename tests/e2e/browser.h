#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

class QWidget;

namespace pelmora::e2e {

// A page that opens every target="_blank" window as a page of its own, so the navigation
// into the new window goes out as it would in a browser tab.
class PopupOpeningPage : public QWebEnginePage {
    Q_OBJECT

public:
    using QWebEnginePage::QWebEnginePage;

    qsizetype popupCount() const { return popups_.size(); }
    void closePopups();

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QList<QWebEnginePage*> popups_;
};

inline constexpr int kBrowserTimeoutMs = 15000;

// Loads the address and waits until the page has finished loading; false when it failed.
bool loadAndWait(QWebEnginePage& page, const QUrl& url);

// Runs the script and waits for its result; an invalid QVariant when none came. It runs in a
// world of its own beside the page's: it sees the document, runs where the page runs no script,
// and no script of the page sees it.
QVariant evaluate(QWebEnginePage& page, const QString& script);

// Runs a script whose result is JSON.stringify(...) of an object.
QJsonObject evaluateObject(QWebEnginePage& page, const QString& script);

// What the user does: a left click at a point of the page, and typing text into whatever
// has the focus. Latin-1 text is typed key by key; other text (Chinese) arrives the way an
// input method commits it.
void clickAt(QWidget* viewport, QPointF point);
void typeText(QWidget* viewport, const QString& text);
void selectAll(QWidget* viewport);

}  // namespace pelmora::e2e
