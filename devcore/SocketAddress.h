#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

namespace devcore {

// An IPv4 or IPv6 socket address, from a numeric host text and a port.
class SocketAddress {
public:
    static std::optional<SocketAddress> numeric(const std::string& host, std::uint16_t port);
    static std::uint16_t localPort(int socket);

    int family() const { return m_storage.ss_family; }
    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&m_storage); }
    socklen_t size() const { return m_size; }
    std::string host() const;
    // 127.0.0.0/8, ::1 or ::ffff:127.0.0.0/104.
    bool isLoopback() const;
    static bool isLoopback(const sockaddr* address);

private:
    sockaddr_storage m_storage{};
    socklen_t m_size = 0;
};

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// "host:port", with brackets around an IPv6 host.
std::string joinHostPort(const std::string& host, std::uint32_t port);
// Splits "host:port" or "[v6]:port"; nothing when the text has no valid port.
std::optional<HostPort> splitHostPort(const std::string& text);

} // namespace devcore
