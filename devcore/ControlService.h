/*
 * Declares the gRPC service that owns a core's live state, with getters for reading it from
 * outside. gRPC may run the overrides on several threads at once, so m_state is used only under
 * m_mutex. The unary overrides hand their edit to change() and the streaming ones hand a hub to
 * relay(); both pass the gate first. The outcome is told by the status alone: the reply messages
 * are left as they came.
 */
#pragma once

#include "LiveState.h"

#include "x/clientgrpc/clientgrpc.grpc.pb.h"

#include <nlohmann/json_fwd.hpp>

#include <mutex>

namespace devcore {

// Only references to these are held here, so forward declarations are enough.
class Controls;
class MessageHub;
class RpcGate;

// x.clientgrpc.ClientService of one running core: live changes to its state, and the two
// streams, which send what tests push until the core stops.
class ControlService final : public x::clientgrpc::ClientService::Service {
public:
    // Takes over the state; the hubs, the controls and the gate are kept by reference and must
    // outlive the service.
    ControlService(LiveState state, MessageHub& communicate, MessageHub& userLog,
                   Controls& controls, RpcGate& gate);

    // The three getters lock and return copies, so they may be called while RPCs run.
    nlohmann::json stateJson() const;
    std::string geoDigest() const;
    // Counts accepted geo calls rather than differences: adding a domain that is already there
    // moves it too.
    std::int64_t geoChanges() const;

    grpc::Status NotifyHandlerChange(grpc::ServerContext* context,
                                     const x::clientgrpc::HandlerChangeNotify* request,
                                     x::clientgrpc::HandlerChangeNotifyResponse* reply) override;
    // INVALID_ARGUMENT when strict checking finds a fault in the references.
    grpc::Status UpdateGeo(grpc::ServerContext* context,
                           const x::clientgrpc::UpdateGeoRequest* request,
                           x::clientgrpc::UpdateGeoResponse* reply) override;
    grpc::Status Communicate(grpc::ServerContext* context,
                             const x::clientgrpc::CommunicateRequest* request,
                             grpc::ServerWriter<x::clientgrpc::CommunicateMessage>* writer) override;
    // NOT_FOUND for an unknown set; no set is created on the way.
    grpc::Status AddGeoDomain(grpc::ServerContext* context,
                              const x::clientgrpc::GeoDomainRequest* request,
                              x::clientgrpc::Receipt* reply) override;
    grpc::Status SetSubscriptionInterval(
        grpc::ServerContext* context, const x::clientgrpc::SetSubscriptionIntervalRequest* request,
        x::clientgrpc::SetSubscriptionIntervalResponse* reply) override;
    grpc::Status SetAutoSubscriptionUpdate(
        grpc::ServerContext* context, const x::clientgrpc::SetAutoSubscriptionUpdateRequest* request,
        x::clientgrpc::Receipt* reply) override;
    grpc::Status RemoveGeoDomain(grpc::ServerContext* context,
                                 const x::clientgrpc::GeoDomainRequest* request,
                                 x::clientgrpc::Receipt* reply) override;
    // Can clear, remove one and add several selectors in a single call. NOT_FOUND if the tag to
    // remove is unknown.
    grpc::Status ChangeSelector(grpc::ServerContext* context,
                                const x::clientgrpc::ChangeSelectorRequest* request,
                                x::clientgrpc::ChangeSelectorResponse* reply) override;
    grpc::Status UpdateSelectorBalancer(grpc::ServerContext* context,
                                        const x::clientgrpc::UpdateSelectorBalancerRequest* request,
                                        x::clientgrpc::Receipt* reply) override;
    grpc::Status UpdateSelectorFilter(grpc::ServerContext* context,
                                      const x::clientgrpc::UpdateSelectorFilterRequest* request,
                                      x::clientgrpc::Receipt* reply) override;
    grpc::Status RemoveInbound(grpc::ServerContext* context,
                               const x::clientgrpc::RemoveInboundRequest* request,
                               x::clientgrpc::RemoveInboundResponse* reply) override;
    // ALREADY_EXISTS for a tag in use, UNAVAILABLE when the listener cannot be made.
    grpc::Status AddInbound(grpc::ServerContext* context,
                            const x::clientgrpc::AddInboundRequest* request,
                            x::clientgrpc::AddInboundResponse* reply) override;
    grpc::Status SwitchFakeDns(grpc::ServerContext* context,
                               const x::clientgrpc::SwitchFakeDnsRequest* request,
                               x::clientgrpc::SwitchFakeDnsResponse* reply) override;
    grpc::Status ChangeRoutingMode(grpc::ServerContext* context,
                                   const x::clientgrpc::ChangeRoutingModeRequest* request,
                                   x::clientgrpc::ChangeRoutingModeResponse* reply) override;
    grpc::Status ToggleLogAppId(grpc::ServerContext* context,
                                const x::clientgrpc::ToggleLogAppIdRequest* request,
                                x::clientgrpc::ToggleLogAppIdResponse* reply) override;
    grpc::Status ToggleUserLog(grpc::ServerContext* context,
                               const x::clientgrpc::ToggleUserLogRequest* request,
                               x::clientgrpc::ToggleUserLogResponse* reply) override;
    // Opening this stream changes the state as well, unlike Communicate.
    grpc::Status UserLogStream(grpc::ServerContext* context,
                               const x::clientgrpc::UserLogStreamRequest* request,
                               grpc::ServerWriter<x::userlogger::UserLogMessage>* writer) override;
    grpc::Status SetOutboundHandlerSpeed(
        grpc::ServerContext* context, const x::clientgrpc::SetOutboundHandlerSpeedRequest* request,
        x::clientgrpc::SetOutboundHandlerSpeedResponse* reply) override;

private:
    // Runs change on the state under the lock, after the gate let the call through.
    grpc::Status change(grpc::ServerContext& context, const char* name,
                        const google::protobuf::Message& request,
                        const std::function<grpc::Status(LiveState&)>& change);
    // Defined in the .cpp, which is enough while only the stream overrides there use it; a call
    // from another source file would find no instantiation to link to.
    template <typename Message>
    grpc::Status relay(grpc::ServerContext& context, const char* name,
                       const google::protobuf::Message& request, MessageHub& hub,
                       grpc::ServerWriter<Message>& writer, const std::function<void()>& onOpen = {});
    // Takes router and geo apart from the state, so that a caller can check new ones before
    // storing them.
    std::string referenceFault(const LiveState& state, const x::RouterConfig& router,
                               const x::GeoConfig& geo) const;

    MessageHub& m_communicate;
    MessageHub& m_userLog;
    Controls& m_controls;
    RpcGate& m_gate;
    // Guards m_state and nothing else; mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    LiveState m_state;
};

} // namespace devcore
