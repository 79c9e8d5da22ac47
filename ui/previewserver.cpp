#include "ui/previewserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSslSocket>

#include "ui/throwawaycertificate.h"

#include <memory>
#include <stdexcept>

namespace pelmora {

namespace {

[[noreturn]] void throwCannotServe(const QString& reason) {
    throw std::runtime_error(QStringLiteral("Cannot show the preview. %1").arg(reason).toStdString());
}

QByteArray reply(const QByteArray& status, const QByteArray& type, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// The request's target and Host header, from its head; empty where it is not a GET.
struct RequestHead {
    QByteArray target;
    QByteArray host;
};

RequestHead readHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET") return {};
    RequestHead request{requestLine[1], {}};
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host") request.host = line.mid(colon + 1).trimmed();
    }
    return request;
}

}  // namespace

PreviewServer::PreviewServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &PreviewServer::takeConnections);
}

void PreviewServer::listen() {
    if (server_.isListening()) return;
    if (!QSslSocket::supportsSsl()) throwCannotServe(QStringLiteral("This system offers no TLS."));
    try {
        server_.setSslConfiguration(makeThrowAwayCertificate(QStringLiteral("localhost")).serverConfiguration());
    } catch (const std::runtime_error& error) {
        throwCannotServe(QString::fromUtf8(error.what()));
    }
    if (!server_.listen(QHostAddress::LocalHost)) throwCannotServe(server_.errorString());
    certificate_ = server_.sslConfiguration().localCertificate();
}

QUrl PreviewServer::serve(const QString& filePath) {
    listen();
    servedPath_ = filePath;
    hosts_.clear();
    address_ = newAddress();
    return address_;
}

QUrl PreviewServer::newAddress() {
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(QStringLiteral("p%1.localhost").arg(++addressesGiven_));
    address.setPort(server_.serverPort());
    address.setPath(QLatin1Char('/') + QFileInfo(servedPath_).fileName());
    hosts_[address.host()] = false;
    return address;
}

bool PreviewServer::isLastPreviews(const QUrl& address) const {
    return address.scheme() == QLatin1String("https") && address.port() == address_.port() &&
           hosts_.contains(address.host());
}

QUrl PreviewServer::addressForDocument(const QUrl& address) {
    if (!isLastPreviews(address)) return {};
    bool& shown = hosts_[address.host()];
    if (!shown) {
        shown = true;
        return address;
    }
    // Left unshown: the engine asks again for the address it is sent on to, and shows it there.
    QUrl moved = newAddress();
    moved.setPath(address.path(QUrl::FullyEncoded), QUrl::StrictMode);
    moved.setQuery(address.query(QUrl::FullyEncoded), QUrl::StrictMode);
    moved.setFragment(address.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return moved;
}

bool PreviewServer::vouchesFor(const QUrl& address, const QSslCertificate& certificate) const {
    return !certificate_.isNull() && certificate == certificate_ && isLastPreviews(address);
}

// A connection is taken once its TLS handshake is done; each one carries one request.
void PreviewServer::takeConnections() {
    while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->read(kRequestLimit + 1 - request->size()));
            if (request->contains("\r\n\r\n")) {
                QObject::disconnect(socket, &QSslSocket::readyRead, nullptr, nullptr);
                answer(*socket, *request);
            } else if (request->size() > kRequestLimit) {
                socket->abort();
            }
        });
    }
}

void PreviewServer::answer(QSslSocket& socket, const QByteArray& request) {
    const RequestHead head = readHead(request.left(request.indexOf("\r\n\r\n")));
    const QUrl asked(QStringLiteral("https://") + QString::fromLatin1(head.host) + QString::fromLatin1(head.target),
                     QUrl::StrictMode);
    QFile file(servedPath_);
    if (!head.host.isEmpty() && asked.isValid() && isLastPreviews(asked) &&
        asked.path(QUrl::FullyEncoded) == address_.path(QUrl::FullyEncoded) && file.open(QIODevice::ReadOnly))
        socket.write(reply("200 OK", "text/html;charset=utf-8", file.readAll()));
    else
        socket.write(reply("404 Not Found", "text/plain;charset=utf-8", "Not found.\n"));
    socket.disconnectFromHost();
}

}  // namespace pelmora
