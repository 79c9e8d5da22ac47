/*
 * Runs a set of pages in one browser engine and collects the figures each page measures about
 * itself. Pages and files sit in lists until measureIn. measureIn serves them from a fresh
 * ShopServer, with an index page that cycles them through a bounded set of iframes. It starts the
 * engine there and waits in a local event loop until every page has posted, the engine exits, or
 * the timeout fires. The posted bodies are then matched back to page names by path, and missing
 * pages plus whatever stopping the engine returned go into one failure string.
 */
#include "selfmeasuringpages.h"

#include <algorithm>

#include <QEventLoop>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "shopserver.h"

namespace pelmora::e2e {

namespace {

constexpr char kPageType[] = "text/html; charset=utf-8";
constexpr int kBrowserPollMs = 200;
constexpr int kFramesAtOnce = 12;

// Page paths are 1-based, so index 0 is served as /pages/1.html. measureIn matches posted figures
// back by this same path, because the script posts to '/figures' + location.pathname.
QByteArray pagePath(qsizetype index) { return "/pages/" + QByteArray::number(index + 1) + ".html"; }

// A body that is not a JSON object, whether unparseable or an array or scalar, becomes an
// {"error": ...} object, so every page's entry has the same shape.
QJsonObject figuresObject(const QByteArray& posted) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(posted, &error);
    if (!document.isObject())
        return QJsonObject{{"error", QStringLiteral("unreadable figures: %1").arg(error.errorString())}};
    return document.object();
}

// Joins at most the first five names with "; " and appends "; ..." when there are more. For
// example, seven names give five names and the ellipsis.
QString listed(const QStringList& names) {
    constexpr qsizetype kShown = 5;
    const QString shown = names.first(std::min(kShown, names.size())).join(QLatin1String("; "));
    return names.size() > kShown ? shown + QStringLiteral("; ...") : shown;
}

}  // namespace

// The posted figures are the measurement, or {error: message} when it throws or rejects. The
// postMessage to the parent, sent once the post completes, is what lets the index page drop this
// frame and load the next.
QString SelfMeasuringPages::reportingScript(const QString& measureFunction) {
    return QStringLiteral(R"(<script>
window.addEventListener('load', async () => {
    let figures;
    try { figures = await (%1)(); } catch (error) { figures = {error: String(error)}; }
    fetch('/figures' + location.pathname, {method: 'POST', body: JSON.stringify(figures)})
        .then(() => parent.postMessage('reported', '*'));
});
</script>)")
        .arg(measureFunction);
}

void SelfMeasuringPages::addPage(const QString& name, const QByteArray& html) { pages_.append(Page{name, html}); }

void SelfMeasuringPages::addFile(const QString& name, const QByteArray& contentType, const QByteArray& bytes) {
    files_.append(File{name, contentType, bytes});
}

// The index shows a few pages at a time, each in a frame of its own, and replaces a page's frame
// by the next page's once it has reported: an engine holds only so many documents at once.
QByteArray SelfMeasuringPages::indexPage() const {
    QByteArray paths;
    // Builds a JavaScript array literal of quoted paths, with a comma before each but the first.
    // Two pages give '/pages/1.html','/pages/2.html'.
    for (qsizetype i = 0; i < pages_.size(); ++i) paths += (i ? ",'" : "'") + pagePath(i) + "'";
    // Each message removes the sender's frame and shows one more page, so no more than
    // kFramesAtOnce frames exist. A message whose source matches no frame still advances to the
    // next page.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pages</title></head><body>\n"
           "<script>\n"
           "const paths = [" + paths + "];\n"
           "let next = 0;\n"
           "const show = () => {\n"
           "    if (next >= paths.length) return;\n"
           "    const frame = document.createElement('iframe');\n"
           "    frame.width = " + QByteArray::number(frame_.width()) + ";\n"
           "    frame.height = " + QByteArray::number(frame_.height()) + ";\n"
           "    frame.src = paths[next++];\n"
           "    document.body.appendChild(frame);\n"
           "};\n"
           "addEventListener('message', (event) => {\n"
           "    const frame = Array.from(document.querySelectorAll('iframe')).find(f => f.contentWindow === event.source);\n"
           "    if (frame) frame.remove();\n"
           "    show();\n"
           "});\n"
           "for (let i = 0; i < " + QByteArray::number(kFramesAtOnce) + "; ++i) show();\n"
           "</script>\n</body></html>\n";
}

EngineFigures SelfMeasuringPages::measureIn(BrowserEngine engine, int timeoutMs, const Scaling& scaling) const {
    EngineFigures result;
    ShopServer server;
    // Without a port nothing can be served, so the run fails before any engine starts.
    if (!server.start()) {
        result.failure = QStringLiteral("no free local port for the page server");
        return result;
    }
    // Files are served under /pages/ beside the pages, so the relative names the pages use resolve
    // to them.
    for (const File& file : files_) server.serve("/pages/" + file.name.toUtf8(), file.contentType, file.bytes);
    for (qsizetype i = 0; i < pages_.size(); ++i) server.serve(pagePath(i), kPageType, pages_[i].html);
    server.serve("/index.html", kPageType, indexPage());

    std::unique_ptr<RunningBrowser> browser =
        RunningBrowser::start(engine, QUrl(server.address() + "/index.html"), result.failure, scaling);
    // result.failure was handed to start, and is returned unchanged when no browser came back.
    if (!browser) return result;
    result.version = browser->version();

    // True once the server holds at least as many posted bodies as there are pages. A repeat post
    // replaces rather than adds, so it does not count twice.
    const auto allReported = [&] { return server.figures().size() >= pages_.size(); };
    QEventLoop loop;
    // Each post re-checks completion and ends the loop as soon as all pages have reported.
    QObject::connect(&server, &ShopServer::figuresReceived, &loop, [&] {
        if (allReported()) loop.quit();
    });
    QTimer poll;
    // The browser exiting on its own emits nothing here, so polling every kBrowserPollMs catches
    // it and ends the wait early.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!browser->running()) loop.quit();
    });
    poll.start(kBrowserPollMs);
    // The overall deadline: the loop ends after timeoutMs even if pages are still missing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Skips the loop when everything arrived before it started, since no later signal would quit
    // it.
    if (!allReported()) loop.exec();
    // Read before stop(), so it records whether the engine ended by itself rather than being
    // stopped.
    const bool endedEarly = !browser->running();
    const QString left = browser->stop();
    const QString messages = browser->lastMessages();

    // A page whose path has no posted body is named as missing. The others get their parsed
    // figures, error objects included.
    QStringList missing;
    for (qsizetype i = 0; i < pages_.size(); ++i) {
        const auto posted = server.figures().constFind(pagePath(i));
        if (posted == server.figures().cend())
            missing << pages_[i].name;
        else
            result.pages.insert(pages_[i].name, figuresObject(*posted));
    }
    QStringList failures;
    if (!missing.isEmpty())
        failures << QStringLiteral("%1 of %2 pages did not report%3: %4; the browser's last messages: %5")
                        .arg(missing.size())
                        .arg(pages_.size())
                        .arg(endedEarly ? QStringLiteral(" (the browser ended early)") : QString(), listed(missing),
                             messages);
    // A non-empty text from stop() is kept as a further failure after the missing-pages message.
    if (!left.isEmpty()) failures << left;
    // Empty only when no page was missing and stop() returned nothing.
    result.failure = failures.join(QLatin1String("; "));
    return result;
}

}  // namespace pelmora::e2e
