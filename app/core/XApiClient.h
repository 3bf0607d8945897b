#pragma once

#include "GeoFilePaths.h"
#include "ServerStream.h"
#include "SharedPromise.h"
#include "Subscription.h"
#include "UpdateSubscriptionReply.h"
#include "YxStatus.h"

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace grpc {
class Channel;
}

namespace core_api {
class ApiClient;
class CallTracker;
}

namespace engine {
class AppError;
template <typename T>
class ReplayStream;
}

namespace core {

class GeoDataDownloader;
class XApiClientNotices;
class YxStatusPushes;

// The application's one client of the core's API server (x.api.Api). Every operation first
// waits until the client is ready; after a failed start each fails with the start error, for
// the rest of the run. UI thread only.
class XApiClient {
public:
    // notices may be null while no user messages can be shown.
    explicit XApiClient(GeoFilePaths geoFiles, XApiClientNotices* notices = nullptr);
    ~XApiClient();
    XApiClient(const XApiClient&) = delete;
    XApiClient& operator=(const XApiClient&) = delete;

    // The geo data service is made after this client; lookupGeoIp uses it once set.
    void setGeoDataDownloader(GeoDataDownloader* downloader);
    // A geo download failed: said once until a download that a lookup makes works again.
    void tellGeoDataFailure(const engine::AppError& error);

    // Set once by startXApiClient, with a channel made with calls().
    void open(std::shared_ptr<grpc::Channel> channel, quint16 port);
    const std::shared_ptr<core_api::CallTracker>& calls() const { return m_calls; }
    void failStart(const engine::AppError& error);
    void followTunnelStatus(const engine::ReplayStream<CoreStatusEvent>& statusStream);

    bool isReady() const;
    // Completes when the client is ready; fails with the start error.
    QCoro::Task<> waitUntilReady();
    quint16 port() const { return m_port; }
    const GeoFilePaths& geoFiles() const { return m_geoFiles; }
    XApiClientNotices* notices() const { return m_notices; }

    QCoro::Task<> uploadLog(x::api::UploadLogRequest request);
    // The stream is returned without waiting for its first message.
    QCoro::Task<core_api::ServerStream<x::api::SpeedTestResponse>> speedTest(
        x::api::SpeedTestRequest request);
    QCoro::Task<x::api::DecodeResponse> decode(QString text);
    QCoro::Task<x::api::HandlerUsableResponse> handlerUsable(x::api::HandlerUsableRequest request);
    // Waits until ready, then gives the RPC client itself, for threads of the caller's own that
    // make blocking calls; it keeps its channel while they hold it. Fails like the operations.
    QCoro::Task<std::shared_ptr<const core_api::ApiClient>> apiForThreads();
    QCoro::Task<core_api::UpdateSubscriptionReply> updateSubscription(x::api::UpdateSubscriptionRequest request);
    // encodedRequest: a DownloadRequest as it goes on the wire.
    QCoro::Task<x::api::DownloadResponse> download(std::vector<std::shared_ptr<const std::string>> encodedRequest);
    QCoro::Task<> processGeoFiles();
    QCoro::Task<bool> defaultNicHasGlobalV6();
    // Fetches the geo files first when geoip.dat is missing.
    QCoro::Task<x::api::GeoIPResponse> lookupGeoIp(x::api::GeoIPRequest request);

    // The live status of a server, opened at once: fails when the client does not exist yet.
    core_api::ServerStream<x::api::MonitorServerResponse> monitorServer(x::api::MonitorServerRequest request);
    // The server's host key, asked for at once: fails when the client does not exist yet.
    QCoro::Task<QByteArray> getServerPublicKey(x::api::ServerSshConfig config);
    // Restart or shut down a server; waits for the client like the other operations.
    QCoro::Task<> serverAction(x::api::ServerActionRequest request);
    // A self-signed certificate and key for the domain, with the hash clients pin it under.
    QCoro::Task<x::api::GenerateCertResponse> generateCert(QString domain);
    // Places files and the two server configurations on a server; waits for the client. A stop
    // request cancels the call.
    QCoro::Task<> deploy(x::api::DeployRequest request, std::stop_token stop = {});

    // The end of the run, in this order: cancelCalls() cancels every call and stream, and every
    // one made later; once hasOpenCalls() is false gRPC has let go of all of them, and
    // closeChannel() drops the channel on this thread. Operations then fail.
    void cancelCalls();
    bool hasOpenCalls() const;
    void closeChannel();

    // Tells the API server whether the tunnel runs: connected and disconnected only, once the
    // client is ready. Not awaited; the pushes reach the server in order and replies are ignored.
    void pushTunnelStatusToApi(const CoreStatusEvent& event);

private:
    QCoro::Task<> fetchMissingGeoData();
    // The RPC client, or an error while it does not exist or once it is closed.
    core_api::ApiClient& existingApi() const;

    GeoFilePaths m_geoFiles;
    XApiClientNotices* m_notices = nullptr;
    GeoDataDownloader* m_geoDownloader = nullptr;
    // The last geo download failed and the user was told: lookups that try again do so quietly
    // until one works.
    bool m_geoFailureShown = false;
    engine::SharedPromise<void> m_ready;
    std::shared_ptr<core_api::CallTracker> m_calls;
    std::shared_ptr<grpc::Channel> m_channel;
    std::shared_ptr<core_api::ApiClient> m_api;
    std::shared_ptr<YxStatusPushes> m_statusPushes;
    quint16 m_port = 0;
    engine::Subscription m_statusSubscription;
};

} // namespace core
