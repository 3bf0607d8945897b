#include "ChannelFactory.h"

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

namespace core_api {

namespace {
// Node lists and subscription replies easily pass gRPC's default of 4 MiB.
constexpr int kMaxReceiveBytes = 64 * 1024 * 1024;

// Channels come and go with the tunnel. When the last gRPC object of the process goes, gRPC shuts
// down on a thread of its own, and starting it again meanwhile aborts inside gRPC; so once started
// it stays up until the process ends.
void keepGrpcStarted() {
    static const bool started = [] {
        grpc_init();
        return true;
    }();
    (void)started;
}
} // namespace

std::shared_ptr<grpc::Channel> createCoreChannel(const CertificatePair& pair, quint16 port) {
    keepGrpcStarted();

    grpc::SslCredentialsOptions tls;
    tls.pem_root_certs = pair.certificatePem;
    tls.pem_cert_chain = pair.certificatePem;
    tls.pem_private_key = pair.privateKeyPem;

    // gRPC's defaults otherwise: in particular no keep-alive pings.
    grpc::ChannelArguments arguments;
    arguments.SetMaxReceiveMessageSize(kMaxReceiveBytes);

    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(tls),
                                     arguments);
}

} // namespace core_api
