#include "ApiServer.h"

namespace devcore {

ApiServer::ApiServer(const std::string& address, const TlsPair& identity, Controls& controls,
                     RpcGate& gate, const std::string& dbPath)
    : m_address(address),
      m_service(controls, gate, dbPath),
      m_subscriptionCalls(
          [this](grpc::ServerContext& context, grpc::ByteBuffer& request, RawUnaryCalls::Writer& writer,
                 grpc::ServerCompletionQueue& queue, void* tag) {
              m_service.RequestUpdateSubscription(&context, &request, &writer, &queue, &queue, tag);
          },
          [this](grpc::ByteBuffer& request, grpc::ByteBuffer& reply, const std::function<bool()>& cancelled) {
              return m_service.updateSubscription(request, reply, cancelled);
          }),
      m_downloadCalls(
          [this](grpc::ServerContext& context, grpc::ByteBuffer& request, RawUnaryCalls::Writer& writer,
                 grpc::ServerCompletionQueue& queue, void* tag) {
              m_service.RequestDownload(&context, &request, &writer, &queue, &queue, tag);
          },
          [this](grpc::ByteBuffer& request, grpc::ByteBuffer& reply, const std::function<bool()>& cancelled) {
              return m_service.download(request, reply, cancelled);
          }),
      m_server(std::make_unique<LoopbackServer>(address, identity, identity.certificatePem, m_service,
                                                std::vector<AsyncServing*>{&m_subscriptionCalls, &m_downloadCalls})) {}

} // namespace devcore
