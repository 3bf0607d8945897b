#pragma once

#include "NodeTestAnswers.h"

#include "x/api/api.grpc.pb.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace devcore {

class Controls;
class RpcGate;

// x.api.Api as the development core answers it: state is kept only as far as tests read it.
// UpdateSubscription and Download are served raw (see RawUnaryCalls): the first so that its
// reply's bytes are written here and millions of failed lines are never a protobuf string each,
// the second so that a request through tens of thousands of nodes is not decoded whole.
class ApiService final
    : public x::api::Api::WithRawMethod_Download<x::api::Api::WithRawMethod_UpdateSubscription<x::api::Api::Service>> {
public:
    // dbPath: the client's database file, where subscriptions are read and their nodes written.
    ApiService(Controls& controls, RpcGate& gate, std::string dbPath);

    // The last UpdateYxStatus.on, nothing before the first.
    std::optional<bool> lastYxStatus() const;

    grpc::Status UpdateYxStatus(grpc::ServerContext* context,
                                const x::api::UpdateYxStatusRequest* request,
                                x::api::Receipt* reply) override;
    grpc::Status DefaultNICHasGlobalV6(grpc::ServerContext* context,
                                       const x::api::DefaultNICHasGlobalV6Request* request,
                                       x::api::DefaultNICHasGlobalV6Response* reply) override;
    grpc::Status ProcessGeoFiles(grpc::ServerContext* context,
                                 const x::api::ProcessGeoFilesRequest* request,
                                 x::api::ProcessGeoFilesResponse* reply) override;
    grpc::Status HandlerUsable(grpc::ServerContext* context,
                               const x::api::HandlerUsableRequest* request,
                               x::api::HandlerUsableResponse* reply) override;
    grpc::Status UploadLog(grpc::ServerContext* context, const x::api::UploadLogRequest* request,
                           x::api::UploadLogResponse* reply) override;
    grpc::Status GeoIP(grpc::ServerContext* context, const x::api::GeoIPRequest* request,
                       x::api::GeoIPResponse* reply) override;
    grpc::Status MonitorServer(grpc::ServerContext* context,
                               const x::api::MonitorServerRequest* request,
                               grpc::ServerWriter<x::api::MonitorServerResponse>* writer) override;
    grpc::Status GetServerPublicKey(grpc::ServerContext* context,
                                    const x::api::GetServerPublicKeyRequest* request,
                                    x::api::GetServerPublicKeyResponse* reply) override;
    grpc::Status ServerAction(grpc::ServerContext* context,
                              const x::api::ServerActionRequest* request,
                              x::api::ServerActionResponse* reply) override;
    grpc::Status Deploy(grpc::ServerContext* context, const x::api::DeployRequest* request,
                        x::api::DeployResponse* reply) override;
    grpc::Status GenerateCert(grpc::ServerContext* context,
                              const x::api::GenerateCertRequest* request,
                              x::api::GenerateCertResponse* reply) override;
    grpc::Status SpeedTest(grpc::ServerContext* context, const x::api::SpeedTestRequest* request,
                           grpc::ServerWriter<x::api::SpeedTestResponse>* writer) override;
    grpc::Status Decode(grpc::ServerContext* context, const x::api::DecodeRequest* request,
                        x::api::DecodeResponse* reply) override;

    // UpdateSubscription's request and reply as bytes; the request is cleared once read.
    grpc::Status updateSubscription(grpc::ByteBuffer& request, grpc::ByteBuffer& reply,
                                    const std::function<bool()>& cancelled);
    // Download's, the same way. Only the first nodes of the request are decoded: the journal
    // shows no more, and the answer names the first.
    grpc::Status download(grpc::ByteBuffer& request, grpc::ByteBuffer& reply, const std::function<bool()>& cancelled);

private:
    Controls& m_controls;
    RpcGate& m_gate;
    const std::string m_dbPath;
    NodeTestAnswers m_nodeTests;
    mutable std::mutex m_mutex;
    std::optional<bool> m_lastYxStatus;
};

} // namespace devcore
