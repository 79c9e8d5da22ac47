#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <map>

class QSslSocket;

namespace pelmora {

// Serves the preview file to the window's browser over https from this machine, so that the
// browser shows the preview as the shop serves its pages: a secure page, under whose rules an
// http image is upgraded and an http fetch is blocked, as on the shop page.
// Each preview gets an address of its own, https://pN.localhost:PORT/files.html (the browser
// takes every name under localhost for this machine), so that each is an origin of its own: no
// two previews read each other or each other's storage; so does each further document of the
// same preview (addressForDocument). Only the addresses of the last preview are answered, with
// the file's bytes as they are when asked for, declared UTF-8; every other request is refused.
// Its certificate is made when it starts, for this run only, and is trusted for its own
// addresses only (vouchesFor); it listens on the loopback address only, from the first preview.
class PreviewServer final : public QObject {
    Q_OBJECT

public:
    explicit PreviewServer(QObject* parent = nullptr);

    // Starts serving the file at this absolute path under a new address, which it returns; the
    // address names the file only, so that a page learns nothing of the folders above it (the
    // user's name). Throws std::runtime_error when it cannot listen.
    QUrl serve(const QString& filePath);
    // The address of the file it serves now; empty before the first.
    QUrl address() const { return address_; }

    // Where a document asked for at this address is shown: at the address itself the first time,
    // and at the same path on a new host of the same preview once a document was shown there.
    // Empty for an address that is not one of the last preview's.
    QUrl addressForDocument(const QUrl& address);

    // Whether the browser may take this certificate for this address: its own, for an address
    // of the file it serves now.
    bool vouchesFor(const QUrl& address, const QSslCertificate& certificate) const;

    // The longest request it reads; a longer one is cut off.
    static constexpr qsizetype kRequestLimit = 16 * 1024;

private:
    void listen();
    void takeConnections();
    void answer(QSslSocket& socket, const QByteArray& request);
    bool isLastPreviews(const QUrl& address) const;
    QUrl newAddress();

    QSslServer server_;
    QSslCertificate certificate_;
    QString servedPath_;
    QUrl address_;
    // The hosts of the last preview's addresses, and whether a document was shown at each.
    std::map<QString, bool> hosts_;
    quint64 addressesGiven_ = 0;
};

}  // namespace pelmora
