#include "TcpProbe.h"

#include "FileDescriptor.h"
#include "SocketAddress.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace devcore {
namespace {

struct FreeAddrInfo { void operator()(addrinfo* info) const { ::freeaddrinfo(info); } };

std::string ipOf(const addrinfo& info) {
    char text[INET6_ADDRSTRLEN] = {};
    if (info.ai_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info.ai_addr)->sin_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info.ai_addr)->sin6_addr,
                    text, sizeof text);
    return text;
}

bool connectWithin(const addrinfo& info, std::chrono::steady_clock::time_point deadline) {
    FileDescriptor socket(
        ::socket(info.ai_family, info.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, info.ai_protocol));
    if (!socket.isOpen()) return false;
    if (::connect(socket.get(), info.ai_addr, info.ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) return false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{socket.get(), POLLOUT, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

} // namespace

std::optional<ProbeResult> TcpProbe::connect(const std::string& host, std::uint32_t port,
                                             std::chrono::milliseconds timeout) {
    if (host.empty() || port == 0 || port > 65535) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (host != "localhost") hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return std::nullopt;
    std::unique_ptr<addrinfo, FreeAddrInfo> addresses(found);
    for (const addrinfo* info = addresses.get(); info != nullptr; info = info->ai_next) {
        if (!SocketAddress::isLoopback(info->ai_addr) || !connectWithin(*info, deadline)) continue;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return ProbeResult{std::max(1, static_cast<int>(elapsed.count())), ipOf(*info)};
    }
    return std::nullopt;
}

} // namespace devcore
