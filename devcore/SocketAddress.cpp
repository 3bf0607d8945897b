/*
 * Wraps socket addresses in one sockaddr_storage big enough for either IP family, and converts
 * them to and from text. Addresses come from numeric text alone, without a name lookup, and the
 * family field written there decides how the later casts read the storage. Ports are in host byte
 * order at the interface and in network order inside the storage. Separate helpers join and split
 * host and port text.
 */
#include "SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace devcore {

std::optional<SocketAddress> SocketAddress::numeric(const std::string& host, std::uint16_t port) {
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.m_storage);
    // inet_pton returns 1 only for text of the asked family, so a failed IPv4 parse leads on to
    // IPv6, and a host name fails both.
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.m_size = sizeof(sockaddr_in);
        return address;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.m_storage);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.m_size = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

std::uint16_t SocketAddress::localPort(int socket) {
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    // Port 0 stands for failure. After a bind to port 0 this gives the port the system chose.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return 0;
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

std::string SocketAddress::host() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&m_storage)->sin_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&m_storage)->sin6_addr, text,
                    sizeof text);
    return text;
}

bool SocketAddress::isLoopback() const {
    return isLoopback(data());
}

bool SocketAddress::isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        return (ip >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&ip)) return true;
        // Bytes 12 to 15 of a mapped address hold the IPv4 address, so byte 12 is its first octet.
        return IN6_IS_ADDR_V4MAPPED(&ip) && ip.s6_addr[12] == 127;
    }
    return false;
}

std::string joinHostPort(const std::string& host, std::uint32_t port) {
    // Only an IPv6 host holds a colon: "::1" and 443 give "[::1]:443".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<HostPort> splitHostPort(const std::string& text) {
    // The last colon is the separator, since an IPv6 host has colons of its own.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    unsigned port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    // Parsing must reach the end of the text, so "80x" is refused, as is 65536.
    if (error != std::errc() || end != last || port > 65535) return std::nullopt;
    return HostPort{host, static_cast<std::uint16_t>(port)};
}

} // namespace devcore
