/*
 * Makes a new EC P-256 key and a self-signed X.509 v3 certificate with OpenSSL, writes both as PEM
 * into memory BIOs and reads them back as Qt's QSslCertificate and QSslKey. The unique_ptr aliases
 * free each OpenSSL object on every return or throw, so no path leaks them.
 */
#include "ui/preview/throwawaycertificate.h"

#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace pelmora {

namespace {

template <typename T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* object) const { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>>;

// BIO_get_mem_data only points into the BIO's buffer, and the QByteArray copies those bytes, so
// the result outlives the BIO that is freed when the caller returns.
QByteArray bytesOf(BIO& memory) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(&memory, &data);
    return QByteArray(data, size);
}

}  // namespace

QSslConfiguration ThrowAwayCertificate::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // Clients are asked for no certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

ThrowAwayCertificate makeThrowAwayCertificate(const QString& commonName) {
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    if (!key || !certificate) throw std::runtime_error("No key could be made.");
    // Sixteen random bytes give a 128-bit serial number.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;  // a positive number
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate.get()));
    BN_free(serialNumber);
    X509_set_version(certificate.get(), X509_VERSION_3);
    // The certificate is valid from 24 hours before now to 366 days after; both offsets are
    // seconds from the current time.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 366 * 24 * 60 * 60);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    const QByteArray commonNameBytes = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonNameBytes.constData()),
                               -1, -1, 0);
    // Issuer equals subject, so the certificate names itself as its signer.
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    const Memory keyPem(BIO_new(BIO_s_mem()));
    const Memory certificatePem(BIO_new(BIO_s_mem()));
    // The certificate is signed with its own key over SHA-256; a failure here or in either PEM
    // write throws.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0 ||
        PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 0 ||
        PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 0)
        throw std::runtime_error("No certificate could be made.");
    // The key is read back as EC to match the P-256 key made above.
    return {QSslCertificate(bytesOf(*certificatePem), QSsl::Pem), QSslKey(bytesOf(*keyPem), QSsl::Ec, QSsl::Pem)};
}

}  // namespace pelmora
