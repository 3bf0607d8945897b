#pragma once

#include "ServerStream.h"
#include "UpdateSubscriptionReply.h"

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace grpc {
class Channel;
}

namespace core_api {

// Calls where a hung core would leave the user waiting end at these deadlines; the others
// have none.
struct ApiDeadlines {
    std::chrono::milliseconds handlerUsable = std::chrono::seconds(20);
    std::chrono::milliseconds geoIp = std::chrono::seconds(60);
    std::chrono::milliseconds decode = std::chrono::seconds(60);
    std::chrono::milliseconds updateSubscription = std::chrono::minutes(10);
    // Placing a few small files: a server whose SSH or SFTP stops answering would spin for good.
    std::chrono::milliseconds deploy = std::chrono::minutes(2);
};

// Client of the core's API server, x.api.Api: one operation per RPC. Calls start at once and
// any number may be in flight; tasks resume on the UI thread. A failed call throws
// engine::AppError with the status message as text and the gRPC status code as code().
class ApiClient {
public:
    explicit ApiClient(std::shared_ptr<grpc::Channel> channel, ApiDeadlines deadlines = {});
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    QCoro::Task<x::api::Receipt> updateYxStatus(const x::api::UpdateYxStatusRequest& request);
    QCoro::Task<x::api::DefaultNICHasGlobalV6Response> defaultNICHasGlobalV6(
        const x::api::DefaultNICHasGlobalV6Request& request);
    QCoro::Task<x::api::DownloadResponse> download(const x::api::DownloadRequest& request);
    // The same with the request already encoded, in parts sent one after another as they are:
    // a fallback's nodes run to megabytes and are shared by several requests, never copied.
    using EncodedPart = std::shared_ptr<const std::string>;
    QCoro::Task<x::api::DownloadResponse> downloadEncoded(std::vector<EncodedPart> request);
    QCoro::Task<x::api::ProcessGeoFilesResponse> processGeoFiles(
        const x::api::ProcessGeoFilesRequest& request);
    QCoro::Task<x::api::HandlerUsableResponse> handlerUsable(
        const x::api::HandlerUsableRequest& request);
    // The same call for a thread of the caller's own (never the UI thread nor one of gRPC's):
    // blocks until the answer, or throws; a stop request cancels it. Safe from any such thread.
    x::api::HandlerUsableResponse handlerUsableBlocking(const x::api::HandlerUsableRequest& request,
                                                        std::stop_token stop) const;
    QCoro::Task<UpdateSubscriptionReply> updateSubscription(const x::api::UpdateSubscriptionRequest& request);
    QCoro::Task<x::api::UploadLogResponse> uploadLog(const x::api::UploadLogRequest& request);
    QCoro::Task<x::api::GeoIPResponse> geoIP(const x::api::GeoIPRequest& request);
    ServerStream<x::api::MonitorServerResponse> monitorServer(
        const x::api::MonitorServerRequest& request);
    QCoro::Task<x::api::GetServerPublicKeyResponse> getServerPublicKey(
        const x::api::GetServerPublicKeyRequest& request);
    // Build the request with serverActionRequest(): an unset action means shut down.
    QCoro::Task<x::api::ServerActionResponse> serverAction(
        const x::api::ServerActionRequest& request);
    QCoro::Task<x::api::DeployResponse> deploy(const x::api::DeployRequest& request);
    // The same; a stop request cancels the call.
    QCoro::Task<x::api::DeployResponse> deploy(const x::api::DeployRequest& request, std::stop_token stop);
    QCoro::Task<x::api::GenerateCertResponse> generateCert(
        const x::api::GenerateCertRequest& request);
    ServerStream<x::api::SpeedTestResponse> speedTest(const x::api::SpeedTestRequest& request);
    QCoro::Task<x::api::DecodeResponse> decode(const x::api::DecodeRequest& request);

private:
    std::shared_ptr<grpc::Channel> m_channel;
    ApiDeadlines m_deadlines;
};

} // namespace core_api
