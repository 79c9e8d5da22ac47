#include "browser.h"

#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWidget>

namespace pelmora::e2e {

namespace {

// Carries a script's result out of the engine's callback as a signal that a test can wait on.
class ScriptResult : public QObject {
    Q_OBJECT

public:
    QVariant value;

signals:
    void arrived();
};

void commitText(QWidget* viewport, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace

void PopupOpeningPage::closePopups() {
    qDeleteAll(popups_);
    popups_.clear();
}

QWebEnginePage* PopupOpeningPage::createWindow(WebWindowType) {
    auto* popup = new QWebEnginePage(profile(), this);
    // A window opened from a local page takes the opener's permission to reach web
    // addresses; without it the engine refuses the form's POST into the new window.
    const auto remote = QWebEngineSettings::LocalContentCanAccessRemoteUrls;
    popup->settings()->setAttribute(remote, settings()->testAttribute(remote));
    popups_.append(popup);
    return popup;
}

bool loadAndWait(QWebEnginePage& page, const QUrl& url) {
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.load(url);
    return finished.wait(kBrowserTimeoutMs) && finished.first().first().toBool();
}

QVariant evaluate(QWebEnginePage& page, const QString& script) {
    ScriptResult result;
    QSignalSpy arrived(&result, &ScriptResult::arrived);
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [receiver = QPointer<ScriptResult>(&result)](const QVariant& value) {
        if (!receiver) return;
        receiver->value = value;
        emit receiver->arrived();
    });
    if (!arrived.wait(kBrowserTimeoutMs)) return {};
    return result.value;
}

QJsonObject evaluateObject(QWebEnginePage& page, const QString& script) {
    return QJsonDocument::fromJson(evaluate(page, script).toString().toUtf8()).object();
}

void clickAt(QWidget* viewport, QPointF point) {
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

void typeText(QWidget* viewport, const QString& text) {
    QString pending;
    for (const QChar c : text) {
        if (c.unicode() < 0x100) {
            if (!pending.isEmpty()) commitText(viewport, std::exchange(pending, {}));
            QTest::keyClick(viewport, c.toLatin1());
        } else {
            pending += c;
        }
    }
    if (!pending.isEmpty()) commitText(viewport, pending);
}

void selectAll(QWidget* viewport) { QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier); }

}  // namespace pelmora::e2e

#include "browser.moc"
