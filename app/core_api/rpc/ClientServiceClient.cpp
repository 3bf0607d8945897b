/*
 * Sends control requests to the running core through x.clientgrpc.ClientService, over a shared
 * gRPC channel. Each method encodes its request at once and passes the bytes with the RPC's path
 * to a helper. Calls with a single answer come back as a task, while communicate and userLogStream
 * hand back a ServerStream. Nothing here puts calls in order, so a caller that needs one change
 * applied before the next must await the first.
 */
#include "ClientServiceClient.h"

#include "StreamCall.h"
#include "UnaryCall.h"

#include <chrono>
#include <optional>

namespace core_api {

using namespace x::clientgrpc;

namespace {
// The running core applies each change at once; no call here needs a deadline.
constexpr std::optional<std::chrono::milliseconds> kNoDeadline;
} // namespace

// The client holds its own share of the channel, which stays usable if the creator drops its
// pointer.
ClientServiceClient::ClientServiceClient(std::shared_ptr<grpc::Channel> channel)
    : m_channel(std::move(channel)) {}

ClientServiceClient::~ClientServiceClient() = default;

// This is the pattern of the single-answer methods below. The template argument fixes the type the
// reply is decoded as, and the path is plain text that the compiler cannot check against it, so a
// wrong path shows up only at run time.
QCoro::Task<HandlerChangeNotifyResponse> ClientServiceClient::notifyHandlerChange(
    const HandlerChangeNotify& request) {
    return detail::callUnary<HandlerChangeNotifyResponse>(
        m_channel, "/x.clientgrpc.ClientService/NotifyHandlerChange",
        detail::encodeRequest(request), kNoDeadline);
}

// The request is read only while it is encoded, before the task is returned, so the caller need
// not keep it alive until the answer.
QCoro::Task<UpdateGeoResponse> ClientServiceClient::updateGeo(const UpdateGeoRequest& request) {
    return detail::callUnary<UpdateGeoResponse>(m_channel, "/x.clientgrpc.ClientService/UpdateGeo",
                                                detail::encodeRequest(request), kNoDeadline);
}

// The server may send many messages for one request, so this returns a stream rather than a task.
// No deadline is passed, since a time limit would also cut off a healthy stream.
ServerStream<CommunicateMessage> ClientServiceClient::communicate(
    const CommunicateRequest& request) {
    return detail::openStream<CommunicateMessage>(
        m_channel, "/x.clientgrpc.ClientService/Communicate", detail::encodeRequest(request));
}

// Shares its request and reply types with removeGeoDomain, so the path alone decides whether the
// domain is added or removed; swapping the two paths would still compile.
QCoro::Task<Receipt> ClientServiceClient::addGeoDomain(const GeoDomainRequest& request) {
    return detail::callUnary<Receipt>(m_channel, "/x.clientgrpc.ClientService/AddGeoDomain",
                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<SetSubscriptionIntervalResponse> ClientServiceClient::setSubscriptionInterval(
    const SetSubscriptionIntervalRequest& request) {
    return detail::callUnary<SetSubscriptionIntervalResponse>(
        m_channel, "/x.clientgrpc.ClientService/SetSubscriptionInterval",
        detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<Receipt> ClientServiceClient::setAutoSubscriptionUpdate(
    const SetAutoSubscriptionUpdateRequest& request) {
    return detail::callUnary<Receipt>(m_channel,
                                      "/x.clientgrpc.ClientService/SetAutoSubscriptionUpdate",
                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<Receipt> ClientServiceClient::removeGeoDomain(const GeoDomainRequest& request) {
    return detail::callUnary<Receipt>(m_channel, "/x.clientgrpc.ClientService/RemoveGeoDomain",
                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<ChangeSelectorResponse> ClientServiceClient::changeSelector(
    const ChangeSelectorRequest& request) {
    return detail::callUnary<ChangeSelectorResponse>(m_channel,
                                                     "/x.clientgrpc.ClientService/ChangeSelector",
                                                     detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<Receipt> ClientServiceClient::updateSelectorBalancer(
    const UpdateSelectorBalancerRequest& request) {
    return detail::callUnary<Receipt>(m_channel,
                                      "/x.clientgrpc.ClientService/UpdateSelectorBalancer",
                                      detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<Receipt> ClientServiceClient::updateSelectorFilter(
    const UpdateSelectorFilterRequest& request) {
    return detail::callUnary<Receipt>(m_channel, "/x.clientgrpc.ClientService/UpdateSelectorFilter",
                                      detail::encodeRequest(request), kNoDeadline);
}

// To replace an inbound, await this before calling addInbound: two calls in flight together may be
// handled in either order.
QCoro::Task<RemoveInboundResponse> ClientServiceClient::removeInbound(
    const RemoveInboundRequest& request) {
    return detail::callUnary<RemoveInboundResponse>(m_channel,
                                                    "/x.clientgrpc.ClientService/RemoveInbound",
                                                    detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<AddInboundResponse> ClientServiceClient::addInbound(const AddInboundRequest& request) {
    return detail::callUnary<AddInboundResponse>(m_channel,
                                                 "/x.clientgrpc.ClientService/AddInbound",
                                                 detail::encodeRequest(request), kNoDeadline);
}

QCoro::Task<SwitchFakeDnsResponse> ClientServiceClient::switchFakeDns(
    const SwitchFakeDnsRequest& request) {
    return detail::callUnary<SwitchFakeDnsResponse>(m_channel,
                                                    "/x.clientgrpc.ClientService/SwitchFakeDns",
                                                    detail::encodeRequest(request), kNoDeadline);
}

// Without a deadline, a core that takes the call but does not answer leaves the task pending until
// the call fails.
QCoro::Task<ChangeRoutingModeResponse> ClientServiceClient::changeRoutingMode(
    const ChangeRoutingModeRequest& request) {
    return detail::callUnary<ChangeRoutingModeResponse>(
        m_channel, "/x.clientgrpc.ClientService/ChangeRoutingMode", detail::encodeRequest(request),
        kNoDeadline);
}

QCoro::Task<ToggleLogAppIdResponse> ClientServiceClient::toggleLogAppId(
    const ToggleLogAppIdRequest& request) {
    return detail::callUnary<ToggleLogAppIdResponse>(m_channel,
                                                     "/x.clientgrpc.ClientService/ToggleLogAppId",
                                                     detail::encodeRequest(request), kNoDeadline);
}

// Independent of userLogStream: opening a stream there does not send this request, nor does this
// call open a stream.
QCoro::Task<ToggleUserLogResponse> ClientServiceClient::toggleUserLog(
    const ToggleUserLogRequest& request) {
    return detail::callUnary<ToggleUserLogResponse>(m_channel,
                                                    "/x.clientgrpc.ClientService/ToggleUserLog",
                                                    detail::encodeRequest(request), kNoDeadline);
}

// The message type belongs to another protobuf package and is spelled out because the using
// directive above covers only x.clientgrpc.
ServerStream<x::userlogger::UserLogMessage> ClientServiceClient::userLogStream(
    const UserLogStreamRequest& request) {
    return detail::openStream<x::userlogger::UserLogMessage>(
        m_channel, "/x.clientgrpc.ClientService/UserLogStream", detail::encodeRequest(request));
}

QCoro::Task<SetOutboundHandlerSpeedResponse> ClientServiceClient::setOutboundHandlerSpeed(
    const SetOutboundHandlerSpeedRequest& request) {
    // A new method must keep three things in step: the reply type in its signature, the same type
    // as template argument, and a path of the form /package.Service/Method.
    return detail::callUnary<SetOutboundHandlerSpeedResponse>(
        m_channel, "/x.clientgrpc.ClientService/SetOutboundHandlerSpeed",
        detail::encodeRequest(request), kNoDeadline);
}

} // namespace core_api
