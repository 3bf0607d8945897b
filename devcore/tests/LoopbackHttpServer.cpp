/*
 * Serves canned HTTP answers from a background thread inside the test process. The constructor
 * fills the maps, opens the listening socket, notes its port and starts the thread last, so the
 * thread reads finished members and the maps need no lock. For each client in turn it reads up to
 * the blank line, looks the path up in all three maps and sends one response. Destruction asks the
 * thread to stop and joins it.
 */
#include "LoopbackHttpServer.h"

#include "SocketAddress.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <stdexcept>

namespace devcore::tests {

LoopbackHttpServer::LoopbackHttpServer(std::map<std::string, std::string> bodies,
                                       std::map<std::string, std::string> redirects,
                                       std::map<std::string, int> statuses)
    : m_bodies(std::move(bodies)), m_redirects(std::move(redirects)), m_statuses(std::move(statuses)) {
    // Port 0 lets the kernel pick a free port, so the real number has to be read back after bind.
    const auto address = SocketAddress::numeric("127.0.0.1", 0);
    m_socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket.isOpen() || ::bind(m_socket.get(), address->data(), address->size()) != 0 ||
        ::listen(m_socket.get(), 16) != 0)
        throw std::runtime_error("http fixture cannot listen");
    m_port = SocketAddress::localPort(m_socket.get());
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_thread.request_stop();
    m_thread.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::serve(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd wait{m_socket.get(), POLLIN, 0};
        // The 50 ms limit brings the loop back to the stop check when no client comes; without it
        // the destructor's join could wait forever.
        if (::poll(&wait, 1, 50) <= 0) continue;
        FileDescriptor client(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.isOpen()) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client.get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // For "GET /a HTTP/1.0" the first space is at 3, so the path starts at 4, ends before the
        // space at 6 and is "/a". With no space at all, npos + 1 wraps to 0 and the whole request
        // is taken as the path.
        const auto pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        const auto found = m_bodies.find(path);
        const auto redirect = m_redirects.find(path);
        const std::string body = found != m_bodies.end() ? found->second : "";
        // Later matches overwrite earlier ones: a scripted status beats a redirect, which beats a
        // 200, and 404 is left when nothing matches.
        std::string head = "HTTP/1.0 404 Not Found";
        if (found != m_bodies.end()) head = "HTTP/1.0 200 OK";
        if (redirect != m_redirects.end())
            head = "HTTP/1.0 302 Found\r\nLocation: " + redirect->second;
        const auto status = m_statuses.find(path);
        if (status != m_statuses.end()) head = "HTTP/1.0 " + std::to_string(status->second) + " Error";
        // A held page promises more than it sends.
        const std::size_t length = body.size() + (status != m_statuses.end() ? 100'000'000 : 0);
        const std::string response = head + "\r\nContent-Length: " + std::to_string(length) +
                                     "\r\nConnection: close\r\n\r\n" + body;
        ::send(client.get(), response.data(), response.size(), MSG_NOSIGNAL);
        if (status == m_statuses.end()) continue;
        // Bytes the client still sends are read and dropped; a result of 0 or an error means it
        // has gone and ends the hold.
        while (!stop.stop_requested()) {
            pollfd held{client.get(), POLLIN, 0};
            if (::poll(&held, 1, 50) > 0 && ::recv(client.get(), buffer, sizeof buffer, 0) <= 0) break;
        }
    }
}

} // namespace devcore::tests
