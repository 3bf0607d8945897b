/*
 * Answers client RPCs by editing one in-memory LiveState. Unary calls pass a lambda to change(),
 * which goes through the gate, takes m_mutex and runs the lambda on the state; the two streaming
 * calls use relay(), which copies messages from a hub to the client until either side ends.
 * Lambdas given to change() run with the lock held, so they must work on the state they are passed
 * and not call the public getters, which lock the same non-recursive mutex.
 */
#include "ControlService.h"

#include "Controls.h"
#include "MessageHub.h"
#include "MessageJson.h"
#include "ReferenceCheck.h"
#include "RpcGate.h"

#include <google/protobuf/util/message_differencer.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace devcore {
namespace {

using grpc::Status;
using grpc::StatusCode;
using Ctx = grpc::ServerContext;
namespace cg = x::clientgrpc;

// Bounds one wait in relay(), and so how late an idle stream notices that it was cancelled or that
// its hub closed.
constexpr std::chrono::milliseconds streamPoll{50};

// Returns a pointer into state.geo, good only while the lock is held and the sets are not replaced
// or resized. The first set with the name wins; null means there is none.
x::AtomicDomainSetConfig* atomicDomainSet(LiveState& state, const std::string& name) {
    for (auto& set : *state.geo.mutable_atomicdomainsets())
        if (set.name() == name) return &set;
    return nullptr;
}

Status notFound(const std::string& what) {
    return Status(StatusCode::NOT_FOUND, what + " not found");
}

} // namespace

ControlService::ControlService(LiveState state, MessageHub& communicate, MessageHub& userLog,
                               Controls& controls, RpcGate& gate)
    : m_communicate(communicate),
      m_userLog(userLog),
      m_controls(controls),
      m_gate(gate),
      m_state(std::move(state)) {}

// Built under the lock, so the JSON never mixes the state before and after a change.
nlohmann::json ControlService::stateJson() const {
    std::lock_guard lock(m_mutex);
    return m_state.toJson();
}

std::string ControlService::geoDigest() const {
    std::lock_guard lock(m_mutex);
    return m_state.currentGeoDigest();
}

std::int64_t ControlService::geoChanges() const {
    std::lock_guard lock(m_mutex);
    return m_state.geoChanges;
}

Status ControlService::NotifyHandlerChange(Ctx* context, const cg::HandlerChangeNotify* request,
                                           cg::HandlerChangeNotifyResponse*) {
    return change(*context, "NotifyHandlerChange", *request, [](LiveState& state) {
        // Only the call is counted; nothing from the request reaches the state.
        ++state.handlerChanges;
        return Status::OK;
    });
}

Status ControlService::UpdateGeo(Ctx* context, const cg::UpdateGeoRequest* request,
                                 cg::UpdateGeoResponse*) {
    return change(*context, "UpdateGeo", *request, [&](LiveState& state) {
        // The new geo is checked against the router in force before it is assigned, so a refused
        // call leaves the old geo in place.
        if (auto fault = referenceFault(state, state.router, request->geo()); !fault.empty())
            return Status(StatusCode::INVALID_ARGUMENT, fault);
        state.geo = request->geo();
        ++state.geoChanges;
        return Status::OK;
    });
}

Status ControlService::Communicate(Ctx* context, const cg::CommunicateRequest* request,
                                   grpc::ServerWriter<cg::CommunicateMessage>* writer) {
    return relay(*context, "Communicate", *request, m_communicate, *writer);
}

Status ControlService::AddGeoDomain(Ctx* context, const cg::GeoDomainRequest* request,
                                    cg::Receipt*) {
    return change(*context, "AddGeoDomain", *request, [&](LiveState& state) {
        auto* set = atomicDomainSet(state, request->domainsetname());
        if (set == nullptr) return notFound("domain set " + request->domainsetname());
        // Whole messages are compared: a domain that differs in one field counts as another, while
        // repeating the same call does not grow the set.
        const bool present = std::any_of(set->domains().begin(), set->domains().end(),
                                         [&](const auto& domain) {
            return google::protobuf::util::MessageDifferencer::Equals(domain, request->domain());
        });
        if (!present) *set->add_domains() = request->domain();
        ++state.geoChanges;
        return Status::OK;
    });
}

Status ControlService::SetSubscriptionInterval(Ctx* context,
                                               const cg::SetSubscriptionIntervalRequest* request,
                                               cg::SetSubscriptionIntervalResponse*) {
    return change(*context, "SetSubscriptionInterval", *request, [&](LiveState& state) {
        state.subscriptionInterval = request->interval();
        return Status::OK;
    });
}

Status ControlService::SetAutoSubscriptionUpdate(
    Ctx* context, const cg::SetAutoSubscriptionUpdateRequest* request, cg::Receipt*) {
    return change(*context, "SetAutoSubscriptionUpdate", *request, [&](LiveState& state) {
        state.autoSubscriptionUpdate = request->enable();
        return Status::OK;
    });
}

Status ControlService::RemoveGeoDomain(Ctx* context, const cg::GeoDomainRequest* request,
                                       cg::Receipt*) {
    return change(*context, "RemoveGeoDomain", *request, [&](LiveState& state) {
        auto* set = atomicDomainSet(state, request->domainsetname());
        if (set == nullptr) return notFound("domain set " + request->domainsetname());
        auto* domains = set->mutable_domains();
        // Runs from the end because DeleteSubrange moves later elements down. With equal domains
        // at 1 and 2, deleting 2 first leaves 1 where it was; a forward loop would delete 1, move
        // the second into its place and step past it. A domain that is not there is no error.
        for (int i = domains->size() - 1; i >= 0; --i)
            if (google::protobuf::util::MessageDifferencer::Equals(domains->Get(i), request->domain()))
                domains->DeleteSubrange(i, 1);
        ++state.geoChanges;
        return Status::OK;
    });
}

Status ControlService::ChangeSelector(Ctx* context, const cg::ChangeSelectorRequest* request,
                                      cg::ChangeSelectorResponse*) {
    return change(*context, "ChangeSelector", *request, [&](LiveState& state) {
        // Clearing comes before adding, so one request with deleteall and new selectors replaces
        // the whole list.
        if (request->deleteall()) state.selectors.clear();
        const std::string& removed = request->selectortoremove();
        if (!removed.empty()) {
            if (state.findSelector(removed) == nullptr) return notFound("selector " + removed);
            std::erase_if(state.selectors, [&](const auto& s) { return s.tag() == removed; });
        }
        for (const auto& selector : request->selectorstoadd()) {
            // A known tag is overwritten in place and keeps its position: with a and b stored,
            // adding b and c gives a, the new b, c. A tag that comes twice in one request ends as
            // its last entry.
            if (auto* existing = state.findSelector(selector.tag())) *existing = selector;
            else state.selectors.push_back(selector);
        }
        return Status::OK;
    });
}

Status ControlService::UpdateSelectorBalancer(Ctx* context,
                                              const cg::UpdateSelectorBalancerRequest* request,
                                              cg::Receipt*) {
    return change(*context, "UpdateSelectorBalancer", *request, [&](LiveState& state) {
        // Points into the state, so the edit below changes the stored selector itself, and only
        // its strategy.
        auto* selector = state.findSelector(request->tag());
        if (selector == nullptr) return notFound("selector " + request->tag());
        selector->set_balancestrategy(request->balancestrategy());
        return Status::OK;
    });
}

Status ControlService::UpdateSelectorFilter(Ctx* context,
                                            const cg::UpdateSelectorFilterRequest* request,
                                            cg::Receipt*) {
    return change(*context, "UpdateSelectorFilter", *request, [&](LiveState& state) {
        auto* selector = state.findSelector(request->tag());
        if (selector == nullptr) return notFound("selector " + request->tag());
        *selector->mutable_filter() = request->filter();
        return Status::OK;
    });
}

Status ControlService::RemoveInbound(Ctx* context, const cg::RemoveInboundRequest* request,
                                     cg::RemoveInboundResponse*) {
    return change(*context, "RemoveInbound", *request, [&](LiveState& state) {
        // Needed for the status alone: erase_if would pass over an unknown tag in silence.
        if (state.findInbound(request->tag()) == nullptr) return notFound("inbound " + request->tag());
        // Erasing the entry also destroys the listener that AddInbound gave it.
        std::erase_if(state.inbounds, [&](const auto& inbound) {
            return inbound.config.tag() == request->tag();
        });
        return Status::OK;
    });
}

Status ControlService::AddInbound(Ctx* context, const cg::AddInboundRequest* request,
                                  cg::AddInboundResponse*) {
    return change(*context, "AddInbound", *request, [&](LiveState& state) {
        const auto& inbound = request->handlerconfig();
        // Tags must stay unique, since lookup and removal go by tag alone.
        if (state.findInbound(inbound.tag()) != nullptr)
            return Status(StatusCode::ALREADY_EXISTS, "inbound " + inbound.tag() + " already exists");
        try {
            // The entry, listener included, is built before push_back runs, so a listener that
            // throws leaves the list as it was and its message goes to the client.
            state.inbounds.push_back(LiveInbound{
                inbound, std::make_unique<TcpListener>(inbound.address(), inbound.port())});
        } catch (const std::runtime_error& error) {
            return Status(StatusCode::UNAVAILABLE, error.what());
        }
        return Status::OK;
    });
}

Status ControlService::SwitchFakeDns(Ctx* context, const cg::SwitchFakeDnsRequest* request,
                                     cg::SwitchFakeDnsResponse*) {
    return change(*context, "SwitchFakeDns", *request, [&](LiveState& state) {
        state.fakeDns = request->enable();
        // Keeps the DNS servers in step with the flag. The has_ test matters:
        // mutable_fakednsserver() would create the submessage in a server that had none.
        for (auto& server : *state.dns.mutable_dnsservers())
            if (server.has_fakednsserver()) server.mutable_fakednsserver()->set_enabled(request->enable());
        return Status::OK;
    });
}

Status ControlService::ChangeRoutingMode(Ctx* context, const cg::ChangeRoutingModeRequest* request,
                                         cg::ChangeRoutingModeResponse*) {
    return change(*context, "ChangeRoutingMode", *request, [&](LiveState& state) {
        // The new router is checked with the new geo, not the stored one, because it may name sets
        // that only arrive in this request. Both are replaced or neither.
        if (auto fault = referenceFault(state, request->routerconfig(), request->geoconfig());
            !fault.empty())
            return Status(StatusCode::INVALID_ARGUMENT, fault);
        state.router = request->routerconfig();
        state.geo = request->geoconfig();
        ++state.geoChanges;
        return Status::OK;
    });
}

Status ControlService::ToggleLogAppId(Ctx* context, const cg::ToggleLogAppIdRequest* request,
                                      cg::ToggleLogAppIdResponse*) {
    return change(*context, "ToggleLogAppId", *request, [&](LiveState& state) {
        state.logAppId = request->enable();
        return Status::OK;
    });
}

Status ControlService::ToggleUserLog(Ctx* context, const cg::ToggleUserLogRequest* request,
                                     cg::ToggleUserLogResponse*) {
    return change(*context, "ToggleUserLog", *request, [&](LiveState& state) {
        state.userLog = request->enable();
        return Status::OK;
    });
}

Status ControlService::UserLogStream(Ctx* context, const cg::UserLogStreamRequest* request,
                                     grpc::ServerWriter<x::userlogger::UserLogMessage>* writer) {
    // A client that asks for the user log wants it: the stream switches it on, so a client that
    // only ever switches it off still gets its records.
    return relay(*context, "UserLogStream", *request, m_userLog, *writer, [this] {
        // relay() calls this hook without m_mutex, so it has to lock for itself.
        std::lock_guard lock(m_mutex);
        m_state.userLog = true;
    });
}

Status ControlService::SetOutboundHandlerSpeed(Ctx* context,
                                               const cg::SetOutboundHandlerSpeedRequest* request,
                                               cg::SetOutboundHandlerSpeedResponse*) {
    return change(*context, "SetOutboundHandlerSpeed", *request, [&](LiveState& state) {
        // An unknown tag gets a new entry, so a speed may be set without a handler of that name.
        state.handlerSpeeds[request->tag()] = request->speed();
        return Status::OK;
    });
}

Status ControlService::change(Ctx& context, const char* name,
                              const google::protobuf::Message& request,
                              const std::function<Status(LiveState&)>& change) {
    // The lock is taken inside the callback, not around run(), so time spent in the gate
    // beforehand does not hold up other calls.
    return m_gate.run(context, name, MessageJson::redacted(request), [&] {
        std::lock_guard lock(m_mutex);
        const Status status = change(m_state);
        ++m_state.version;
        return status;
    });
}

// Keeps the calling thread busy until the stream ends: CANCELLED when the client has gone, OK when
// the hub is closed. m_mutex is not held in the loop, so unary calls go on meanwhile.
template <typename Message>
Status ControlService::relay(Ctx& context, const char* name,
                             const google::protobuf::Message& request, MessageHub& hub,
                             grpc::ServerWriter<Message>& writer, const std::function<void()>& onOpen) {
    return m_gate.run(context, name, MessageJson::redacted(request), [&] {
        // Comes before subscribing, so what the hook sets is in force before the first message is
        // taken.
        if (onOpen) onOpen();
        const auto subscription = hub.subscribe();
        for (;;) {
            if (context.IsCancelled()) return Status(StatusCode::CANCELLED, "cancelled");
            const auto bytes = subscription->next(streamPoll);
            // Nothing came within the poll: the hub is either closed or just quiet. closed() is
            // asked only here, so a message in hand is written before the closing is noticed.
            if (!bytes) {
                if (subscription->closed()) return Status::OK;
                continue;
            }
            Message message;
            message.ParseFromString(*bytes);  // checked when it was pushed
            if (!writer.Write(message)) return Status(StatusCode::CANCELLED, "stream closed");
        }
    });
}

// Returns the fault as text, empty for none and also when strict checking is off. It runs under
// m_mutex and takes the lock of Controls inside it, so code that holds the Controls lock must not
// call into this service.
std::string ControlService::referenceFault(const LiveState& state, const x::RouterConfig& router,
                                           const x::GeoConfig& geo) const {
    if (!m_controls.strictReferences()) return {};
    x::SelectorsConfig selectors;
    // The check takes the selectors as one protobuf message while the state keeps a list, hence
    // the copy.
    for (const auto& selector : state.selectors) *selectors.add_selectors() = selector;
    return checkReferences(References{router, geo, selectors, state.outbound, state.dns});
}

} // namespace devcore
