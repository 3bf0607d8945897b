#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace grpc {
class ServerContext;
class Status;
}

namespace devcore {

class Controls;
class Journal;

// The way into every RPC: records the call with its in-flight count, waits an injected delay
// (given up when the client cancels), then answers with an injected failure or runs the call.
class RpcGate {
public:
    RpcGate(Journal& journal, Controls& controls);

    grpc::Status run(grpc::ServerContext& context, const std::string& name,
                     const nlohmann::json& request, const std::function<grpc::Status()>& body);
    // The same for a call whose context cannot be asked, as an asynchronous one before its end.
    grpc::Status run(const std::function<bool()>& cancelled, const std::string& name,
                     const nlohmann::json& request, const std::function<grpc::Status()>& body);
    // The highest number of calls of each RPC served at once.
    nlohmann::json maxInFlight() const;
    // The calls of each RPC open now; an RPC with none is left out.
    nlohmann::json inFlight() const;
    void clear();

private:
    int enter(const std::string& name);
    void leave(const std::string& name);

    Journal& m_journal;
    Controls& m_controls;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_inFlight;
    std::map<std::string, int> m_maxInFlight;
};

// Sleeps for the duration unless the call is cancelled first; answers false when it was.
bool waitUnlessCancelled(grpc::ServerContext& context, std::chrono::milliseconds duration);
bool waitUnlessCancelled(const std::function<bool()>& cancelled, std::chrono::milliseconds duration);

} // namespace devcore
