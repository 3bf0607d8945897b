/*
 * Runs a small TCP server on one thread, with a poll loop over a wake descriptor, the listening
 * sockets and the accepted connections. The first bytes on an answering connection set the time of
 * its reply, and the nearest such time bounds the next poll. Silent connections are read but get
 * no reply time. The constructor fills the listeners and ports before the thread starts and
 * neither changes afterwards, so they need no lock; the connections belong to the thread alone.
 */
#include "ProbeListeners.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kReply = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";

// Owns one file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    // The source is left at -1, so only one owner closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return m_fd; }

private:
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// Reads errno, so call it straight after the call that failed.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

struct Listener {
    Descriptor socket;
    std::uint16_t port = 0;
    std::optional<std::chrono::milliseconds> delay;  // none: silent
};

struct Connection {
    Descriptor socket;
    std::optional<std::chrono::milliseconds> delay;
    // Empty until the first bytes arrive, and for good on a silent connection.
    std::optional<Clock::time_point> replyAt{};
    bool isReplied = false;
    bool isClosed = false;
};

// The port is left at 0, so the system picks a free one and getsockname reads it back.
Listener listenOnLoopback(std::optional<std::chrono::milliseconds> delay) {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fail("bind");
    if (::listen(socket.get(), SOMAXCONN) != 0) fail("listen");
    socklen_t size = sizeof address;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) fail("getsockname");
    return Listener{std::move(socket), ntohs(address.sin_port), delay};
}

// Reads what came; a peer that closed, or failed, leaves the connection closed.
void readFrom(Connection& connection, Clock::time_point now) {
    char buffer[512];
    while (true) {
        const ssize_t received = ::recv(connection.socket.get(), buffer, sizeof buffer, 0);
        if (received > 0) {
            // Only the first bytes start the delay; later ones do not push the reply back.
            if (connection.delay && !connection.replyAt) connection.replyAt = now + *connection.delay;
            continue;
        }
        // The socket is drained: the connection stays open and waits for the next poll.
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (received < 0 && errno == EINTR) continue;
        connection.isClosed = true;
        return;
    }
}

// Gives poll the time to the nearest reply still owed: 2.3 ms left becomes 3, an overdue one 0.
// With none owed, -1 waits until a descriptor is ready.
int pollTimeoutMs(const std::vector<Connection>& connections, Clock::time_point now) {
    std::optional<Clock::time_point> next;
    for (const Connection& c : connections)
        if (c.replyAt && !c.isReplied && (!next || *c.replyAt < *next)) next = c.replyAt;
    if (!next) return -1;
    // Rounded up: a wake a little early would only spin.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

struct ProbeListeners::Server {
    std::vector<Listener> listeners;
    std::vector<std::uint16_t> ports;
    Descriptor wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
    std::jthread thread;  // last, so it is joined before what it uses goes

    void serve(const std::stop_token& stop);
    void stop() {
        // The stop is requested before the wake, so the thread finds it set when poll returns.
        thread.request_stop();
        const std::uint64_t one = 1;
        if (::write(wake.get(), &one, sizeof one) != sizeof one) std::terminate();
        thread.join();
    }
};

void ProbeListeners::Server::serve(const std::stop_token& stop) {
    std::vector<Connection> connections;
    std::vector<pollfd> waits;
    while (!stop.stop_requested()) {
        // Rebuilt each round in a fixed order, wake, listeners, connections, because the loops
        // below match entries by position.
        waits.clear();
        waits.push_back({wake.get(), POLLIN, 0});
        for (const Listener& l : listeners) waits.push_back({l.socket.get(), POLLIN, 0});
        for (const Connection& c : connections) waits.push_back({c.socket.get(), POLLIN, 0});
        const int ready = ::poll(waits.data(), waits.size(), pollTimeoutMs(connections, Clock::now()));
        // An interrupted poll leaves every revents at 0, so the round goes on with only due
        // replies to send.
        if (ready < 0 && errno != EINTR) fail("poll");
        const auto now = Clock::now();

        // With 70 answering and 30 silent listeners, connection 0 is at index 101.
        const std::size_t firstConnection = 1 + listeners.size();
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (waits[firstConnection + i].revents != 0) readFrom(connections[i], now);
        for (Connection& c : connections) {
            if (c.isClosed || c.isReplied || !c.replyAt || *c.replyAt > now) continue;
            // The probe waits for one byte; the whole reply fits any socket buffer.
            c.isReplied = ::send(c.socket.get(), kReply.data(), kReply.size(), MSG_NOSIGNAL) > 0;
            if (!c.isReplied) c.isClosed = true;
        }
        // Erasing shifts the connections, so it waits until the loop that pairs them with their
        // poll entries is done.
        std::erase_if(connections, [](const Connection& c) { return c.isClosed; });

        // Accepting comes last, as new connections have no entry in this round's waits; they are
        // first polled in the next.
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (waits[1 + i].revents == 0) continue;
            // One wake can stand for several pending connections, so accept until the non-blocking
            // call gives none.
            while (true) {
                Descriptor accepted(
                    ::accept4(listeners[i].socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (accepted.get() < 0) break;
                connections.push_back(Connection{std::move(accepted), listeners[i].delay});
            }
        }
    }
}

ProbeListeners::ProbeListeners(int answering, int silent, std::chrono::milliseconds longestDelay)
    : m_server(std::make_unique<Server>()) {
    if (m_server->wake.get() < 0) fail("eventfd");
    // At least 1, as it is the divisor below. With a longest delay of 9 ms, listeners 0 to 8 get 1
    // to 9 ms and listener 9 starts again at 1.
    const auto longest = std::max<std::chrono::milliseconds::rep>(longestDelay.count(), 1);
    for (int i = 0; i < answering; ++i)
        m_server->listeners.push_back(listenOnLoopback(std::chrono::milliseconds(1 + i % longest)));
    for (int i = 0; i < silent; ++i) m_server->listeners.push_back(listenOnLoopback(std::nullopt));
    for (const Listener& l : m_server->listeners) m_server->ports.push_back(l.port);
    // The thread refers to the heap-allocated Server, whose address stays put for as long as
    // m_server owns it.
    Server& server = *m_server;
    m_server->thread = std::jthread([&server](const std::stop_token& stop) { server.serve(stop); });
}

// Joins the thread before the Server's members go, and closing them drops the connections still
// open.
ProbeListeners::~ProbeListeners() { m_server->stop(); }

const std::vector<std::uint16_t>& ProbeListeners::ports() const { return m_server->ports; }

} // namespace bench
