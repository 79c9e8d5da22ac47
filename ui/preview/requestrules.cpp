/*
 * Every request passes through this interceptor: a file address is blocked outright, and a
 * top-level or frame document asked for at a preview address is redirected wherever the preview
 * server places it. All other requests pass unchanged.
 */
#include "ui/preview/requestrules.h"

#include "ui/preview/previewserver.h"

namespace pelmora {

RequestRules::RequestRules(PreviewServer* previews, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), previews_(previews) {}

void RequestRules::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (url.isLocalFile()) {
        info.block(true);
        return;
    }
    const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
    // When no preview server remains, only the file rule applies; scripts, images and other
    // resources never reach the server.
    if (!previews_ || (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                       type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame))
        return;
    const QUrl shownAt = previews_->addressForDocument(url);
    if (!shownAt.isEmpty() && shownAt != url) info.redirect(shownAt);
}

}  // namespace pelmora
