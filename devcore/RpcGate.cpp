/*
 * Wraps each call in the same sequence: count it in, journal it, wait the injected delay, then
 * fail or run the body. Two maps under one mutex hold the open calls and their peak per name; the
 * mutex is not held while a call waits or runs, so calls overlap freely.
 */
#include "RpcGate.h"

#include "Controls.h"
#include "Journal.h"

#include <grpcpp/server_context.h>
#include <grpcpp/support/status.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

namespace devcore {

RpcGate::RpcGate(Journal& journal, Controls& controls) : m_journal(journal), m_controls(controls) {}

grpc::Status RpcGate::run(grpc::ServerContext& context, const std::string& name,
                          const nlohmann::json& request, const std::function<grpc::Status()>& body) {
    return run([&context] { return context.IsCancelled(); }, name, request, body);
}

grpc::Status RpcGate::run(const std::function<bool()>& cancelled, const std::string& name,
                          const nlohmann::json& request, const std::function<grpc::Status()>& body) {
    const int inFlight = enter(name);
    // Counts the call out on each way out of run, including an exception from the body.
    struct Leave {
        RpcGate& gate;
        const std::string& name;
        ~Leave() { gate.leave(name); }
    } leave{*this, name};

    m_journal.record(name, request, inFlight);
    if (!waitUnlessCancelled(cancelled, m_controls.delay(name)))
        return grpc::Status(grpc::StatusCode::CANCELLED, "cancelled");
    // Taken only after the delay, so a call cancelled while waiting does not use up a failure.
    if (const auto failure = m_controls.takeFailure(name))
        return grpc::Status(static_cast<grpc::StatusCode>(failure->code), failure->message);
    return body();
}

nlohmann::json RpcGate::maxInFlight() const {
    std::lock_guard lock(m_mutex);
    return m_maxInFlight;
}

nlohmann::json RpcGate::inFlight() const {
    std::lock_guard lock(m_mutex);
    nlohmann::json open = nlohmann::json::object();
    // leave keeps entries that have dropped to zero, so they are filtered here.
    for (const auto& [name, count] : m_inFlight)
        if (count > 0) open[name] = count;
    return open;
}

// Resets the peaks only: calls still open will be counted out later, and dropping their counts
// would send them below zero.
void RpcGate::clear() {
    std::lock_guard lock(m_mutex);
    m_maxInFlight.clear();
}

int RpcGate::enter(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const int now = ++m_inFlight[name];
    // Updated under the same lock as the count, so no peak is missed between the two.
    m_maxInFlight[name] = std::max(m_maxInFlight[name], now);
    return now;
}

void RpcGate::leave(const std::string& name) {
    std::lock_guard lock(m_mutex);
    --m_inFlight[name];
}

bool waitUnlessCancelled(grpc::ServerContext& context, std::chrono::milliseconds duration) {
    return waitUnlessCancelled([&context] { return context.IsCancelled(); }, duration);
}

// Sleeps in steps of at most 10 ms, so a cancellation is noticed soon: 25 ms takes about 10, 10
// and 5. A zero or negative duration does not sleep but still asks once.
bool waitUnlessCancelled(const std::function<bool()>& cancelled, std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (cancelled()) return false;
        const auto left = until - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            left, std::chrono::milliseconds(10)));
    }
    return !cancelled();
}

} // namespace devcore
