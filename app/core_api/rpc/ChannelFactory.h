#pragma once

#include <QtGlobal>

#include <memory>
#include <string>

namespace grpc {
class Channel;
}

namespace core_api {

// The certificate pair that the core library generates: PEM certificate and PEM private key.
struct CertificatePair {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A TLS channel to the core on 127.0.0.1:port. The pair is the client's identity and its only
// trusted root, so only a server holding that certificate (or one it issued) is accepted.
std::shared_ptr<grpc::Channel> createCoreChannel(const CertificatePair& pair, quint16 port);

} // namespace core_api
