#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devcore::tests {

// A one-connection-at-a-time SOCKS5 proxy on 127.0.0.1 that carries every CONNECT, whatever
// host it names, to one port of 127.0.0.1, and records what was asked. With a user set it
// takes only that user and password (RFC 1929), else only "no authentication".
class LoopbackSocksServer {
public:
    LoopbackSocksServer(std::uint16_t targetPort, std::string user = {}, std::string password = {});
    LoopbackSocksServer(const LoopbackSocksServer&) = delete;
    LoopbackSocksServer& operator=(const LoopbackSocksServer&) = delete;
    ~LoopbackSocksServer();

    std::uint16_t port() const { return m_port; }
    // "host:port" of each CONNECT that was carried.
    std::vector<std::string> connects() const;

private:
    void serve(std::stop_token stop);
    bool handshake(int client, std::string& destination);
    static void relay(int client, int target, std::stop_token stop);

    std::uint16_t m_targetPort;
    std::string m_user;
    std::string m_password;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_connects;
    FileDescriptor m_socket;
    std::uint16_t m_port = 0;
    std::jthread m_thread;
};

} // namespace devcore::tests
