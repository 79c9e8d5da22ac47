#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;

namespace pelmora::e2e {

// A request that reached the shop's search page, as the browser sent it.
struct SearchRequest {
    QByteArray method;
    QByteArray path;
    QByteArray rawQuery;  // the query exactly as written in the request line
    QUrlQuery query;
    QByteArray body;
};

// The value of a field in an application/x-www-form-urlencoded body, decoded as UTF-8.
QString formField(const QByteArray& body, const QString& name);

// A minimal shop on 127.0.0.1: reads each HTTP/1.1 request (request line, headers, a body of
// Content-Length bytes), records those for /search.htm, answers with a page and closes.
class ShopServer : public QObject {
    Q_OBJECT

public:
    // Listens on a free port; false when no port could be had.
    bool start();
    QString address() const;

    const QList<SearchRequest>& searches() const { return searches_; }
    void forgetSearches() { searches_.clear(); }

signals:
    void searchReceived();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& request, qsizetype headerEnd);

    QHash<QTcpSocket*, QByteArray> pending_;
    QList<SearchRequest> searches_;
    QTcpServer listener_;  // last, so that its sockets go before the requests they refer to
};

}  // namespace pelmora::e2e
