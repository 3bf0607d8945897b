/*
 * Makes short-lived self-signed certificates with OpenSSL and returns them as PEM text. One path
 * builds a certificate from nothing, the other decodes an existing one and puts a new key in it;
 * both sign last and hand the result to pairOf. OpenSSL objects are owned by unique_ptr with the
 * deleters below, so they are freed also when check throws halfway.
 */
#include "TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace core_api::testing {

namespace {

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FreeExtension {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

void check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + step + " failed");
}

// The certificate is passed as both issuer and subject, because it signs itself. X509_add_ext
// stores a copy, so the local extension is still freed here.
void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, FreeExtension> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension != nullptr, "extension");
    check(X509_add_ext(certificate, extension.get(), -1) == 1, "add extension");
}

template <typename Write>
std::string toPem(Write write) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new(BIO_s_mem()));
    check(bio != nullptr && write(bio.get()) == 1, "PEM encoding");
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
    // freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::unique_ptr<EVP_PKEY, FreeKey> newKey() {
    std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

CertificatePair pairOf(X509* cert, EVP_PKEY* key) {
    CertificatePair pair;
    pair.certificatePem = toPem([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
    pair.privateKeyPem = toPem([key](BIO* bio) {
        // No cipher and no passphrase: the key is written unencrypted.
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    return pair;
}

} // namespace

CertificatePair makeTestCertificate() { return makeSelfSignedCertificate("localhost"); }

CertificatePair makeSelfSignedCertificate(const std::string& commonName) {
    const auto key = newKey();

    std::unique_ptr<X509, FreeCertificate> certificate(X509_new());
    check(certificate != nullptr, "certificate");
    X509* cert = certificate.get();
    // Versions count from zero, so 2 means X.509 v3, which extensions need.
    check(X509_set_version(cert, 2) == 1, "version");
    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the serial below 2^63, so its DER form needs no extra zero byte
    // in front to stay positive.
    serial[0] &= 0x7f;
    std::uint64_t serialNumber = 0;
    // The first byte ends up highest: bytes 01 02 would give 0x0102.
    for (unsigned char byte : serial) serialNumber = (serialNumber << 8) | byte;
    check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), serialNumber) == 1, "serial");
    // Valid from a minute ago, so a small clock difference does not make it not yet valid, until a
    // day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    check(X509_set_pubkey(cert, key.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                                     -1, 0) == 1,
          "subject");
    // Issuer equals subject, as in any self-signed certificate.
    check(X509_set_issuer_name(cert, name) == 1, "issuer");
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // The signature covers all fields above, so any change has to come before it.
    check(X509_sign(cert, key.get(), EVP_sha256()) > 0, "signature");
    return pairOf(cert, key.get());
}

// Only the public key and the signature change. The new key also signs, so the result is
// consistent in itself, yet it is not the certificate it was made from.
CertificatePair reKeyed(const std::string& certificatePem) {
    std::unique_ptr<BIO, FreeBio> bio(BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size())));
    check(bio != nullptr, "PEM buffer");
    std::unique_ptr<X509, FreeCertificate> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(certificate != nullptr, "PEM decoding");
    const auto key = newKey();
    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");
    return pairOf(certificate.get(), key.get());
}

} // namespace core_api::testing
