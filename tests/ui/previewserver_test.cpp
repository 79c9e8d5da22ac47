#include <QDir>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "ui/previewserver.h"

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
Answer ask(quint16 port, const QByteArray& request) {
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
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

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class PreviewServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(directory_.isValid());
        QVERIFY(write(directory_.filePath("beside.txt"), "a file beside the preview"));
    }

    void addressNamesTheFileOnly_data() {
        QTest::addColumn<QString>("directory");
        QTest::newRow("nominal: a directory") << "/tmp/shop";
        QTest::newRow("edge: the root directory") << "/";
        QTest::newRow("edge: blanks and Chinese in the path") << QString::fromUtf8("/tmp/我的 店铺");
        QTest::newRow("edge: characters special in addresses") << "/tmp/a#b?c%d";
    }
    // Each preview is an https address of a host of its own under localhost, on the server's
    // port, naming the file alone: a page shown under it learns nothing of the folders.
    void addressNamesTheFileOnly() {
        QFETCH(QString, directory);
        PreviewServer server;
        const QString path = QDir(directory).absoluteFilePath("files.html");
        const QUrl first = server.serve(path);
        const QUrl second = server.serve(path);
        QVERIFY(first.port() > 0);
        for (const auto& [address, host] : {std::pair{first, "p1.localhost"}, std::pair{second, "p2.localhost"}}) {
            QCOMPARE(address.toString(QUrl::FullyEncoded),
                     QStringLiteral("https://%1:%2/files.html").arg(host).arg(first.port()));
            QCOMPARE(QUrl(address.toString()), address);
        }
        QCOMPARE(server.address(), second);
    }

    void answersOnlyTheLastPreview_data() {
        QTest::addColumn<QByteArray>("request");  // @HOST@ is the last preview's host and port
        QTest::addColumn<bool>("served");
        QTest::newRow("nominal: the preview file") << QByteArray("GET /files.html HTTP/1.1\r\nHost: @HOST@\r\n\r\n")
                                                   << true;
        QTest::newRow("nominal: the header's name in small letters, HTTP/1.0")
            << QByteArray("GET /files.html HTTP/1.0\r\nhost:@HOST@\r\nAccept: */*\r\n\r\n") << true;
        QTest::newRow("a file beside it") << QByteArray("GET /beside.txt HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("a path climbing out")
            << QByteArray("GET /../beside.txt HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("a path climbing out, encoded")
            << QByteArray("GET /%2e%2e/files.html HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("the folder") << QByteArray("GET / HTTP/1.1\r\nHost: @HOST@\r\n\r\n") << false;
        QTest::newRow("the earlier preview's host")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: p1.@PORTLESS@\r\n\r\n") << false;
        QTest::newRow("another host on the same port")
            << QByteArray("GET /files.html HTTP/1.1\r\nHost: 127.0.0.1:@PORT@\r\n\r\n") << false;
        QTest::newRow("no host") << QByteArray("GET /files.html HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("a POST") << QByteArray("POST /files.html HTTP/1.1\r\nHost: @HOST@\r\nContent-Length: 0\r\n\r\n")
                                << false;
        QTest::newRow("robustness: not HTTP") << QByteArray("\x16\x03\x01 nonsense\r\n\r\n") << false;
    }
    // The server answers the last preview's address with the file's bytes as they are when
    // asked, declared UTF-8, and nothing else: not an earlier preview, not another file.
    void answersOnlyTheLastPreview() {
        QFETCH(QByteArray, request);
        QFETCH(bool, served);
        const QString path = directory_.filePath("files.html");
        QVERIFY(write(path, "written before"));
        PreviewServer server;
        server.serve(path);
        const QUrl address = server.serve(path);
        const QByteArray page = QStringLiteral("<p>热搜：连衣裙</p>").toUtf8();
        QVERIFY(write(path, page));
        request.replace("@HOST@", address.authority().toLatin1())
            .replace("@PORTLESS@", QByteArray("localhost:") + QByteArray::number(address.port()))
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

    // Once the file is gone, its address is refused, and a request longer than the server
    // reads is cut off without an answer.
    void refusesWhatItCannotAnswer() {
        PreviewServer server;
        const QUrl address = server.serve(directory_.filePath("never-written.html"));
        const quint16 port = static_cast<quint16>(address.port());
        QCOMPARE(ask(port, get("/never-written.html", address)).statusLine(), QByteArray("HTTP/1.1 404 Not Found"));

        const QByteArray endless = "GET /never-written.html HTTP/1.1\r\nX-Padding: " +
                                   QByteArray(PreviewServer::kRequestLimit, 'x');
        const Answer cutOff = ask(port, endless);
        QVERIFY(cutOff.connected);
        QVERIFY(cutOff.closed);
        QCOMPARE(cutOff.bytes, QByteArray());
    }

    // The first document at an address is shown there; a further one (a window or frame a
    // preview opens on itself) at a new address of the same preview, with its query and
    // fragment, whose first document is shown there in turn. A new preview ends them all.
    void everyDocumentGetsAnOriginOfItsOwn() {
        PreviewServer server;
        const QString path = directory_.filePath("files.html");
        const QUrl preview = server.serve(path);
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
        QVERIFY(moved.host() != preview.host());
        QCOMPARE(server.addressForDocument(moved), moved);
        const QUrl beside = preview.resolved(QUrl(QStringLiteral("beside.txt")));
        QCOMPARE(server.addressForDocument(beside).path(), QStringLiteral("/beside.txt"));
        const QUrl movedAgain = server.addressForDocument(moved);
        QVERIFY(movedAgain.host() != moved.host() && movedAgain.host() != preview.host());
        QVERIFY(server.addressForDocument(QUrl(QStringLiteral("https://shop.example/files.html"))).isEmpty());

        const QUrl next = server.serve(path);
        for (const QUrl& earlier : {preview, moved, movedAgain}) {
            QVERIFY(server.addressForDocument(earlier).isEmpty());
            QCOMPARE(ask(static_cast<quint16>(next.port()), get("/files.html", earlier)).statusLine(),
                     QByteArray("HTTP/1.1 404 Not Found"));
        }
        QVERIFY(write(path, "shown"));
        QCOMPARE(ask(static_cast<quint16>(next.port()), get("/files.html", moved)).body(), QByteArray("Not found.\n"));
        QCOMPARE(server.addressForDocument(next), next);
    }

    // The browser may take the server's own certificate for the address of the preview it
    // serves now, and for nothing else.
    void vouchesForItsOwnAddress() {
        PreviewServer server;
        PreviewServer another;
        QVERIFY(!server.vouchesFor(QUrl(QStringLiteral("https://p1.localhost:1/files.html")), QSslCertificate()));
        const QString path = directory_.filePath("files.html");
        const QUrl earlier = server.serve(path);
        const QUrl address = server.serve(path);
        const QSslCertificate own = ask(static_cast<quint16>(address.port()), get("/files.html", address)).certificate;
        const QSslCertificate foreign =
            ask(static_cast<quint16>(another.serve(path).port()), get("/files.html", address)).certificate;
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

private:
    QTemporaryDir directory_;
};

QTEST_MAIN(PreviewServerTest)
#include "previewserver_test.moc"
