/*
 * Makes self-signed P-256 certificates with OpenSSL and returns them as PEM text. Both public
 * functions generate a fresh key, describe the certificate in a profile, have it built and signed,
 * and write the pair out; the domain variant first checks the name and afterwards adds the digest.
 * OpenSSL objects are owned by unique_ptr with matching deleters, so an exception halfway frees
 * them, and a failed step is thrown as a std::runtime_error naming it.
 */
#include "CertificateFactory.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace devcore {
namespace {

struct FreeKey { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct FreeX509 { void operator()(X509* cert) const { X509_free(cert); } };
struct FreeBio { void operator()(BIO* bio) const { BIO_free(bio); } };
struct FreeBignum { void operator()(BIGNUM* bn) const { BN_free(bn); } };
struct FreeExtension { void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); } };

// Takes the oldest error from OpenSSL's queue for this thread and puts the failed step before it.
[[noreturn]] void fail(const char* step) {
    char buffer[256] = {};
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    throw std::runtime_error(std::string("certificate ") + step + ": " + buffer);
}

// OpenSSL calls report failure with 0 and some with a negative number, so both count.
void check(int result, const char* step) {
    if (result <= 0) fail(step);
}

// The certificate is given to the context as both issuer and subject, as it signs itself. Adding
// stores a copy, so the local extension is still freed here, and -1 appends it after those already
// there.
void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, FreeExtension> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    if (!extension) fail("extension");
    check(X509_add_ext(cert, extension.get(), -1), "add extension");
}

std::string bioText(BIO* bio) {
    // The data belongs to the BIO, so it is copied into a string before the BIO is freed.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

} // namespace

namespace {

struct Profile {
    std::string commonName;
    std::string altNames;
    bool authority = false;  // its own trust root, for the loopback servers
};

std::unique_ptr<X509, FreeX509> makeCertificate(EVP_PKEY* key, const Profile& profile,
                                                std::chrono::hours validity) {
    std::unique_ptr<X509, FreeX509> cert(X509_new());
    if (!cert) fail("certificate");
    // The field counts from zero: 2 stands for X.509 version 3, which extensions require.
    check(X509_set_version(cert.get(), 2), "version");

    unsigned char serialBytes[16];
    check(RAND_bytes(serialBytes, sizeof serialBytes), "serial");
    serialBytes[0] &= 0x7f;  // a positive serial number
    std::unique_ptr<BIGNUM, FreeBignum> serial(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
    if (!serial || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        fail("serial");

    // An hour back, so that a clock that is slightly behind still accepts the certificate.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600)) fail("validity");
    // The end is counted from now, not from the start an hour ago. The default of 24 * 3653 =
    // 87672 hours gives 315619200 seconds.
    const long validSeconds = static_cast<long>(std::chrono::seconds(validity).count());
    if (!X509_gmtime_adj(X509_getm_notAfter(cert.get()), validSeconds)) fail("validity");

    // This is the certificate's own name object, so the entry added to it changes the certificate;
    // the same name then serves as the issuer.
    X509_NAME* name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(profile.commonName.c_str()), -1, -1, 0),
          "subject");
    check(X509_set_issuer_name(cert.get(), name), "issuer");
    check(X509_set_pubkey(cert.get(), key), "public key");

    if (profile.authority) {
        // The same certificate is the server's, the client's and the only trusted root.
        addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth");
    } else {
        addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    }
    addExtension(cert.get(), NID_subject_alt_name, profile.altNames.c_str());
    // The identifier is a hash of the public key, which therefore has to be set before this.
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    // The signature covers all the fields above, so it comes last. Success returns its length, not
    // 1.
    if (X509_sign(cert.get(), key, EVP_sha256()) == 0) fail("sign");
    return cert;
}

TlsPair pemPair(X509* cert, EVP_PKEY* key) {
    std::unique_ptr<BIO, FreeBio> certBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, FreeBio> keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio) fail("buffer");
    check(PEM_write_bio_X509(certBio.get(), cert), "write certificate");
    // No cipher is passed, so the private key is written unencrypted.
    check(PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
          "write key");
    return TlsPair{bioText(certBio.get()), bioText(keyBio.get())};
}

// A host name of letters, digits, "-" and "." only: the name also goes into OpenSSL's
// extension syntax, where a "," or ":" would add names of its own.
bool isHostName(const std::string& domain) {
    // The dot checks refuse empty labels, as in .example.com or a..b; the loop below refuses
    // *.example.com for its star.
    if (domain.empty() || domain.size() > 253 || domain.front() == '.' || domain.back() == '.')
        return false;
    if (domain.find("..") != std::string::npos) return false;
    for (const char c : domain) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

} // namespace

TlsPair CertificateFactory::generate(std::chrono::hours validity) {
    std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_EC_gen("P-256"));
    if (!key) fail("key");
    const auto cert = makeCertificate(key.get(), {"localhost", "IP:127.0.0.1,DNS:localhost", true}, validity);
    return pemPair(cert.get(), key.get());
}

DomainCertificate CertificateFactory::generateForDomain(const std::string& domain, std::chrono::hours validity) {
    if (!isHostName(domain)) throw std::invalid_argument("invalid domain");
    std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_EC_gen("P-256"));
    if (!key) fail("key");
    const auto cert = makeCertificate(key.get(), {domain, "DNS:" + domain, false}, validity);
    DomainCertificate out;
    out.pair = pemPair(cert.get(), key.get());
    unsigned char digest[32];
    unsigned int length = 0;
    check(X509_digest(cert.get(), EVP_sha256(), digest, &length), "hash");
    // These are the raw digest bytes, 32 of them, not hex text.
    out.sha256 = std::string(reinterpret_cast<const char*>(digest), length);
    return out;
}

} // namespace devcore
