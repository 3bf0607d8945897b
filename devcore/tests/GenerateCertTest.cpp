/*
 * Calls the GenerateCert RPC and checks its answer with OpenSSL, from the returned PEM texts
 * alone. SetUp starts the API server and keeps a stub, generate() makes one call with it, and the
 * helpers parse the certificate and key and compute the hash that the reply has to match. A second
 * test sends names that must be refused.
 */
#include "CoreFixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace devcore::tests {
namespace {

using grpc::StatusCode;

struct FreeCert {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct FreePrivateKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeMemBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// The BIO reads the text in place without copying it, which is fine here because parsing ends
// before the function returns. The result is null when the text holds no certificate.
std::unique_ptr<X509, FreeCert> certificateOf(const std::string& pem) {
    std::unique_ptr<BIO, FreeMemBio> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return std::unique_ptr<X509, FreeCert>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::unique_ptr<EVP_PKEY, FreePrivateKey> keyOf(const std::string& pem) {
    std::unique_ptr<BIO, FreeMemBio> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return std::unique_ptr<EVP_PKEY, FreePrivateKey>(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

// SHA-256 of the DER form, computed here from the PEM text alone.
std::string derSha256(X509* cert) {
    // A null pointer makes i2d_X509 allocate the buffer itself, which then has to be released with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(der, static_cast<std::size_t>(length), digest, &size, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    // The 32 raw bytes, not hex digits. The size is passed along because a digest may contain zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(digest), size);
}

class GenerateCertTest : public CoreFixture {
protected:
    // The server has to be started before the stub is made for it.
    void SetUp() override {
        CoreFixture::SetUp();
        startApiServer();
        m_stub = apiStub();
    }
    grpc::Status generate(const std::string& domain, x::api::GenerateCertResponse& reply) {
        x::api::GenerateCertRequest request;
        request.set_domain(domain);
        return m_stub->GenerateCert(callContext().get(), request, &reply);
    }

    std::unique_ptr<x::api::Api::Stub> m_stub;
};

TEST_F(GenerateCertTest, ASelfSignedCertificateForTheDomainWithItsDerHash) {
    x::api::GenerateCertResponse reply;
    const auto status = generate("k3x9.example.org", reply);
    ASSERT_TRUE(status.ok()) << status.error_message();
    const auto cert = certificateOf(reply.cert());
    const auto key = keyOf(reply.key());
    ASSERT_TRUE(cert && key);
    EXPECT_EQ(X509_check_private_key(cert.get(), key.get()), 1) << "the key is the certificate's";
    EXPECT_EQ(X509_check_host(cert.get(), "k3x9.example.org", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(cert.get(), "other.example.org", 0, 0, nullptr), 0);
    // The comparison gives 0 for equal names. Equal issuer and subject only claim self-signing;
    // the X509_verify below proves it.
    EXPECT_EQ(X509_NAME_cmp(X509_get_issuer_name(cert.get()), X509_get_subject_name(cert.get())), 0);
    EXPECT_EQ(X509_verify(cert.get(), key.get()), 1) << "signed with its own key";
    EXPECT_EQ(reply.certhash(), derSha256(cert.get()));

    x::api::GenerateCertResponse again;
    ASSERT_TRUE(generate("k3x9.example.org", again).ok());
    EXPECT_NE(again.certhash(), reply.certhash()) << "every call makes a new key";
}

TEST_F(GenerateCertTest, ANameThatIsNoPlainHostNameIsRefused) {
    // The last name has 254 characters, one more than the 253 that a DNS name may have in text
    // form.
    for (const std::string& domain : std::vector<std::string>{"", "a.com,IP:1.2.3.4", "a.com:443", ".a.com", "a..com", "a com",
                                                               std::string(254, 'a')}) {
        SCOPED_TRACE(domain);
        x::api::GenerateCertResponse reply;
        const auto status = generate(domain, reply);
        EXPECT_EQ(status.error_code(), StatusCode::INVALID_ARGUMENT);
        EXPECT_EQ(status.error_message(), "invalid domain");
    }
}

} // namespace
} // namespace devcore::tests
