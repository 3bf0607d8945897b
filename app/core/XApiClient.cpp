/*
 * Puts the application's calls to the core's API server behind one readiness promise. open stores
 * the channel, the RPC client and the status pusher, then completes the promise; failStart
 * completes it with an error instead. Most operations await that promise, fetch the client through
 * existingApi and forward the request, while monitorServer and getServerPublicKey skip the wait.
 * Country lookups may first run a geo data download, whose failure is shown to the user but does
 * not stop the lookup. At the end of the run cancelCalls closes the call tracker, which makes
 * existingApi throw, and closeChannel then releases the objects.
 */
#include "XApiClient.h"

#include "ApiClient.h"
#include "CallTracker.h"
#include "GeoDataDownloader.h"
#include "Log.h"
#include "Stream.h"
#include "XApiClientNotices.h"
#include "YxStatusPushes.h"

#include <QFileInfo>

#include <utility>

namespace core {

// The call tracker exists from construction because the channel later given to open is made with
// it.
XApiClient::XApiClient(GeoFilePaths geoFiles, XApiClientNotices* notices)
    : m_geoFiles(std::move(geoFiles)), m_notices(notices), m_calls(std::make_shared<core_api::CallTracker>()) {}

XApiClient::~XApiClient() = default;

// The pointer is not owned. While it is null, a lookup that needs the geo files treats the
// download as failed and carries on.
void XApiClient::setGeoDataDownloader(GeoDataDownloader* downloader) {
    m_geoDownloader = downloader;
}

void XApiClient::open(std::shared_ptr<grpc::Channel> channel, quint16 port) {
    if (m_ready.isReady()) return;
    m_channel = std::move(channel);
    m_api = std::make_shared<core_api::ApiClient>(m_channel);
    m_statusPushes = std::make_shared<YxStatusPushes>(m_api);
    m_port = port;
    // Comes last, so that operations resumed by it find the client and the port already in place.
    m_ready.setValue();
}

void XApiClient::cancelCalls() {
    // Dropped first, so no further tunnel status starts a push while the calls are being
    // cancelled.
    m_statusSubscription = {};
    m_calls->closeAndCancel();
}

bool XApiClient::hasOpenCalls() const { return m_calls->openCalls() > 0; }

void XApiClient::closeChannel() {
    // These are released in the reverse of the order in which open made them.
    m_statusPushes.reset();
    m_api.reset();
    m_channel.reset();
}

// Waiting operations rethrow this error from m_ready.wait() and never reach existingApi. The two
// that do not wait report "not started" instead, because m_api stays null.
void XApiClient::failStart(const engine::AppError& error) {
    m_ready.setError(error);
}

bool XApiClient::isReady() const {
    // m_ready is not reset at the end of the run, so m_api shows whether closeChannel has run.
    return m_ready.isReady() && m_api;
}

void XApiClient::followTunnelStatus(const engine::ReplayStream<CoreStatusEvent>& statusStream) {
    // The callback captures this. The subscription is the last member and so is destroyed first,
    // before the members the callback uses.
    m_statusSubscription =
        statusStream.subscribe([this](const CoreStatusEvent& event) { pushTunnelStatusToApi(event); });
}

void XApiClient::pushTunnelStatusToApi(const CoreStatusEvent& event) {
    // Before open and after closeChannel the event is dropped, not kept for later.
    if (!m_statusPushes) return;
    if (event.status == YxStatus::connected) m_statusPushes->push(true);
    else if (event.status == YxStatus::disconnected) m_statusPushes->push(false);
}

QCoro::Task<> XApiClient::uploadLog(x::api::UploadLogRequest request) {
    // existingApi must come after the wait: open creates the client, and the run may have ended by
    // the time this resumes. The other waiting operations follow the same order.
    co_await m_ready.wait();
    co_await existingApi().uploadLog(std::move(request));
}

QCoro::Task<core_api::ServerStream<x::api::SpeedTestResponse>> XApiClient::speedTest(
    x::api::SpeedTestRequest request) {
    co_await m_ready.wait();
    co_return existingApi().speedTest(std::move(request));
}

QCoro::Task<x::api::DecodeResponse> XApiClient::decode(QString text) {
    co_await m_ready.wait();
    x::api::DecodeRequest request;
    request.set_data(text.toStdString());
    co_return co_await existingApi().decode(std::move(request));
}

QCoro::Task<x::api::HandlerUsableResponse> XApiClient::handlerUsable(x::api::HandlerUsableRequest request) {
    co_await m_ready.wait();
    co_return co_await existingApi().handlerUsable(std::move(request));
}

QCoro::Task<std::shared_ptr<const core_api::ApiClient>> XApiClient::apiForThreads() {
    co_await m_ready.wait();
    existingApi();  // throws while there is none, or once it is closed
    co_return std::shared_ptr<const core_api::ApiClient>(m_api);
}

QCoro::Task<core_api::UpdateSubscriptionReply> XApiClient::updateSubscription(
    x::api::UpdateSubscriptionRequest request) {
    co_await m_ready.wait();
    co_return co_await existingApi().updateSubscription(std::move(request));
}

QCoro::Task<x::api::DownloadResponse> XApiClient::download(std::vector<std::shared_ptr<const std::string>> encodedRequest) {
    co_await m_ready.wait();
    co_return co_await existingApi().downloadEncoded(std::move(encodedRequest));
}

QCoro::Task<> XApiClient::processGeoFiles() {
    co_await m_ready.wait();
    x::api::ProcessGeoFilesRequest request;
    // Domain and address codes are separate lists; only "cn" and "private" are in both.
    for (const char* code : {"cn", "apple-cn", "google-cn", "tld-cn", "private", "category-games", "gfw"})
        request.add_geositecodes(code);
    for (const char* code : {"cn", "private", "telegram", "google", "facebook", "twitter", "tor"})
        request.add_geoipcodes(code);
    // The core receives paths, not contents: the full files as sources and the simplified ones as
    // destinations.
    request.set_geositepath(m_geoFiles.geosite.toStdString());
    request.set_geoippath(m_geoFiles.geoip.toStdString());
    request.set_dstgeositepath(m_geoFiles.geositeSimplified.toStdString());
    request.set_dstgeoippath(m_geoFiles.geoipSimplified.toStdString());
    co_await existingApi().processGeoFiles(std::move(request));
}

QCoro::Task<bool> XApiClient::defaultNicHasGlobalV6() {
    co_await m_ready.wait();
    const auto response = co_await existingApi().defaultNICHasGlobalV6({});
    engine::logInfo(QStringLiteral("defaultNICHasGlobalV6: ") +
                    (response.hasglobalv6() ? QStringLiteral("true") : QStringLiteral("false")));
    co_return response.hasglobalv6();
}

QCoro::Task<x::api::GeoIPResponse> XApiClient::lookupGeoIp(x::api::GeoIPRequest request) {
    co_await m_ready.wait();
    // Only geoip.dat is tested, and again on each lookup, so once the file exists no lookup starts
    // a download.
    if (!QFileInfo::exists(m_geoFiles.geoip)) co_await fetchMissingGeoData();
    co_return co_await existingApi().geoIP(std::move(request));
}

core_api::ApiClient& XApiClient::existingApi() const {
    // Tested before m_api, so that after closeChannel the error still says closed rather than not
    // started.
    if (m_calls->isClosed()) throw engine::AppError(QStringLiteral("The core's API client is closed"));
    if (!m_api) throw engine::AppError(QStringLiteral("The core's API client is not started"));
    return *m_api;
}

core_api::ServerStream<x::api::MonitorServerResponse> XApiClient::monitorServer(
    x::api::MonitorServerRequest request) {
    // This is not a coroutine, so an error from existingApi is thrown straight at the caller;
    // getServerPublicKey delivers it through its task.
    return existingApi().monitorServer(request);
}

QCoro::Task<QByteArray> XApiClient::getServerPublicKey(x::api::ServerSshConfig config) {
    core_api::ApiClient& api = existingApi();
    x::api::GetServerPublicKeyRequest request;
    *request.mutable_sshconfig() = std::move(config);
    const auto response = co_await api.getServerPublicKey(request);
    co_return QByteArray::fromStdString(response.publickey());
}

QCoro::Task<> XApiClient::waitUntilReady() { co_await m_ready.wait(); }

QCoro::Task<> XApiClient::serverAction(x::api::ServerActionRequest request) {
    co_await m_ready.wait();
    co_await existingApi().serverAction(request);
}

QCoro::Task<x::api::GenerateCertResponse> XApiClient::generateCert(QString domain) {
    co_await m_ready.wait();
    x::api::GenerateCertRequest request;
    request.set_domain(domain.toStdString());
    co_return co_await existingApi().generateCert(request);
}

QCoro::Task<> XApiClient::deploy(x::api::DeployRequest request, std::stop_token stop) {
    co_await m_ready.wait();
    // The stop token goes to the call alone; it does not cut short the wait for readiness above.
    co_await existingApi().deploy(request, std::move(stop));
}

// Each lookup without the file tries the download (lookups at the same time share one), but a
// failure is told once: every action that looks up a country would repeat it otherwise.
QCoro::Task<> XApiClient::fetchMissingGeoData() {
    // Copied before the download because the flag can change while it runs; the ended notice must
    // match the downloading one.
    const bool quiet = m_geoFailureShown;
    if (m_notices && !quiet) m_notices->geoDataDownloading();
    std::optional<engine::AppError> failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed
        // download.
        if (!m_geoDownloader) throw engine::AppError(QStringLiteral("no geo data service"));
        co_await m_geoDownloader->downloadGeo();
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (m_notices && !quiet) m_notices->geoDataDownloadEnded();
    if (!failure) {
        // A working download makes the next failure visible to the user again.
        m_geoFailureShown = false;
        co_return;
    }
    // The lookup still goes on with whatever the core has.
    engine::logError(QStringLiteral("downloadAndProcessGeo error"), *failure);
    tellGeoDataFailure(*failure);
}

void XApiClient::tellGeoDataFailure(const engine::AppError& error) {
    // exchange returns the old flag and sets it: the first failure reads false and is shown, the
    // second reads true and stays silent. With null notices the flag is left alone.
    if (m_notices && !std::exchange(m_geoFailureShown, true)) m_notices->geoDataDownloadFailed(error);
}

} // namespace core
