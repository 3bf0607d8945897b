/*
 * Relays DNS queries between a TUN descriptor and a resolver from one background thread. run polls
 * the stop event, the adapter and one socket per pending query; packets from the adapter are
 * parsed and their DNS payload is sent on, and answerPacket wraps each reply in new IP and UDP
 * headers. The pending list lives inside run, so it needs no lock. The TUN descriptor is borrowed:
 * it has to stay open as long as the relay and be non-blocking, because run reads until a read
 * fails.
 */
#include "TunDnsRelay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <list>
#include <sstream>
#include <stdexcept>

namespace devcore {
namespace {

constexpr std::size_t kMaxPending = 256;
constexpr auto kAnswerWait = std::chrono::seconds(5);
constexpr std::size_t kMaxPacket = 65535;

// A query on its way: where its answer goes back to, and the socket that waits for it.
struct Pending {
    // Also tells how much of the two arrays counts: IPv4 uses the first 4 bytes, IPv6 all 16.
    bool v6 = false;
    std::array<unsigned char, 16> client{};   // the asking address
    std::array<unsigned char, 16> server{};   // the DNS address it asked
    std::uint16_t clientPort = 0;
    FileDescriptor socket;
    std::chrono::steady_clock::time_point deadline;
};

std::uint16_t read16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }
void write16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

// An odd last byte counts as the high half of a word, so only the last piece of a chained sum may
// have an odd size.
std::uint32_t sum16(const unsigned char* data, std::size_t size, std::uint32_t sum = 0) {
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += read16(data + i);
    if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1]) << 8;
    return sum;
}

// Adds the carries back in and inverts: 0x2ddf0 becomes 0xddf2, then 0x220d.
std::uint16_t fold(std::uint32_t sum) {
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The answer as an IP packet from the DNS address's port 53 to the asking socket.
std::vector<unsigned char> answerPacket(const Pending& query, const unsigned char* payload, std::size_t size) {
    const std::size_t addressSize = query.v6 ? 16 : 4;
    const std::size_t headerSize = query.v6 ? 40 : 20;
    const std::size_t udpSize = 8 + size;
    std::vector<unsigned char> packet(headerSize + udpSize, 0);
    unsigned char* ip = packet.data();
    unsigned char* udp = ip + headerSize;
    if (query.v6) {
        ip[0] = 0x60;
        // The IPv6 field leaves out its own header while the IPv4 one below counts it: a 100-byte
        // answer gives 108 here and 128 there.
        write16(ip + 4, static_cast<std::uint32_t>(udpSize));
        ip[6] = 17;
        ip[7] = 64;
        std::memcpy(ip + 8, query.server.data(), 16);
        std::memcpy(ip + 24, query.client.data(), 16);
    } else {
        ip[0] = 0x45;
        write16(ip + 2, static_cast<std::uint32_t>(packet.size()));
        ip[8] = 64;
        ip[9] = 17;
        std::memcpy(ip + 12, query.server.data(), 4);
        std::memcpy(ip + 16, query.client.data(), 4);
        // Taken last, with the checksum field itself still zero.
        write16(ip + 10, fold(sum16(ip, 20)));
    }
    write16(udp, 53);
    write16(udp + 2, query.clientPort);
    write16(udp + 4, static_cast<std::uint32_t>(udpSize));
    std::memcpy(udp + 8, payload, size);
    // The checksum covers the pseudo header: both addresses, the protocol and the length.
    std::uint32_t sum = sum16(query.server.data(), addressSize);
    sum = sum16(query.client.data(), addressSize, sum);
    sum += 17 + static_cast<std::uint32_t>(udpSize);
    std::uint16_t checksum = fold(sum16(udp, udpSize, sum));
    // A zero checksum field means none was computed, so a computed zero goes out as 0xffff, its
    // equal in ones' complement arithmetic.
    write16(udp + 6, checksum == 0 ? 0xffff : checksum);
    return packet;
}

} // namespace

std::optional<SocketAddress> resolverOfResolvConf(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, host;
        if (!(words >> key >> host) || key != "nameserver") continue;
        if (auto address = SocketAddress::numeric(host, 53)) return address;
    }
    return std::nullopt;
}

TunDnsRelay::TunDnsRelay(int tunFd, const std::vector<std::string>& dnsAddresses, const SocketAddress& resolver)
    : m_tunFd(tunFd), m_resolver(resolver), m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_stop.isOpen()) throw std::runtime_error(std::string("tun dns: ") + std::strerror(errno));
    for (const std::string& text : dnsAddresses) {
        // Sized for IPv6 and cut to 4 bytes for IPv4; run compares this size to tell the families
        // apart.
        std::vector<unsigned char> bytes(16);
        if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) bytes.resize(4);
        else if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
            throw std::runtime_error("tun dns address " + text + ": not an IP address");
        m_dnsAddresses.push_back(std::move(bytes));
    }
    m_thread = std::jthread([this] { run(); });
}

// The event wakes poll and makes run return. m_thread is declared last, so it is destroyed first
// and joins while the other members still exist.
TunDnsRelay::~TunDnsRelay() {
    const std::uint64_t one = 1;
    (void)!::write(m_stop.get(), &one, sizeof one);
}

void TunDnsRelay::run() {
    std::list<Pending> pending;
    std::vector<unsigned char> buffer(kMaxPacket);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        pending.remove_if([&](const Pending& query) { return query.deadline <= now; });
        std::vector<pollfd> fds{{m_stop.get(), POLLIN, 0}, {m_tunFd, POLLIN, 0}};
        for (const Pending& query : pending) fds.push_back({query.socket.get(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;

        // The index advances even when a query is erased, to keep in step with fds: once the first
        // is gone, the second is still tested against fds[3].
        std::size_t index = 2;
        for (auto query = pending.begin(); query != pending.end(); ++index) {
            if (!(fds[index].revents & (POLLIN | POLLERR))) {
                ++query;
                continue;
            }
            // Leaving 60 bytes off keeps the rebuilt packet within a 16-bit length: 65475 + 48 =
            // 65523 for IPv6.
            const ssize_t got = ::recv(query->socket.get(), buffer.data(), buffer.size() - 60, 0);
            if (got > 0) {
                const auto packet = answerPacket(*query, buffer.data(), static_cast<std::size_t>(got));
                (void)!::write(m_tunFd, packet.data(), packet.size());
            }
            query = pending.erase(query);
        }

        if (!(fds[1].revents & POLLIN)) continue;
        for (;;) {
            const ssize_t got = ::read(m_tunFd, buffer.data(), buffer.size());
            if (got <= 0) break;
            const auto size = static_cast<std::size_t>(got);
            const unsigned char* ip = buffer.data();
            Pending query;
            std::size_t headerSize = 0;
            if ((ip[0] >> 4) == 4 && size >= 28) {
                // The header length is in 32-bit words: 0x45 gives 20 bytes. The 0x3fff mask tests
                // the more-fragments bit and the offset and ignores don't-fragment.
                headerSize = static_cast<std::size_t>(ip[0] & 0x0f) * 4;
                // Fragments and other protocols are not DNS over UDP.
                if (ip[9] != 17 || headerSize < 20 || (read16(ip + 6) & 0x3fff) != 0) continue;
                std::memcpy(query.client.data(), ip + 12, 4);
                std::memcpy(query.server.data(), ip + 16, 4);
            } else if ((ip[0] >> 4) == 6 && size >= 48) {
                if (ip[6] != 17) continue;  // extension headers: not a plain query
                headerSize = 40;
                query.v6 = true;
                std::memcpy(query.client.data(), ip + 8, 16);
                std::memcpy(query.server.data(), ip + 24, 16);
            } else {
                continue;
            }
            // IPv4 options can make the header as long as 60 bytes, beyond the 28 checked above.
            if (size < headerSize + 8) continue;
            const unsigned char* udp = ip + headerSize;
            // The UDP length field comes from the sender, so it is capped by the bytes really
            // read: 500 claimed with 40 present gives 40.
            const std::size_t udpSize = std::min<std::size_t>(read16(udp + 4), size - headerSize);
            if (read16(udp + 2) != 53 || udpSize <= 8) continue;
            const std::size_t addressSize = query.v6 ? 16 : 4;
            bool isOurs = false;
            for (const auto& address : m_dnsAddresses)
                isOurs = isOurs || (address.size() == addressSize &&
                                    std::memcmp(address.data(), query.server.data(), addressSize) == 0);
            if (!isOurs || pending.size() >= kMaxPending) continue;
            query.clientPort = read16(udp);
            // A connected socket per query receives from the resolver alone, and the socket itself
            // tells which query an answer belongs to, so DNS ids need no matching.
            query.socket.reset(::socket(m_resolver.family(), SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (!query.socket.isOpen() || ::connect(query.socket.get(), m_resolver.data(), m_resolver.size()) != 0 ||
                ::send(query.socket.get(), udp + 8, udpSize - 8, 0) < 0)
                continue;
            query.deadline = std::chrono::steady_clock::now() + kAnswerWait;
            pending.push_back(std::move(query));
        }
    }
}

} // namespace devcore
