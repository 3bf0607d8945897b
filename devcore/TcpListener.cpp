/*
 * Takes a TCP port on a numeric address at construction and holds it for the object's lifetime,
 * throwing with the address, port and reason when a step fails.
 */
#include "TcpListener.h"

#include "SocketAddress.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace devcore {

TcpListener::TcpListener(const std::string& address, std::uint32_t port) : m_address(address) {
    const std::string where = "listen tcp " + joinHostPort(address, port) + ": ";
    // Checked before the narrowing cast below, which would turn 65537 into port 1.
    if (port > 65535) throw std::runtime_error(where + "invalid port");
    const auto resolved = SocketAddress::numeric(address, static_cast<std::uint16_t>(port));
    if (!resolved) throw std::runtime_error(where + "invalid address");

    m_socket.reset(::socket(resolved->family(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket.isOpen()) throw std::runtime_error(where + std::strerror(errno));
    const int on = 1;
    ::setsockopt(m_socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_socket.get(), resolved->data(), resolved->size()) != 0 ||
        ::listen(m_socket.get(), 64) != 0)
        throw std::runtime_error(where + std::strerror(errno));
    // Read back from the socket because a requested port 0 makes the kernel choose a free one.
    m_port = SocketAddress::localPort(m_socket.get());
}

} // namespace devcore
