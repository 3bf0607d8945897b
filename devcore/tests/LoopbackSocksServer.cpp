/*
 * Plays a SOCKS5 proxy on a background thread for one client at a time. For each connection the
 * thread runs the handshake, opens its own connection to the fixed target port, reports the
 * outcome to the client, records the requested destination and then copies bytes both ways until
 * one side ends or a stop is requested. The requested host is only recorded and does not choose
 * where the connection goes. The list of destinations is shared with the test's thread, so a mutex
 * guards it.
 */
#include "LoopbackSocksServer.h"

#include "SocketAddress.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <stdexcept>

namespace devcore::tests {
namespace {

// TCP may deliver a message in pieces, so this loops until size bytes have arrived. The 5 s limit
// applies to each wait, not to the whole read; a timeout, an error or an early close gives false.
bool readExactly(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0) return false;
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The sockets here are blocking, so one send normally takes everything and a short count is
// treated as failure. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
// that would end the test process.
bool writeAll(int fd, const void* from, std::size_t size) {
    return ::send(fd, from, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// Reads one length byte and then that many characters, at most 255. A failed read and a text of
// length zero both come back as an empty string.
std::string readShortText(int fd) {
    unsigned char length = 0;
    if (!readExactly(fd, &length, 1)) return {};
    std::string text(length, '\0');
    return readExactly(fd, text.data(), length) ? text : std::string();
}

} // namespace

LoopbackSocksServer::LoopbackSocksServer(std::uint16_t targetPort, std::string user, std::string password)
    : m_targetPort(targetPort), m_user(std::move(user)), m_password(std::move(password)) {
    const auto address = SocketAddress::numeric("127.0.0.1", 0);
    m_socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket.isOpen() || ::bind(m_socket.get(), address->data(), address->size()) != 0 ||
        ::listen(m_socket.get(), 16) != 0)
        throw std::runtime_error("socks fixture cannot listen");
    m_port = SocketAddress::localPort(m_socket.get());
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackSocksServer::~LoopbackSocksServer() {
    m_thread.request_stop();
    m_thread.join();
}

std::vector<std::string> LoopbackSocksServer::connects() const {
    std::lock_guard lock(m_mutex);
    return m_connects;
}

void LoopbackSocksServer::serve(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd wait{m_socket.get(), POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0) continue;
        FileDescriptor client(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        std::string destination;
        if (!client.isOpen() || !handshake(client.get(), destination)) continue;
        const auto target = SocketAddress::numeric("127.0.0.1", m_targetPort);
        FileDescriptor upstream(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const bool connected = ::connect(upstream.get(), target->data(), target->size()) == 0;
        // The fields are version 5, result (0 for success, 5 for connection refused), a reserved 0
        // and address type 1 for IPv4. The other six bytes, address and port, are zero-filled by
        // the initializer.
        const std::array<unsigned char, 10> reply{5, static_cast<unsigned char>(connected ? 0 : 5), 0, 1};
        if (!writeAll(client.get(), reply.data(), reply.size()) || !connected) continue;
        {
            // The lock covers just the append and is released before the relay, so connects() does
            // not have to wait for a long transfer to end.
            std::lock_guard lock(m_mutex);
            m_connects.push_back(destination);
        }
        relay(client.get(), upstream.get(), stop);
    }
}

bool LoopbackSocksServer::handshake(int client, std::string& destination) {
    unsigned char greeting[2];
    if (!readExactly(client, greeting, 2) || greeting[0] != 5) return false;
    std::string methods(greeting[1], '\0');
    if (!readExactly(client, methods.data(), methods.size())) return false;
    // Method 0 is no authentication and 2 is user and password. Exactly one is acceptable,
    // depending on whether a user is set; if the client did not list it, the answer is 0xff and
    // the handshake fails.
    const unsigned char wanted = m_user.empty() ? 0 : 2;
    const bool offered = methods.find(static_cast<char>(wanted)) != std::string::npos;
    const unsigned char choice[2] = {5, offered ? wanted : static_cast<unsigned char>(0xff)};
    if (!writeAll(client, choice, 2) || !offered) return false;
    if (wanted == 2) {
        unsigned char version = 0;
        if (!readExactly(client, &version, 1) || version != 1) return false;
        const std::string user = readShortText(client);
        const std::string password = readShortText(client);
        const bool accepted = user == m_user && password == m_password;
        const unsigned char status[2] = {1, static_cast<unsigned char>(accepted ? 0 : 1)};
        if (!writeAll(client, status, 2) || !accepted) return false;
    }
    unsigned char request[4];
    if (!readExactly(client, request, 4) || request[0] != 5 || request[1] != 1) return false;
    std::string host;
    // Address type 3 is a host name with a length byte; 1 and 4 are raw IPv4 and IPv6 addresses of
    // 4 and 16 bytes. Raw bytes must still be read, or the port would be taken from the wrong
    // place.
    if (request[3] == 3) {
        host = readShortText(client);
    } else {
        const std::size_t size = request[3] == 1 ? 4 : request[3] == 4 ? 16 : 0;
        if (size == 0) return false;
        std::string raw(size, '\0');
        if (!readExactly(client, raw.data(), size)) return false;
        host = "(address)";
    }
    unsigned char port[2];
    if (!readExactly(client, port, 2)) return false;
    // The port arrives high byte first: 1 and 187 give 1 * 256 + 187 = 443.
    destination = host + ":" + std::to_string(port[0] * 256 + port[1]);
    return true;
}

void LoopbackSocksServer::relay(int client, int target, std::stop_token stop) {
    char buffer[16384];
    while (!stop.stop_requested()) {
        pollfd waits[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        if (::poll(waits, 2, 50) < 0) return;
        for (int i = 0; i < 2; ++i) {
            if ((waits[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::recv(waits[i].fd, buffer, sizeof buffer, 0);
            // Index 1 - i is the opposite socket, so what comes from the client goes to the target
            // and the reverse. The first end of stream or failed write stops both directions.
            if (n <= 0 || !writeAll(waits[1 - i].fd, buffer, static_cast<std::size_t>(n))) return;
        }
    }
}

} // namespace devcore::tests
