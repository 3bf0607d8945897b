#pragma once

#include "FileDescriptor.h"
#include "SocketAddress.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devcore {

// Answers the DNS queries that reach the TUN adapter: a UDP datagram to port 53 of one of the
// configuration's DNS addresses is sent on to the system's resolver through a socket of the
// core's own, and the answer goes back through the adapter as if from that address. Every
// other packet is dropped: the development core forwards no other traffic (nor DNS over TCP).
class TunDnsRelay {
public:
    // dnsAddresses: the numeric IPv4 and IPv6 addresses the adapter answers for.
    TunDnsRelay(int tunFd, const std::vector<std::string>& dnsAddresses, const SocketAddress& resolver);
    TunDnsRelay(const TunDnsRelay&) = delete;
    TunDnsRelay& operator=(const TunDnsRelay&) = delete;
    ~TunDnsRelay();

private:
    void run();

    int m_tunFd;
    std::vector<std::vector<unsigned char>> m_dnsAddresses;  // 4 or 16 bytes each
    SocketAddress m_resolver;
    FileDescriptor m_stop;
    std::jthread m_thread;
};

// The first nameserver of a resolv.conf text, port 53; nothing when it names none.
std::optional<SocketAddress> resolverOfResolvConf(const std::string& text);

} // namespace devcore
