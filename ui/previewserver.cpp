#include "ui/previewserver.h"

#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace pelmora {

namespace {

[[noreturn]] void throwCannotServe(const QString& reason) {
    throw std::runtime_error(QStringLiteral("Cannot show the preview. %1").arg(reason).toStdString());
}

template <typename T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* object) const { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>>;

QByteArray bytesOf(BIO& memory) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(&memory, &data);
    return QByteArray(data, size);
}

// A key and a self-signed certificate nobody else has: made anew for each run, never stored.
QSslConfiguration throwAwayTlsConfiguration() {
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    if (!key || !certificate) throwCannotServe(QStringLiteral("No key for its connection could be made."));
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;  // a positive number
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate.get()));
    BN_free(serialNumber);
    X509_set_version(certificate.get(), X509_VERSION_3);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 366 * 24 * 60 * 60);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    const Memory keyPem(BIO_new(BIO_s_mem()));
    const Memory certificatePem(BIO_new(BIO_s_mem()));
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0 ||
        PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 0 ||
        PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 0)
        throwCannotServe(QStringLiteral("No certificate for its connection could be made."));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(bytesOf(*certificatePem), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(bytesOf(*keyPem), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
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
    server_.setSslConfiguration(throwAwayTlsConfiguration());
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
