/*
 * Connects to a loopback address and reports the elapsed milliseconds, either up to the connection
 * or up to the first byte of an answer. Both public methods turn the timeout into one absolute
 * deadline, which passes through connectTo and connectWithin down to waitFor, so trying several
 * addresses and waiting for a reply share one budget. Sockets are non-blocking, and the waiting
 * happens in waitFor's poll.
 */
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

using Clock = std::chrono::steady_clock;

struct FreeAddrInfo { void operator()(addrinfo* info) const { ::freeaddrinfo(info); } };

struct Connection {
    FileDescriptor socket;
    std::string peerIp;
};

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

// False when the deadline passed before any of the events came.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    // The time left is worked out anew on each pass, so a signal that interrupts poll does not
    // extend the wait.
    for (;;) {
        // Rounded up: poll counts whole milliseconds, and a wait cut short would end before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{socket, events, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Errors and hang-ups wake poll too, so true does not mean success; the callers then ask
        // the socket with getsockopt or recv.
        return ready > 0;
    }
}

FileDescriptor connectWithin(const addrinfo& info, Clock::time_point deadline) {
    FileDescriptor socket(
        ::socket(info.ai_family, info.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, info.ai_protocol));
    if (!socket.isOpen()) return {};
    if (::connect(socket.get(), info.ai_addr, info.ai_addrlen) == 0) return socket;
    if (errno != EINPROGRESS || !waitFor(socket.get(), POLLOUT, deadline)) return {};
    // A refused connection also makes the socket writable; SO_ERROR tells it from an established
    // one.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return {};
    return socket;
}

std::optional<Connection> connectTo(const std::string& host, std::uint32_t port,
                                    Clock::time_point deadline) {
    if (host.empty() || port == 0 || port > 65535) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (host != "localhost") hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return std::nullopt;
    std::unique_ptr<addrinfo, FreeAddrInfo> addresses(found);
    for (const addrinfo* info = addresses.get(); info != nullptr; info = info->ai_next) {
        // A numeric address outside loopback passes getaddrinfo and is dropped here, before a
        // socket is made for it.
        if (!SocketAddress::isLoopback(info->ai_addr)) continue;
        if (FileDescriptor socket = connectWithin(*info, deadline); socket.isOpen())
            return Connection{std::move(socket), ipOf(*info)};
    }
    return std::nullopt;
}

bool answersProbeLine(int socket, Clock::time_point deadline) {
    const auto line = TcpProbe::probeLine;
    if (::send(socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return false;
    while (waitFor(socket, POLLIN, deadline)) {
        char byte = 0;
        const ssize_t received = ::recv(socket, &byte, 1, 0);
        if (received == 1) return true;
        // Zero bytes means the peer closed. A wake-up without data, or a signal, goes back to
        // waiting under the same deadline.
        if (received == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    }
    return false;
}

// Rounds down but not below 1: an answer after 0.4 ms counts as 1, since firstByte uses 0 for a
// peer that connected and gave no answer.
int msSince(Clock::time_point start) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return std::max(1, static_cast<int>(elapsed.count()));
}

} // namespace

std::optional<ProbeResult> TcpProbe::connect(const std::string& host, std::uint32_t port,
                                             std::chrono::milliseconds timeout) {
    const auto start = Clock::now();
    const auto connection = connectTo(host, port, start + timeout);
    if (!connection) return std::nullopt;
    return ProbeResult{msSince(start), connection->peerIp};
}

std::optional<ProbeResult> TcpProbe::firstByte(const std::string& host, std::uint32_t port,
                                               std::chrono::milliseconds timeout) {
    const auto start = Clock::now();
    const auto connection = connectTo(host, port, start + timeout);
    if (!connection) return std::nullopt;
    if (!answersProbeLine(connection->socket.get(), start + timeout))
        return ProbeResult{0, connection->peerIp};
    return ProbeResult{msSince(start), connection->peerIp};
}

} // namespace devcore
