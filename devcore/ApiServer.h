#pragma once

#include "ApiService.h"
#include "LoopbackServer.h"
#include "RawUnaryCalls.h"

#include <memory>
#include <string>

namespace devcore {

class Controls;
class RpcGate;

// The running x.api.Api server, pinned to the certificate it was started with.
class ApiServer {
public:
    ApiServer(const std::string& address, const TlsPair& identity, Controls& controls,
              RpcGate& gate, const std::string& dbPath);

    const std::string& address() const { return m_address; }
    std::uint16_t port() const { return m_server->port(); }
    std::optional<bool> lastYxStatus() const { return m_service.lastYxStatus(); }

private:
    std::string m_address;
    ApiService m_service;
    // UpdateSubscription and Download, each served on a completion queue of the server's.
    RawUnaryCalls m_subscriptionCalls;
    RawUnaryCalls m_downloadCalls;
    std::unique_ptr<LoopbackServer> m_server;  // last: it stops first, and the calls with it
};

} // namespace devcore
