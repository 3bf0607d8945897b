/*
 * Finds free TCP ports by letting the system choose them. For each port a socket is bound to port
 * 0, set listening and asked for its number, and all sockets are held in one vector until the last
 * number is read. A failure at any step throws, and the sockets opened so far close as the vector
 * unwinds.
 */
#include "PortFinder.h"

#include "AppError.h"

#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace core {

namespace {

class SocketHandle {
public:
    SocketHandle() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~SocketHandle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // Leaves -1 behind so that only one handle closes the descriptor; the vector moves handles
    // when it grows.
    SocketHandle(SocketHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    SocketHandle& operator=(SocketHandle&&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno, so call it straight after the failing step, before another call can change it.
engine::AppError socketError(const char* step) {
    return engine::AppError(QStringLiteral("free port probe failed at %1: %2")
                                .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))),
                            errno);
}

} // namespace

quint16 PortFinder::findFreePort() {
    // front() relies on findFreePorts returning at least one port for a count of 1.
    return findFreePorts(1).front();
}

std::vector<quint16> SystemPortFinder::findFreePorts(int count) {
    std::vector<SocketHandle> sockets;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        SocketHandle& socket = sockets.emplace_back();
        if (socket.fd() < 0) throw socketError("socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = 0;
        if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw socketError("bind");
        if (::listen(socket.fd(), 1) != 0) throw socketError("listen");
        // getsockname overwrites address, whose port was 0 until now, with the port the system
        // chose.
        socklen_t length = sizeof address;
        if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw socketError("getsockname");
        ports.push_back(ntohs(address.sin_port));
    }
    return ports;  // the sockets close here, after every port was read
}

} // namespace core
