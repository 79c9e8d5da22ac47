#include "ui/previewscheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace pelmora {

// Not a local scheme: the preview is a page like any web page, which the engine keeps from
// file: addresses and lets load remote images (the banner's, the backdrop) as they are. Each
// document shown under it is an origin of its own, as a data: page is: no two previews, nor a
// preview and a window it opened on itself, can read each other, and none keeps storage for the
// next.
void registerPreviewScheme() {
    if (!QWebEngineUrlScheme::schemeByName(kPreviewScheme).name().isEmpty()) return;
    QWebEngineUrlScheme scheme(kPreviewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl previewUrl(const QString& filePath) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kPreviewScheme));
    url.setPath(QFileInfo(filePath).fileName());
    return url;
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    QFile file(servedPath_);
    if (servedPath_.isEmpty() || job->requestUrl() != previewUrl(servedPath_) || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* reply = new QBuffer(job);
    reply->setData(file.readAll());
    job->reply("text/html;charset=utf-8", reply);
}

}  // namespace pelmora
