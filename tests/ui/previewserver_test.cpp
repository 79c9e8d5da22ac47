#include <QRegularExpression>
#include <QSet>
#include <QSslSocket>
#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <vector>
#include <QUrl>
#include <QtTest>

#include "ui/preview/previewserver.h"

using namespace pelmora;

namespace {

constexpr int kTimeoutMs = 10000;

struct Answer {
    bool connected = false;
    bool closed = false;  // by the server, in time
    QByteArray bytes;  // everything the server sent before it closed
    QSslCertificate certificate;

    QByteArray statusLine() const { return bytes.left(bytes.indexOf("\r\n")); }
    QByteArray body() const { return bytes.mid(bytes.indexOf("\r\n\r\n") + 4); }
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : bytes.left(bytes.indexOf("\r\n\r\n")).split('\n'))
            if (line.startsWith(name + ":")) return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Sends the request over TLS to the server's port on the loopback address, as the browser does
// for any name under localhost, and reads until the server closes. The server answers from the
// same event loop, so the client waits on it rather than blocking.
// With verifyPeer, the client checks the certificate for the name, as a browser does for a name
// nobody vouched for: the handshake fails.
Answer ask(quint16 port, const QByteArray& request, const QString& name = QString(), bool verifyPeer = false) {
    QSslSocket socket;
    socket.setPeerVerifyMode(verifyPeer ? QSslSocket::VerifyPeer : QSslSocket::VerifyNone);
    if (!name.isEmpty()) socket.setPeerVerifyName(name);
    Answer answer;
    QObject::connect(&socket, &QSslSocket::encrypted, [&] {
        answer.connected = true;
        answer.certificate = socket.peerCertificate();
        socket.write(request);
    });
    QObject::connect(&socket, &QSslSocket::readyRead, [&] { answer.bytes += socket.readAll(); });
    bool ended = false;
    QObject::connect(&socket, &QSslSocket::disconnected, [&] { ended = true; });
    QObject::connect(&socket, &QSslSocket::errorOccurred, [&] { ended = ended || !socket.isOpen(); });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    answer.closed = QTest::qWaitFor([&] { return ended; }, kTimeoutMs);
    answer.bytes += socket.readAll();
    return answer;
}

QByteArray get(const QByteArray& target, const QUrl& address) {
    return "GET " + target + " HTTP/1.1\r\nHost: " + address.authority().toLatin1() + "\r\nUser-Agent: test\r\n\r\n";
}

}  // namespace

// A plain connection that goes nowhere: no handshake, no request, until it is closed.
class IdleClient {
public:
    explicit IdleClient(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }
    // The server answers from the same event loop, so the client waits on it rather than blocking.
    bool waitConnected() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, kTimeoutMs);
    }
    bool closedByServer() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs);
    }
    void sendAndClose(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.flush();
        socket_.abort();
    }

private:
    QTcpSocket socket_;
};

const QRegularExpression kPreviewHost(QStringLiteral("^[0-9a-f]{32}\\.localhost$"));

class PreviewServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each preview is an https address of a host of its own under localhost, on the server's
    // port, naming the file alone, whose label is 128 random bits: a page shown under it learns
    // nothing of the folders, and nobody guesses it.
    void addressesAreUnguessableAndNameTheFileOnly() {
        PreviewServer server;
        QSet<QString> hosts;
        QUrl first;
        for (int i = 0; i < 20; ++i) {
            const QUrl address = server.serve(QStringLiteral("files.html"), "x");
            if (i == 0) first = address;
            QVERIFY2(kPreviewHost.match(address.host()).hasMatch(), qPrintable(address.host()));
            QCOMPARE(address.toString(QUrl::FullyEncoded),
                     QStringLiteral("https://%1:%2/files.html").arg(address.host()).arg(first.port()));
            QCOMPARE(QUrl(address.toString()), address);
            hosts.insert(address.host());
            QCOMPARE(server.address(), address);
        }
        QCOMPARE(hosts.size(), 20);
        QVERIFY(first.port() > 0);
    }

    void answersOnlyTheLastPreview_data() {
        QTest::addColumn<QByteArray>("request");  // @HOST@ is the last preview's host and port
        QTest::addColumn<bool>("served");
        QTest::newRow("nominal: the preview file") << QByteArray("GET /files.html HTTP/1.1\r\nHost: @HOST@\r\n\r\n")
                                                   << true;
        QTest::newRow("nominal: the header's name in small letters, HTTP/1.0")
            << QByteArray("GET /files.html HTTP/1.0\r\nhost:@HOST@\r\nAccept: */*\r\n\r\n") << true;
        QTest::newRow("nominal: the host in capitals")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: @UPPERHOST@\r\n\r\n") << true;
        QTest::newRow("a file beside it") << QByteArray("GET /beside.txt HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("a path climbing out")
            << QByteArray("GET /../beside.txt HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("a path climbing out, encoded")
            << QByteArray("GET /%2e%2e/files.html HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("the folder") << QByteArray("GET / HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("the earlier preview's host")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: @EARLIER@\r\n\r\n") << false;
        QTest::newRow("a label one digit off")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: @NEARLY@\r\n\r\n") << false;
        QTest::newRow("a label cut short")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: @SHORT@\r\n\r\n") << false;
        QTest::newRow("counting hosts as an older server named them")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: p2.localhost:@PORT@\r\n\r\n") << false;
        QTest::newRow("another host on the same port")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: 127.0.0.1:@PORT@\r\n\r\n") << false;
        QTest::newRow("no host") << QByteArray("GET /files.html HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("a POST") << QByteArray("POST /files.html HTTP/1.1\r\nHost: @HOST@\r\nContent-Length: 0\r\n\r\n")
                                << false;
        QTest::newRow("robustness: not HTTP") << QByteArray("\x16\x03\x01 nonsense\r\n\r\n") << false;
    }
    // The server answers the last preview's address with the bytes it was given, declared UTF-8,
    // and nothing else: not an earlier preview, not a guess, not another file.
    void answersOnlyTheLastPreview() {
        QFETCH(QByteArray, request);
        QFETCH(bool, served);
        PreviewServer server;
        const QUrl earlier = server.serve(QStringLiteral("files.html"), "the earlier preview");
        const QByteArray page = QStringLiteral("<p>热搜：连衣裙</p>").toUtf8();
        const QUrl address = server.serve(QStringLiteral("files.html"), page);
        QByteArray nearly = address.authority().toLatin1();
        nearly[0] = nearly[0] == '0' ? '1' : '0';
        request.replace("@HOST@", address.authority().toLatin1())
            .replace("@UPPERHOST@", address.authority().toUpper().toLatin1())
            .replace("@EARLIER@", earlier.authority().toLatin1())
            .replace("@NEARLY@", nearly)
            .replace("@SHORT@", address.authority().mid(1).toLatin1())
            .replace("@PORT@", QByteArray::number(address.port()));

        const Answer answer = ask(static_cast<quint16>(address.port()), request);
        QVERIFY(answer.connected);
        QVERIFY(answer.closed);
        QCOMPARE(answer.statusLine(), served ? QByteArray("HTTP/1.1 200 OK") : QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(answer.body(), served ? page : QByteArray("Not found.\n"));
        QCOMPARE(answer.header("Content-Length"), QByteArray::number(answer.body().size()));
        QCOMPARE(answer.header("Content-Type"),
                 served ? QByteArray("text/html;charset=utf-8") : QByteArray("text/plain;charset=utf-8"));
    }

    // A request longer than the server reads is cut off without an answer; the next is answered.
    void cutsOffAnEndlessRequest() {
        PreviewServer server;
        const QUrl address = server.serve(QStringLiteral("files.html"), "shown");
        const quint16 port = static_cast<quint16>(address.port());
        const QByteArray endless =
            "GET /files.html HTTP/1.1\r\nHost: " + address.authority().toLatin1() + "\r\nX-Padding: " +
            QByteArray(PreviewServer::kRequestLimit, 'x');
        const Answer cutOff = ask(port, endless);
        QVERIFY(cutOff.connected);
        QVERIFY(cutOff.closed);
        QCOMPARE(cutOff.bytes, QByteArray());
        QCOMPARE(ask(port, get("/files.html", address)).body(), QByteArray("shown"));
    }

    // Whatever other programs do with the port, the preview is served: handshakes that fail or
    // are given up, and connections that never say anything, neither fill a queue nor hold the
    // program's files open; an idle connection is closed once its time is up.
    void keepsServingWhateverClientsDo() {
        PreviewServer server;
        const QUrl address = server.serve(QStringLiteral("files.html"), "shown");
        const quint16 port = static_cast<quint16>(address.port());
        for (int i = 0; i < 3 * PreviewServer::kOpenConnectionsAllowed; ++i) {
            IdleClient client(port);
            QVERIFY(client.waitConnected());
            client.sendAndClose(i % 2 == 0 ? QByteArray("\x16\x03\x01\x00\x05hello") : QByteArray());
        }
        for (int i = 0; i < 3 * PreviewServer::kOpenConnectionsAllowed; ++i) {
            Answer failed = ask(port, get("/files.html", address), QStringLiteral("not-the-preview.localhost"),
                                /*verifyPeer=*/true);
            QVERIFY(!failed.connected);
        }
        QCOMPARE(ask(port, get("/files.html", address)).body(), QByteArray("shown"));

        std::vector<std::unique_ptr<IdleClient>> idle;
        for (int i = 0; i < 3 * PreviewServer::kOpenConnectionsAllowed; ++i) {
            idle.push_back(std::make_unique<IdleClient>(port));
            QVERIFY(idle.back()->waitConnected());
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.openConnections() <= PreviewServer::kOpenConnectionsAllowed, kTimeoutMs);
        QCOMPARE(ask(port, get("/files.html", address)).body(), QByteArray("shown"));
        QVERIFY(server.openConnections() <= PreviewServer::kOpenConnectionsAllowed);

        server.setConnectionTimeLimit(std::chrono::milliseconds(50));
        IdleClient late(port);
        QVERIFY(late.waitConnected());
        QVERIFY2(late.closedByServer(), "an idle connection outlived its time limit");
        server.setConnectionTimeLimit(PreviewServer::kConnectionTimeLimit);
        QCOMPARE(ask(port, get("/files.html", address)).body(), QByteArray("shown"));
    }

    // The first document at an address is shown there; a further one (a window or frame a
    // preview opens on itself) at a new address of the same preview, with its query and
    // fragment, whose first document is shown there in turn. A new preview ends them all.
    void everyDocumentGetsAnOriginOfItsOwn() {
        PreviewServer server;
        const QUrl preview = server.serve(QStringLiteral("files.html"), "first");
        QCOMPARE(server.addressForDocument(preview), preview);
        QUrl again = preview;
        again.setQuery(QStringLiteral("q=1"));
        again.setFragment(QStringLiteral("top"));
        const QUrl moved = server.addressForDocument(again);
        QCOMPARE(moved.scheme(), preview.scheme());
        QCOMPARE(moved.port(), preview.port());
        QCOMPARE(moved.path(), preview.path());
        QCOMPARE(moved.query(), QStringLiteral("q=1"));
        QCOMPARE(moved.fragment(), QStringLiteral("top"));
        QVERIFY(kPreviewHost.match(moved.host()).hasMatch());
        QVERIFY(moved.host() != preview.host());
        QCOMPARE(server.addressForDocument(moved), moved);
        QVERIFY(server.isPreviewAddress(moved));
        const QUrl beside = preview.resolved(QUrl(QStringLiteral("beside.txt")));
        QCOMPARE(server.addressForDocument(beside).path(), QStringLiteral("/beside.txt"));
        const QUrl movedAgain = server.addressForDocument(moved);
        QVERIFY(movedAgain.host() != moved.host() && movedAgain.host() != preview.host());
        QVERIFY(server.addressForDocument(QUrl(QStringLiteral("https://shop.example/files.html"))).isEmpty());

        const QUrl next = server.serve(QStringLiteral("files.html"), "shown");
        for (const QUrl& earlier : {preview, moved, movedAgain}) {
            QVERIFY(!server.isPreviewAddress(earlier));
            QVERIFY(server.addressForDocument(earlier).isEmpty());
            QCOMPARE(ask(static_cast<quint16>(next.port()), get("/files.html", earlier)).statusLine(),
                     QByteArray("HTTP/1.1 404 Not Found"));
        }
        QCOMPARE(server.addressForDocument(next), next);
        QCOMPARE(ask(static_cast<quint16>(next.port()), get("/files.html", next)).body(), QByteArray("shown"));
    }

    // The browser may take the server's own certificate for the address of the preview it
    // serves now, and for nothing else.
    void vouchesForItsOwnAddress() {
        PreviewServer server;
        PreviewServer another;
        QVERIFY(!server.vouchesFor(QUrl(QStringLiteral("https://p1.localhost:1/files.html")), QSslCertificate()));
        const QUrl earlier = server.serve(QStringLiteral("files.html"), "x");
        const QUrl address = server.serve(QStringLiteral("files.html"), "x");
        const QSslCertificate own = ask(static_cast<quint16>(address.port()), get("/files.html", address)).certificate;
        const QSslCertificate foreign =
            ask(static_cast<quint16>(another.serve(QStringLiteral("files.html"), "x").port()),
                get("/files.html", address))
                .certificate;
        QVERIFY(!own.isNull());
        QVERIFY(!foreign.isNull());
        QVERIFY(own != foreign);

        QVERIFY(server.vouchesFor(address, own));
        QVERIFY(server.vouchesFor(address.resolved(QUrl(QStringLiteral("/favicon.ico"))), own));
        QVERIFY(!server.vouchesFor(address, foreign));
        QVERIFY(!server.vouchesFor(earlier, own));
        QUrl otherPort = address;
        otherPort.setPort(address.port() == 1 ? 2 : 1);
        QVERIFY(!server.vouchesFor(otherPort, own));
        QUrl plain = address;
        plain.setScheme(QStringLiteral("http"));
        QVERIFY(!server.vouchesFor(plain, own));
        QVERIFY(!server.vouchesFor(QUrl(QStringLiteral("https://shop.example/")), own));
    }
};

QTEST_MAIN(PreviewServerTest)
#include "previewserver_test.moc"
