#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace pelmora {

// A key (EC P-256) and a self-signed certificate for the common name, nobody else's: made anew each
// time, never stored. A browser takes it only where it is told to. Throws std::runtime_error
// when OpenSSL cannot make them.
struct ThrowAwayCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // What a TLS server that shows it takes: it, its key, and no certificate asked of clients.
    QSslConfiguration serverConfiguration() const;
};
ThrowAwayCertificate makeThrowAwayCertificate(const QString& commonName);

}  // namespace pelmora
