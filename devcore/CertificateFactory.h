#pragma once

#include <chrono>
#include <string>

namespace devcore {

struct TlsPair {
    std::string certificatePem;
    std::string keyPem;
};

// A server certificate for one domain, with the SHA-256 of its DER form, under which clients
// pin it.
struct DomainCertificate {
    TlsPair pair;
    std::string sha256;
};

// Self-signed EC P-256 certificates for the loopback servers: usable as server and client
// certificate and as its own trust root, named 127.0.0.1 and localhost. Throws
// std::runtime_error with OpenSSL's text when generation fails.
class CertificateFactory {
public:
    static constexpr std::chrono::hours defaultValidity{24 * 3653};

    static TlsPair generate(std::chrono::hours validity = defaultValidity);
    // Self-signed, for the domain only. Throws std::invalid_argument("invalid domain") for a
    // name that is not a plain host name.
    static DomainCertificate generateForDomain(const std::string& domain,
                                               std::chrono::hours validity = defaultValidity);
};

} // namespace devcore
