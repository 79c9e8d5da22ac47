#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

#include "ui/preview/throwawaycertificate.h"

class QTcpSocket;

namespace pelmora::e2e {

// A request that reached the server, as the browser sent it.
struct SearchRequest {
    QByteArray method;
    QByteArray path;
    QByteArray rawQuery;  // the query exactly as written in the request line
    QUrlQuery query;
    QByteArray body;
};

// The value of a field in an application/x-www-form-urlencoded body, decoded as UTF-8.
QString formField(const QByteArray& body, const QString& name);

// A minimal shop on 127.0.0.1, over http or https: reads each HTTP/1.1 request (request line, headers, a body of
// Content-Length bytes), records it, answers and closes: searches (the requests for
// /search.htm) are kept apart, the files it was given are served, what pages post under
// /figures/ is kept, and so is every byte it received.
class ShopServer : public QObject {
    Q_OBJECT

public:
    // Listens on a free port; false when no port could be had.
    bool start();
    // The same over TLS with this certificate (browsers taking it are told to ignore
    // certificate errors): an https shop.
    bool startSecure(const ThrowAwayCertificate& tls);
    QString address() const;

    const QList<SearchRequest>& searches() const { return searches_; }
    void forgetSearches() { searches_.clear(); }
    // Every request for any path, searches included, in the order they arrived.
    const QList<SearchRequest>& requests() const { return requests_; }
    // Every byte that arrived on any connection, whether or not it made a whole request.
    const QByteArray& receivedBytes() const { return receivedBytes_; }

    // Answers a GET for this path (starting with "/") with these bytes instead of the shop's 404,
    // as a web server with other content on it would, readable by pages of any origin.
    void serve(const QByteArray& path, const QByteArray& contentType, const QByteArray& bytes);

    // The bodies posted to /figures/PATH, by PATH (with its leading "/"); a later post replaces
    // an earlier one.
    const QHash<QByteArray, QByteArray>& figures() const { return figures_; }

signals:
    void searchReceived();
    void figuresReceived();
    void requestReceived();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& request, qsizetype headerEnd);

    struct File {
        QByteArray contentType;
        QByteArray bytes;
    };

    QHash<QTcpSocket*, QByteArray> pending_;
    QList<SearchRequest> searches_;
    QList<SearchRequest> requests_;
    QByteArray receivedBytes_;
    QHash<QByteArray, File> files_;
    QHash<QByteArray, QByteArray> figures_;
    bool listen(std::unique_ptr<QTcpServer> listener);

    std::unique_ptr<QTcpServer> listener_;  // last, so that its sockets go before the requests they refer to
};

}  // namespace pelmora::e2e
