/*
 * Offers the control service's operations as typed methods that share the single channel given at
 * construction. An operation with one answer returns a QCoro::Task to be awaited; communicate and
 * userLogStream, which may deliver many messages, return a ServerStream that is read by
 * subscribing. Requests and replies are the generated protobuf types, so a caller handles neither
 * byte buffers nor gRPC status objects.
 */
#pragma once

#include "ServerStream.h"

#include "x/clientgrpc/clientgrpc.pb.h"
#include "x/userlogger/userlogger.pb.h"

#include <QCoroTask>

#include <memory>

namespace grpc {
// Declared only by name, which is enough for a shared_ptr member; a source that uses the channel
// includes grpcpp/channel.h itself.
class Channel;
}

namespace core_api {

// Client of the running core's control service, x.clientgrpc.ClientService: one operation per
// RPC. Calls start at once and any number may be in flight; tasks resume on the UI thread. A
// failed call throws engine::AppError with the status message as text and the gRPC status
// code as code().
class ClientServiceClient {
public:
    explicit ClientServiceClient(std::shared_ptr<grpc::Channel> channel);
    ~ClientServiceClient();
    // Deleting the copies also leaves the class without implicit moves, so a client stays where it
    // was built and is passed on by reference or pointer.
    ClientServiceClient(const ClientServiceClient&) = delete;
    ClientServiceClient& operator=(const ClientServiceClient&) = delete;

    QCoro::Task<x::clientgrpc::HandlerChangeNotifyResponse> notifyHandlerChange(
        const x::clientgrpc::HandlerChangeNotify& request);
    QCoro::Task<x::clientgrpc::UpdateGeoResponse> updateGeo(
        const x::clientgrpc::UpdateGeoRequest& request);
    // The returned stream owns the call: letting it go out of scope cancels the call, so keep it
    // for as long as messages are wanted.
    ServerStream<x::clientgrpc::CommunicateMessage> communicate(
        const x::clientgrpc::CommunicateRequest& request);
    QCoro::Task<x::clientgrpc::Receipt> addGeoDomain(
        const x::clientgrpc::GeoDomainRequest& request);
    QCoro::Task<x::clientgrpc::SetSubscriptionIntervalResponse> setSubscriptionInterval(
        const x::clientgrpc::SetSubscriptionIntervalRequest& request);
    QCoro::Task<x::clientgrpc::Receipt> setAutoSubscriptionUpdate(
        const x::clientgrpc::SetAutoSubscriptionUpdateRequest& request);
    // Takes the same request type as addGeoDomain, so the compiler cannot catch a mix-up of the
    // two.
    QCoro::Task<x::clientgrpc::Receipt> removeGeoDomain(
        const x::clientgrpc::GeoDomainRequest& request);
    QCoro::Task<x::clientgrpc::ChangeSelectorResponse> changeSelector(
        const x::clientgrpc::ChangeSelectorRequest& request);
    QCoro::Task<x::clientgrpc::Receipt> updateSelectorBalancer(
        const x::clientgrpc::UpdateSelectorBalancerRequest& request);
    QCoro::Task<x::clientgrpc::Receipt> updateSelectorFilter(
        const x::clientgrpc::UpdateSelectorFilterRequest& request);
    QCoro::Task<x::clientgrpc::RemoveInboundResponse> removeInbound(
        const x::clientgrpc::RemoveInboundRequest& request);
    QCoro::Task<x::clientgrpc::AddInboundResponse> addInbound(
        const x::clientgrpc::AddInboundRequest& request);
    QCoro::Task<x::clientgrpc::SwitchFakeDnsResponse> switchFakeDns(
        const x::clientgrpc::SwitchFakeDnsRequest& request);
    QCoro::Task<x::clientgrpc::ChangeRoutingModeResponse> changeRoutingMode(
        const x::clientgrpc::ChangeRoutingModeRequest& request);
    QCoro::Task<x::clientgrpc::ToggleLogAppIdResponse> toggleLogAppId(
        const x::clientgrpc::ToggleLogAppIdRequest& request);
    QCoro::Task<x::clientgrpc::ToggleUserLogResponse> toggleUserLog(
        const x::clientgrpc::ToggleUserLogRequest& request);
    ServerStream<x::userlogger::UserLogMessage> userLogStream(
        const x::clientgrpc::UserLogStreamRequest& request);
    QCoro::Task<x::clientgrpc::SetOutboundHandlerSpeedResponse> setOutboundHandlerSpeed(
        const x::clientgrpc::SetOutboundHandlerSpeedRequest& request);

private:
    // Shared ownership: the channel lives at least as long as this client, whoever else lets go of
    // it.
    std::shared_ptr<grpc::Channel> m_channel;
};

} // namespace core_api
