#include "ApiServer.h"

namespace devcore {

ApiServer::ApiServer(const std::string& address, const TlsPair& identity, Controls& controls,
                     RpcGate& gate, const std::string& dbPath)
    : m_address(address),
      m_service(controls, gate, dbPath),
      m_server(std::make_unique<LoopbackServer>(address, identity, identity.certificatePem,
                                                m_service)) {}

} // namespace devcore
