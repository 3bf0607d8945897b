/*
 * Answers node tests from injected scripts, and from a real TCP probe where a script leaves the
 * answer open. Both tests look a script up by the handler's tag first and by host and port second,
 * then wait its delay, which a cancelled call cuts short. A single usability test fills one reply;
 * a speed test writes one response per handler to the stream, in order of delay. The only state is
 * the reference to the controls, which must outlive this object.
 */
#include "NodeTestAnswers.h"

#include "Controls.h"
#include "HandlerTarget.h"
#include "RpcGate.h"
#include "TcpProbe.h"

#include <algorithm>
#include <vector>

namespace devcore {
namespace {

using grpc::Status;
using grpc::StatusCode;
using Clock = std::chrono::steady_clock;

Status statusOf(const InjectedFailure& failure) {
    return Status(static_cast<StatusCode>(failure.code), failure.message);
}

Status cancelled() {
    return Status(StatusCode::CANCELLED, "cancelled");
}

} // namespace

NodeTestAnswers::NodeTestAnswers(const Controls& controls) : m_controls(controls) {}

Status NodeTestAnswers::usable(grpc::ServerContext& context, const x::HandlerConfig& handler,
                               x::api::HandlerUsableResponse& reply) const {
    const HandlerTarget target = HandlerTarget::of(handler);
    auto script = m_controls.handlerUsable(target.tag);
    if (!script) script = m_controls.handlerUsable(target.hostPort());
    if (!script) {
        reply = probe(target);
        return Status::OK;
    }
    if (script->never) {
        // Held until the client's deadline, its cancellation or the server's shutdown.
        while (waitUnlessCancelled(context, std::chrono::minutes(1))) {}
        return cancelled();
    }
    if (!waitUnlessCancelled(context, script->delay)) return cancelled();
    // A scripted failure wins over a scripted reply. A script with neither only delays the probe.
    if (script->failure) return statusOf(*script->failure);
    if (script->reply) {
        reply.set_ping(script->reply->ping);
        reply.set_ip(script->reply->ip);
    } else {
        reply = probe(target);
    }
    return Status::OK;
}

Status NodeTestAnswers::speedTest(grpc::ServerContext& context,
                                  const x::api::SpeedTestRequest& request,
                                  grpc::ServerWriter<x::api::SpeedTestResponse>& writer) const {
    struct Item {
        HandlerTarget target;
        SpeedScript script;
    };
    std::vector<Item> items;
    for (const x::HandlerConfig& handler : request.handlers()) {
        const HandlerTarget target = HandlerTarget::of(handler);
        auto script = m_controls.speed(target.tag);
        if (!script) script = m_controls.speed(target.hostPort());
        // An omitted handler gets no response at all, while one without a script takes a default
        // one and is probed.
        if (!script || !script->omit) items.push_back(Item{target, script.value_or(SpeedScript{})});
    }
    // The loop below waits for the items one after another, so they must be in order of delay. The
    // stable sort keeps the request's order among equal delays.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.script.delay < b.script.delay;
    });

    const auto opened = Clock::now();
    for (const Item& item : items) {
        // Delays count from the opening of the stream, not from the previous item: delays of 100
        // and 300 ms are due at 100 and 300 ms, not 400. An item already overdue, as after a slow
        // probe, waits 0 ms but still checks for cancellation.
        const auto due = opened + item.script.delay;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        if (!waitUnlessCancelled(context, std::max(wait, std::chrono::milliseconds(0))))
            return cancelled();
        // Ends the whole stream: responses already written stand, later items are not sent.
        if (item.script.failure) return statusOf(*item.script.failure);
        x::api::SpeedTestResponse response;
        response.set_tag(item.script.tag.value_or(item.target.tag));
        // Without a scripted figure the result is one of two fixed values, not a measured rate. A
        // ping of 0 or -1 counts as no speed.
        if (item.script.down)
            response.set_down(*item.script.down);
        else
            response.set_down(probe(item.target).ping() > 0 ? 1'000'000 : 0);
        if (!writer.Write(response)) return Status(StatusCode::CANCELLED, "stream closed");
    }
    return Status::OK;
}

x::api::HandlerUsableResponse NodeTestAnswers::probe(const HandlerTarget& target) const {
    const UsableProbe settings = m_controls.usableProbe();
    const auto result = settings.firstByte
        ? TcpProbe::firstByte(target.address, target.port, settings.timeout)
        : TcpProbe::connect(target.address, target.port, settings.timeout);
    x::api::HandlerUsableResponse reply;
    // Unusable answers carry no address: -1 when nothing took the connection, 0 when the
    // node took it but never answered.
    reply.set_ping(result ? result->pingMs : -1);
    if (result && result->pingMs > 0) reply.set_ip(result->peerIp);
    return reply;
}

} // namespace devcore
