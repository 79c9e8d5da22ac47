#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <vector>

class QSslSocket;

namespace pelmora {

// Serves the preview page to the window's browser over https from this machine, so that the
// browser shows the preview as the shop serves its pages: a secure page, under whose rules an
// http image is upgraded and an http form warns, as on the shop page.
// Each preview gets an address of its own, https://LABEL.localhost:PORT/files.html (the browser
// takes every name under localhost for this machine), whose label is 128 random bits: no other
// program or user of this machine can guess it, and each preview is an origin of its own, so that
// no two previews read each other or each other's storage; so does each further document of the
// same preview (addressForDocument). Only the addresses of the last preview are answered, with
// the bytes it was given, declared UTF-8; every other request is refused.
// Whatever clients do, it keeps serving: each connection has a time limit for its handshake and
// request, and at most kOpenConnectionsAllowed are open (the oldest goes first).
// Its certificate is made when it starts, for this run only, and is trusted for its own
// addresses only (vouchesFor); it listens on the loopback address only, from the first preview.
class PreviewServer final : public QObject {
    Q_OBJECT

public:
    explicit PreviewServer(QObject* parent = nullptr);
    ~PreviewServer() override;

    // Starts serving these bytes under a new address for this file name, which it returns; the
    // address names the file only, so that a page learns nothing of the folders it was written
    // to (the user's name). Throws std::runtime_error when it cannot listen.
    QUrl serve(const QString& fileName, const QByteArray& page);
    // The address of the page it serves now; empty before the first.
    QUrl address() const { return address_; }

    // Where a document asked for at this address is shown: at the address itself the first time,
    // and at the same path on a new host of the same preview once a document was shown there.
    // Empty for an address that is not one of the last preview's.
    QUrl addressForDocument(const QUrl& address);
    // Whether the address is one of the last preview's.
    bool isPreviewAddress(const QUrl& address) const;

    // Whether the browser may take this certificate for this address: its own, for an address
    // of the page it serves now.
    bool vouchesFor(const QUrl& address, const QSslCertificate& certificate) const;

    // The longest request it reads; a longer one is cut off.
    static constexpr qsizetype kRequestLimit = 16 * 1024;
    // How many connections may be open at once; a new one beyond closes the oldest.
    static constexpr int kOpenConnectionsAllowed = 32;
    // How long a connection has for its handshake and request; the browser takes milliseconds.
    static constexpr std::chrono::milliseconds kConnectionTimeLimit{30000};
    void setConnectionTimeLimit(std::chrono::milliseconds limit) { connectionTimeLimit_ = limit; }

    // How many connections are open now.
    int openConnections() const { return static_cast<int>(open_.size()); }

private:
    class Listener;
    struct Host {
        QByteArray name;  // LABEL.localhost
        bool shown = false;
    };

    void listen();
    void takeConnection(qintptr descriptor);
    void close(QSslSocket* socket);
    void answer(QSslSocket& socket, const QByteArray& request);
    Host* hostOf(const QUrl& address);
    const Host* hostOf(const QUrl& address) const;
    QUrl newAddress();

    Listener* listener_;
    QSslConfiguration configuration_;
    QSslCertificate certificate_;
    std::chrono::milliseconds connectionTimeLimit_ = kConnectionTimeLimit;
    std::deque<QSslSocket*> open_;  // oldest first
    QByteArray page_;
    QString path_;  // the address's path: a slash and the file name
    QUrl address_;
    std::vector<Host> hosts_;  // of the last preview
};

}  // namespace pelmora
