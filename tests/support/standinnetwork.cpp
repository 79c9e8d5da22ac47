#include "tests/support/standinnetwork.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <algorithm>

#include "tests/support/httpresponse.h"

namespace pelmora::testing {

void StandInNetwork::answer(const QByteArray& address, const QByteArray& type, const QByteArray& body) {
    replies_[address] = Reply{type, body};
}

void StandInNetwork::useCertificate(const QSslCertificate& certificate, const QSslKey& key) {
    certificate_ = certificate;
    key_ = key;
}

bool StandInNetwork::start() {
    QObject::connect(&listener_, &QTcpServer::newConnection, &listener_, [this] { accept(); });
    if (!listener_.listen(QHostAddress::LocalHost, 0)) return false;
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), listener_.serverPort()));
    return true;
}

void StandInNetwork::Listener::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (socket->setSocketDescriptor(descriptor))
        addPendingConnection(socket);
    else
        delete socket;
}

void StandInNetwork::accept() {
    while (auto* socket = static_cast<QSslSocket*>(listener_.nextPendingConnection())) {
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { reply(*socket, {}); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Answers once the request's head is in, so that nothing unread is left when it closes.
void StandInNetwork::reply(QSslSocket& socket, const QByteArray& origin) {
    const QByteArray head = socket.peek(socket.bytesAvailable());
    if (!head.contains("\r\n\r\n")) return;
    socket.readAll();
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const bool wellFormed = parts.size() == 3;
    if (wellFormed && origin.isEmpty() && parts[0] == "CONNECT" && openTunnel(socket, parts[1])) return;
    const auto found = wellFormed && parts[0] == "GET" ? replies_.find(origin + parts[1]) : replies_.end();
    socket.write(found != replies_.end()
                     ? httpResponse("200 OK", "Content-Type: " + found->second.type, found->second.body)
                     : httpResponse("404 Not Found", "Content-Type: text/plain", ""));
    socket.disconnectFromHost();
}

// The rest of the connection is TLS with the browser, whose requests then name only the path.
bool StandInNetwork::openTunnel(QSslSocket& socket, const QByteArray& authority) {
    const QByteArray host = authority.endsWith(":443") ? authority.chopped(4) : authority;
    const QByteArray origin = "https://" + host;
    const bool answered = std::any_of(replies_.begin(), replies_.end(), [&](const auto& entry) {
        return entry.first.startsWith(origin + '/');
    });
    if (certificate_.isNull() || !answered) return false;
    QObject::disconnect(&socket, &QSslSocket::readyRead, nullptr, nullptr);
    QObject::connect(&socket, &QSslSocket::readyRead, &socket, [this, &socket, origin] { reply(socket, origin); });
    socket.write("HTTP/1.1 200 Connection established\r\n\r\n");
    socket.setLocalCertificate(certificate_);
    socket.setPrivateKey(key_);
    socket.startServerEncryption();
    return true;
}

}  // namespace pelmora::testing
