#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <map>
#include <string>
#include <thread>

namespace devcore::tests {

// A one-request-at-a-time HTTP/1.0 server on 127.0.0.1 for download tests: known paths answer
// 200 with their body, redirected paths 302 to their target, every other path 404. Stops with
// the object. A path given a status answers it with its body and then holds the connection open
// until the client closes it, as a server sending a very long page would.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::map<std::string, std::string> bodies,
                                std::map<std::string, std::string> redirects = {},
                                std::map<std::string, int> statuses = {});
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    std::string url(const std::string& path) const;
    std::uint16_t port() const { return m_port; }

private:
    void serve(std::stop_token stop);

    std::map<std::string, std::string> m_bodies;
    std::map<std::string, std::string> m_redirects;
    std::map<std::string, int> m_statuses;
    FileDescriptor m_socket;
    std::uint16_t m_port = 0;
    std::jthread m_thread;
};

} // namespace devcore::tests
