/*
 * Opens the TLS channel to the core on the loopback address. With a call tracker, the channel is
 * created with an interceptor factory that reports its calls; without one it is a plain channel.
 */
#include "ChannelFactory.h"

#include "CallTracker.h"
#include "GrpcRuntime.h"

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/client_interceptor.h>

#include <vector>

namespace core_api {

namespace {
// Node lists and subscription replies easily pass gRPC's default of 4 MiB.
constexpr int kMaxReceiveBytes = 64 * 1024 * 1024;
} // namespace

std::shared_ptr<grpc::Channel> createCoreChannel(const CertificatePair& pair, quint16 port,
                                                 std::shared_ptr<CallTracker> calls) {
    keepGrpcStarted();

    grpc::SslCredentialsOptions tls;
    tls.pem_root_certs = pair.certificatePem;
    tls.pem_cert_chain = pair.certificatePem;
    tls.pem_private_key = pair.privateKeyPem;

    // gRPC's defaults otherwise: in particular no keep-alive pings.
    grpc::ChannelArguments arguments;
    // The limit of 67,108,864 bytes applies to one message; a larger one fails its call instead of
    // being cut short.
    arguments.SetMaxReceiveMessageSize(kMaxReceiveBytes);

    const std::string target = "127.0.0.1:" + std::to_string(port);
    if (!calls) return grpc::CreateCustomChannel(target, grpc::SslCredentials(tls), arguments);
    std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
    // Unique pointers cannot be copied, so the vector is filled by push_back rather than from an
    // initialiser list.
    interceptors.push_back(trackingInterceptors(std::move(calls)));
    return grpc::experimental::CreateCustomChannelWithInterceptors(target, grpc::SslCredentials(tls), arguments,
                                                                  std::move(interceptors));
}

} // namespace core_api
