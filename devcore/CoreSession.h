#pragma once

#include "ControlService.h"
#include "LoopbackServer.h"
#include "MessageHub.h"
#include "TunAdapter.h"
#include "TunDnsRelay.h"
#include "UserLogGenerator.h"

#include "x/config.pb.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace devcore {

class Controls;
class RpcGate;

// One run of the core between Start and Stop: its inbounds, its control server and streams, and
// in TUN mode the adapter with its DNS relay.
class CoreSession {
public:
    // Binds the inbounds and starts the control server with identity; throws
    // std::runtime_error with Start's error text, and then nothing stays bound.
    CoreSession(const x::YxConfig& config, const TlsPair& identity, Controls& controls,
                RpcGate& gate);
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;
    ~CoreSession();

    // Ends the streams, the control server and the TUN adapter. The inbounds close when the
    // session is gone.
    void stop();

    MessageHub& communicate() { return m_communicate; }
    MessageHub& userLog() { return m_userLog; }
    // Starts sending the plan's records to the user-log streams, in place of an earlier plan.
    void generateUserLog(const UserLogPlan& plan);
    nlohmann::json stateJson() const;
    std::string geoDigest() const;
    std::int64_t geoChanges() const;

private:
    x::YxConfig m_config;
    std::unique_ptr<TunAdapter> m_tun;
    std::unique_ptr<TunDnsRelay> m_dnsRelay;  // reads m_tun's descriptor: goes first
    MessageHub m_communicate;
    MessageHub m_userLog;
    std::unique_ptr<ControlService> m_service;
    std::unique_ptr<LoopbackServer> m_server;
    std::vector<std::pair<std::string, bool>> m_logFiles;
    std::unique_ptr<UserLogGenerator> m_userLogGenerator;
};

} // namespace devcore
