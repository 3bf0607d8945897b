#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <string>

namespace devcore {

// A listening TCP socket on a numeric address, held so that the port is really taken and
// clients can connect. Nothing is accepted: the kernel completes the handshakes.
class TcpListener {
public:
    // Throws std::runtime_error "listen tcp <address>:<port>: <reason>".
    TcpListener(const std::string& address, std::uint32_t port);

    const std::string& address() const { return m_address; }
    std::uint32_t port() const { return m_port; }

private:
    std::string m_address;
    std::uint32_t m_port = 0;
    FileDescriptor m_socket;
};

} // namespace devcore
