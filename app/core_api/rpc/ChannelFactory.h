#pragma once

#include <QtGlobal>

#include <memory>
#include <string>

namespace grpc {
class Channel;
}

namespace core_api {

class CallTracker;

// The certificate pair that the core library generates: PEM certificate and PEM private key.
struct CertificatePair {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A TLS channel to the core on 127.0.0.1:port. The pair is the client's identity and its only
// trusted root, so only a server holding that certificate (or one it issued) is accepted.
// With calls, every call of the channel is followed by that tracker.
std::shared_ptr<grpc::Channel> createCoreChannel(const CertificatePair& pair, quint16 port,
                                                 std::shared_ptr<CallTracker> calls = nullptr);

} // namespace core_api
