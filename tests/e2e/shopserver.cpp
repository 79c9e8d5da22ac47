/*
 * Serves HTTP or HTTPS on a loopback port for the end-to-end tests. Incoming sockets feed
 * readFrom, which buffers bytes per socket in pending_ until the header end and Content-Length
 * bytes of body have arrived. It then hands the whole request to answer. answer parses the
 * request, picks one response by path and method, and closes the connection. It records the
 * request in requests_, and also in searches_ or figures_ for searches and figure posts, emitting
 * each signal after its record is stored.
 */
#include "shopserver.h"

#include <QFile>
#include <QHostAddress>
#include <QSslServer>
#include <QTcpSocket>

#include "tests/support/httpresponse.h"

namespace pelmora::e2e {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";
constexpr QByteArrayView kFiguresPrefix = "/figures/";
constexpr QByteArrayView kPageHeaders = "Content-Type: text/html; charset=utf-8";

// Scans header lines for a Content-Length name in any case. A missing header or an unreadable
// value gives 0, so such a request is taken to have no body.
qsizetype contentLength(QByteArrayView headers) {
    for (QByteArrayView line : QByteArray(headers.toByteArray()).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

QByteArray response(QByteArrayView status, QByteArrayView page, QByteArrayView headers = kPageHeaders) {
    return testing::httpResponse(status, headers, page);
}

// Splits the request line on spaces into method and target, then splits the target at its first
// '?'. "POST /search.htm?search=y&v=1 HTTP/1.1" gives path /search.htm and rawQuery search=y&v=1.
// A short request line leaves fields empty through value(). The body is everything after the blank
// line.
SearchRequest parsedRequest(const QByteArray& request, qsizetype headerEnd) {
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    SearchRequest parsed;
    parsed.method = requestLine.value(0);
    parsed.path = question < 0 ? target : target.left(question);
    parsed.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    parsed.query = QUrlQuery(QString::fromLatin1(parsed.rawQuery));
    parsed.body = request.mid(headerEnd + kHeaderEnd.size());
    return parsed;
}

}  // namespace

QString formField(const QByteArray& body, const QString& name) {
    // A form body writes a blank as "+"; a real "+" arrives as %2B, so the swap is safe.
    QByteArray spaced = body;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(spaced)).queryItemValue(name, QUrl::FullyDecoded);
}

// Port 0 lets the system pick a free port, and address() reads back the one chosen.
bool ShopServer::start() { return listen(std::make_unique<QTcpServer>()); }

bool ShopServer::startSecure(const ThrowAwayCertificate& tls) {
    // A null certificate or key makes start-up return false before any listener exists.
    if (tls.certificate.isNull() || tls.key.isNull()) return false;
    auto listener = std::make_unique<QSslServer>();
    listener->setSslConfiguration(tls.serverConfiguration());
    return listen(std::move(listener));
}

bool ShopServer::listen(std::unique_ptr<QTcpServer> listener) {
    listener_ = std::move(listener);
    // A TLS connection is pending only once its handshake is done.
    connect(listener_.get(), &QTcpServer::pendingConnectionAvailable, this, &ShopServer::accept);
    return listener_->listen(QHostAddress::LocalHost, 0);
}

void ShopServer::serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& bytes) {
    files_.insert(path, File{contentType, bytes});
}

QString ShopServer::address() const {
    // The scheme follows the listener's type, so an https shop's address says https. The host is
    // the IPv4 loopback the listener is bound to.
    const bool secure = qobject_cast<const QSslServer*>(listener_.get()) != nullptr;
    return QStringLiteral("%1://127.0.0.1:%2").arg(secure ? "https" : "http").arg(listener_->serverPort());
}

void ShopServer::accept() {
    // Takes every pending connection, since one signal may stand for several.
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // On disconnect the socket's partial buffer is dropped, and the socket is deleted later
        // because this runs inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void ShopServer::readFrom(QTcpSocket* socket) {
    const QByteArray bytes = socket->readAll();
    // Every byte is kept before any parsing, so partial or malformed requests still show in
    // receivedBytes.
    receivedBytes_ += bytes;
    QByteArray& request = pending_[socket];
    request += bytes;
    const qsizetype headerEnd = request.indexOf(kHeaderEnd);
    if (headerEnd < 0) return;
    const qsizetype bodySize = request.size() - headerEnd - kHeaderEnd.size();
    // Waits for more data until the body holds Content-Length bytes. With the header end at index
    // 100 and a 30-byte body, the request must reach 134 bytes.
    if (bodySize < contentLength(QByteArrayView(request).first(headerEnd))) return;
    // std::exchange passes on the full request and leaves the socket's buffer empty, so a later
    // read on this socket starts afresh.
    answer(socket, std::exchange(request, {}), headerEnd);
}

void ShopServer::answer(QTcpSocket* socket, const QByteArray& request, qsizetype headerEnd) {
    SearchRequest parsed = parsedRequest(request, headerEnd);
    const bool search = parsed.path == "/search.htm";
    const bool figures = parsed.method == "POST" && parsed.path.startsWith(kFiguresPrefix);
    // Only a GET can be served a file, and any other method reaches 404. /search.htm and figure
    // posts are checked before served files.
    const auto file = parsed.method == "GET" ? files_.constFind(parsed.path) : files_.cend();
    if (search)
        socket->write(response("200 OK", "<html><body>results</body></html>"));
    else if (figures)
        socket->write(response("204 No Content", ""));
    else if (file != files_.cend())
        socket->write(response("200 OK", file->bytes,
                               "Content-Type: " + file->contentType + "\r\nAccess-Control-Allow-Origin: *"));
    else
        socket->write(response("404 Not Found", ""));
    // Each connection carries one request, because the server closes it after answering.
    socket->disconnectFromHost();
    // Recorded before the signals, so slots that read requests(), searches() or figures() see this
    // request.
    requests_.append(parsed);
    emit requestReceived();
    if (search) {
        searches_.append(std::move(parsed));
        emit searchReceived();
    } else if (figures) {
        // Keeps the leading slash by cutting only the prefix's length minus one.
        // /figures/pages/1.html is stored under /pages/1.html.
        figures_.insert(parsed.path.sliced(kFiguresPrefix.size() - 1), parsed.body);
        emit figuresReceived();
    }
}

}  // namespace pelmora::e2e
