#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <map>

class QSslSocket;

namespace pelmora::testing {

// An HTTP proxy on 127.0.0.1 that answers the addresses it was given and refuses all others.
// https comes as CONNECT: with a certificate, a CONNECT to the host of an https address it
// answers goes on in TLS as if it had reached that host; every other CONNECT is refused.
// Started, it is the application's proxy, which the browser engine reads when it starts: pages
// loaded after that reach no network. The certificate is nobody's: the engine is to be told
// to ignore certificate errors.
class StandInNetwork {
public:
    // Answers GET requests for the address ("http://host/path" or "https://host/path").
    void answer(const QByteArray& address, const QByteArray& type, const QByteArray& body);
    // What https addresses are answered with; without it, they are refused.
    void useCertificate(const QSslCertificate& certificate, const QSslKey& key);
    // False when it cannot listen.
    bool start();

private:
    struct Reply {
        QByteArray type;
        QByteArray body;
    };

    // Its connections can turn to TLS.
    class Listener final : public QTcpServer {
    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void accept();
    // origin is "https://host" inside a tunnel to that host, empty for a request to the proxy.
    void reply(QSslSocket& socket, const QByteArray& origin);
    bool openTunnel(QSslSocket& socket, const QByteArray& authority);

    Listener listener_;
    std::map<QByteArray, Reply> replies_;
    QSslCertificate certificate_;
    QSslKey key_;
};

}  // namespace pelmora::testing
