/*
 * Sends the operations of the x.api.Api service over one shared gRPC channel. A typical method
 * encodes its request and passes the bytes, the RPC path and a deadline to a helper that yields a
 * task; the streaming methods return a ServerStream and pass no deadline. Exceptions to the
 * pattern are updateSubscription, which decodes its reply in a special way, downloadEncoded, which
 * assembles the body from ready-made parts, and handlerUsableBlocking, which waits on the calling
 * thread.
 */
#include "ApiClient.h"

#include "ReplyWithLines.h"
#include "StreamCall.h"
#include "UnaryCall.h"

#include <memory>
#include <optional>
#include <string>

namespace core_api {

using namespace x::api;

namespace {
constexpr std::optional<std::chrono::milliseconds> kNoDeadline;

// The arguments are taken by value because a coroutine keeps them in its frame; references to the
// caller's objects could dangle once it suspends.
QCoro::Task<UpdateSubscriptionReply> callUpdateSubscription(std::shared_ptr<grpc::Channel> channel,
                                                            grpc::ByteBuffer request,
                                                            std::optional<std::chrono::milliseconds> timeout) {
    detail::UnaryCall call(std::move(channel), "/x.api.Api/UpdateSubscription", std::move(request), timeout);
    const grpc::ByteBuffer bytes = co_await call;
    UpdateSubscriptionReply reply;
    // The failed nodes come back as a separate result, picked out by their field number, while
    // reply.summary is filled through the last argument.
    reply.failedNodes = detail::decodeReplyWithLines(bytes, UpdateSubscriptionResponse::kFailedNodesFieldNumber,
                                                     reply.summary);
    co_return reply;
}
} // namespace

// The deadlines are copied, so they stay fixed for the client's lifetime.
ApiClient::ApiClient(std::shared_ptr<grpc::Channel> channel, ApiDeadlines deadlines)
    : m_channel(std::move(channel)), m_deadlines(deadlines) {}

ApiClient::~ApiClient() = default;

// The request is encoded before the method returns, so the caller may change or destroy its
// message while the call is under way.
QCoro::Task<Receipt> ApiClient::updateYxStatus(const UpdateYxStatusRequest& request) {
    return detail::callUnary<Receipt>(m_channel, "/x.api.Api/UpdateYxStatus",
                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<DefaultNICHasGlobalV6Response> ApiClient::defaultNICHasGlobalV6(
    const DefaultNICHasGlobalV6Request& request) {
    return detail::callUnary<DefaultNICHasGlobalV6Response>(
        m_channel, "/x.api.Api/DefaultNICHasGlobalV6", detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<DownloadResponse> ApiClient::download(const DownloadRequest& request) {
    // The whole encoding travels as a single part; a request holding only default values encodes
    // to nothing and is skipped as empty.
    return downloadEncoded({std::make_shared<const std::string>(request.SerializeAsString())});
}

QCoro::Task<DownloadResponse> ApiClient::downloadEncoded(std::vector<EncodedPart> request) {
    std::vector<grpc::Slice> slices;
    slices.reserve(request.size());
    for (EncodedPart& part : request) {
        // Null and empty parts add nothing to the body. If none is left, the body is empty, which
        // protobuf reads as a message of defaults.
        if (!part || part->empty()) continue;
        // Each slice keeps its part alive until gRPC is done with it.
        auto holder = std::make_unique<EncodedPart>(std::move(part));
        // This refers to the string itself, not to the pointer in the holder, so it stays valid
        // after the release below.
        const std::string& bytes = **holder;
        // The slice borrows the string's memory instead of copying it. Its callback deletes the
        // kept shared pointer, which drops only this request's share, so other requests using the
        // same part are unaffected.
        slices.emplace_back(const_cast<char*>(bytes.data()), bytes.size(),
                            [](void* kept) { std::unique_ptr<EncodedPart>(static_cast<EncodedPart*>(kept)); },
                            holder.release());
    }
    // The slices follow one another with nothing between them, and protobuf merges joined
    // encodings: two entries of a repeated field in one part and three in the next arrive as five.
    return detail::callUnary<DownloadResponse>(m_channel, "/x.api.Api/Download",
                                               grpc::ByteBuffer(slices.data(), slices.size()), kNoDeadline);
}

QCoro::Task<ProcessGeoFilesResponse> ApiClient::processGeoFiles(
    const ProcessGeoFilesRequest& request) {
    return detail::callUnary<ProcessGeoFilesResponse>(m_channel, "/x.api.Api/ProcessGeoFiles",
                                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<HandlerUsableResponse> ApiClient::handlerUsable(const HandlerUsableRequest& request) {
    return detail::callUnary<HandlerUsableResponse>(m_channel, "/x.api.Api/HandlerUsable",
                                                    detail::encodeRequest(request),
                                                    m_deadlines.handlerUsable);
}

// Uses the same RPC and deadline as handlerUsable but decodes the raw bytes here. It only reads
// members set by the constructor, so several threads can call it at once.
HandlerUsableResponse ApiClient::handlerUsableBlocking(const HandlerUsableRequest& request,
                                                     std::stop_token stop) const {
    const grpc::ByteBuffer bytes =
        detail::callUnaryBlocking(m_channel, "/x.api.Api/HandlerUsable", detail::encodeRequest(request),
                                  m_deadlines.handlerUsable, std::move(stop));
    HandlerUsableResponse reply;
    detail::decodeReply(bytes, reply);
    return reply;
}

QCoro::Task<UpdateSubscriptionReply> ApiClient::updateSubscription(const UpdateSubscriptionRequest& request) {
    return callUpdateSubscription(m_channel, detail::encodeRequest(request), m_deadlines.updateSubscription);
}

QCoro::Task<UploadLogResponse> ApiClient::uploadLog(const UploadLogRequest& request) {
    return detail::callUnary<UploadLogResponse>(m_channel, "/x.api.Api/UploadLog",
                                                detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<GeoIPResponse> ApiClient::geoIP(const GeoIPRequest& request) {
    return detail::callUnary<GeoIPResponse>(m_channel, "/x.api.Api/GeoIP",
                                            detail::encodeRequest(request), m_deadlines.geoIp);
}

ServerStream<MonitorServerResponse> ApiClient::monitorServer(const MonitorServerRequest& request) {
    return detail::openStream<MonitorServerResponse>(m_channel, "/x.api.Api/MonitorServer",
                                                     detail::encodeRequest(request));
}

QCoro::Task<GetServerPublicKeyResponse> ApiClient::getServerPublicKey(
    const GetServerPublicKeyRequest& request) {
    return detail::callUnary<GetServerPublicKeyResponse>(
        m_channel, "/x.api.Api/GetServerPublicKey", detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<ServerActionResponse> ApiClient::serverAction(const ServerActionRequest& request) {
    return detail::callUnary<ServerActionResponse>(m_channel, "/x.api.Api/ServerAction",
                                                   detail::encodeRequest(request), kNoDeadline);
}

// An empty stop token can never request a stop, so this variant ends only by an answer, a failure
// or the deadline.
QCoro::Task<DeployResponse> ApiClient::deploy(const DeployRequest& request) { return deploy(request, {}); }

QCoro::Task<DeployResponse> ApiClient::deploy(const DeployRequest& request, std::stop_token stop) {
    return detail::callUnary<DeployResponse>(m_channel, "/x.api.Api/Deploy", detail::encodeRequest(request),
                                             m_deadlines.deploy, std::move(stop));
}

QCoro::Task<GenerateCertResponse> ApiClient::generateCert(const GenerateCertRequest& request) {
    return detail::callUnary<GenerateCertResponse>(m_channel, "/x.api.Api/GenerateCert",
                                                   detail::encodeRequest(request), kNoDeadline);
}

ServerStream<SpeedTestResponse> ApiClient::speedTest(const SpeedTestRequest& request) {
    return detail::openStream<SpeedTestResponse>(m_channel, "/x.api.Api/SpeedTest",
                                                 detail::encodeRequest(request));
}

QCoro::Task<DecodeResponse> ApiClient::decode(const DecodeRequest& request) {
    return detail::callUnary<DecodeResponse>(m_channel, "/x.api.Api/Decode",
                                             detail::encodeRequest(request), m_deadlines.decode);
}

} // namespace core_api
