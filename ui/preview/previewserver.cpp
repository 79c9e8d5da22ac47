#include "ui/preview/previewserver.h"

#include <QRandomGenerator>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "ui/preview/throwawaycertificate.h"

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

// 128 random bits as 32 small hexadecimal digits, from the system's source of secrets.
QByteArray randomLabel() {
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    QByteArray label;
    for (const quint32 word : bits) label += QByteArray::number(word, 16).rightJustified(8, '0');
    return label;
}

// Compares every byte whatever the first difference, so that the time an answer takes tells
// nothing of how much of a label a guess got right.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return difference == 0;
}

}  // namespace

// Hands each accepted connection on at once, so that nothing waits in a queue of pending
// connections that failed handshakes could fill.
class PreviewServer::Listener final : public QTcpServer {
public:
    explicit Listener(PreviewServer& server) : QTcpServer(&server), server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { server_.takeConnection(descriptor); }

private:
    PreviewServer& server_;
};

PreviewServer::PreviewServer(QObject* parent) : QObject(parent), listener_(new Listener(*this)) {}

// The sockets are its children; they go without calling back into a half-destroyed server.
PreviewServer::~PreviewServer() {
    for (QSslSocket* socket : open_) socket->disconnect(this);
}

void PreviewServer::listen() {
    if (listener_->isListening()) return;
    if (!QSslSocket::supportsSsl()) throwCannotServe(QStringLiteral("This system offers no TLS."));
    try {
        configuration_ = makeThrowAwayCertificate(QStringLiteral("localhost")).serverConfiguration();
    } catch (const std::runtime_error& error) {
        throwCannotServe(QString::fromUtf8(error.what()));
    }
    if (!listener_->listen(QHostAddress::LocalHost)) throwCannotServe(listener_->errorString());
    certificate_ = configuration_.localCertificate();
}

QUrl PreviewServer::serve(const QString& fileName, const QByteArray& page) {
    listen();
    page_ = page;
    path_ = QLatin1Char('/') + fileName;
    hosts_.clear();
    address_ = newAddress();
    return address_;
}

QUrl PreviewServer::newAddress() {
    hosts_.push_back(Host{randomLabel() + ".localhost", false});
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(QString::fromLatin1(hosts_.back().name));
    address.setPort(listener_->serverPort());
    address.setPath(path_);
    return address;
}

PreviewServer::Host* PreviewServer::hostOf(const QUrl& address) {
    if (address.scheme() != QLatin1String("https") || address.port() != listener_->serverPort() ||
        !listener_->isListening())
        return nullptr;
    const QByteArray asked = address.host().toLatin1();
    Host* found = nullptr;
    for (Host& host : hosts_)
        if (equalInConstantTime(host.name, asked)) found = &host;
    return found;
}

const PreviewServer::Host* PreviewServer::hostOf(const QUrl& address) const {
    return const_cast<PreviewServer*>(this)->hostOf(address);
}

bool PreviewServer::isPreviewAddress(const QUrl& address) const { return hostOf(address) != nullptr; }

QUrl PreviewServer::addressForDocument(const QUrl& address) {
    Host* host = hostOf(address);
    if (host == nullptr) return {};
    if (!host->shown) {
        host->shown = true;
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
    return !certificate_.isNull() && certificate == certificate_ && isPreviewAddress(address);
}

// Each connection carries one request. Whatever happens to it (an error, a handshake that fails
// or never ends, a client that stops sending or reading, the client gone), it is closed and
// forgotten.
void PreviewServer::takeConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
#ifdef Q_OS_UNIX
        ::close(static_cast<int>(descriptor));
#endif
        return;
    }
    open_.push_back(socket);
    if (static_cast<int>(open_.size()) > kOpenConnectionsAllowed) close(open_.front());
    socket->setSslConfiguration(configuration_);
    // The limit counts from the last progress: the answer may be long, and is sent in parts.
    auto* timeLimit = new QTimer(socket);
    timeLimit->setSingleShot(true);
    timeLimit->setInterval(connectionTimeLimit_);
    connect(timeLimit, &QTimer::timeout, this, [this, socket] { close(socket); });
    connect(socket, &QSslSocket::encryptedBytesWritten, timeLimit, qOverload<>(&QTimer::start));
    timeLimit->start();
    connect(socket, &QSslSocket::disconnected, this, [this, socket] { close(socket); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { close(socket); });
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
        request->append(socket->read(kRequestLimit + 1 - request->size()));
        if (request->contains("\r\n\r\n")) {
            QObject::disconnect(socket, &QSslSocket::readyRead, this, nullptr);
            answer(*socket, *request);
        } else if (request->size() > kRequestLimit) {
            close(socket);
        }
    });
    socket->startServerEncryption();
}

void PreviewServer::close(QSslSocket* socket) {
    const auto found = std::find(open_.begin(), open_.end(), socket);
    if (found == open_.end()) return;
    open_.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void PreviewServer::answer(QSslSocket& socket, const QByteArray& request) {
    const RequestHead head = readHead(request.left(request.indexOf("\r\n\r\n")));
    const QUrl asked(QStringLiteral("https://") + QString::fromLatin1(head.host) + QString::fromLatin1(head.target),
                     QUrl::StrictMode);
    if (!head.host.isEmpty() && asked.isValid() && isPreviewAddress(asked) &&
        asked.path(QUrl::FullyEncoded) == address_.path(QUrl::FullyEncoded))
        socket.write(reply("200 OK", "text/html;charset=utf-8", page_));
    else
        socket.write(reply("404 Not Found", "text/plain;charset=utf-8", "Not found.\n"));
    socket.disconnectFromHost();
}

}  // namespace pelmora
