/*
 * Wires the service to its gRPC server: two of the service's methods are wrapped as raw calls, and
 * the loopback server is given both along with the service itself. Members are built in the order
 * the class declares them, so the service exists before the calls that refer to it, and both
 * before the server.
 */
#include "ApiServer.h"

namespace devcore {
namespace {

// A raw method of the service, requested on the server's queue and answered by the service.
template <typename RequestMethod, typename AnswerMethod>
RawUnaryCalls rawCalls(ApiService& service, RequestMethod request, AnswerMethod answer) {
    // The lambdas hold the service by reference, so it must outlive the returned calls.
    return RawUnaryCalls(
        [&service, request](grpc::ServerContext& context, grpc::ByteBuffer& bytes, RawUnaryCalls::Writer& writer,
                            grpc::ServerCompletionQueue& queue, void* tag) {
            (service.*request)(&context, &bytes, &writer, &queue, &queue, tag);
        },
        [&service, answer](grpc::ByteBuffer& bytes, grpc::ByteBuffer& reply, const std::function<bool()>& cancelled) {
            return (service.*answer)(bytes, reply, cancelled);
        });
}

} // namespace

ApiServer::ApiServer(const std::string& address, const TlsPair& identity, Controls& controls,
                     RpcGate& gate, const std::string& dbPath)
    : m_address(address),
      m_service(controls, gate, dbPath),
      m_subscriptionCalls(
          rawCalls(m_service, &ApiService::RequestUpdateSubscription, &ApiService::updateSubscription)),
      m_downloadCalls(rawCalls(m_service, &ApiService::RequestDownload, &ApiService::download)),
      m_server(std::make_unique<LoopbackServer>(address, identity, identity.certificatePem, m_service,
                                                std::vector<AsyncServing*>{&m_subscriptionCalls, &m_downloadCalls})) {}

} // namespace devcore
