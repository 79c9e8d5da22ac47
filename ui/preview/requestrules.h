#pragma once

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>

namespace pelmora {

class PreviewServer;

// The rules every request of the window's browser meets, whatever page or frame makes it and
// whatever it is for (a page, a frame, a script's fetch, an image):
// - a request for a file: address is refused: nothing the browser shows comes from the user's
//   files (the preview comes from the preview server);
// - a document asked for at a preview's address that already shows one (a window or frame a
//   preview opens on itself) is shown under a new address of the same preview: each document
//   of the previews is an origin of its own, so none reads another or another's storage.
class RequestRules final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    RequestRules(PreviewServer* previews, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QPointer<PreviewServer> previews_;
};

}  // namespace pelmora
