/*
 * Creates a TUN interface through /dev/net/tun and configures it with ioctls. The constructor
 * first attaches the descriptor to the interface name, then sets the MTU, the IPv4 address and
 * mask, the up flag and last the IPv6 address. Address texts are split by splitCidr, and failed
 * system calls end in failStep, which throws with the step's name and the errno text.
 */
#include "TunAdapter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <linux/ipv6.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace devcore {
namespace {

// Reads errno, so call it straight after the failed system call, before another one can overwrite
// it.
[[noreturn]] void failStep(const std::string& step) {
    throw std::runtime_error("tun " + step + ": " + std::strerror(errno));
}

struct Cidr {
    std::string address;
    int prefix = 0;
};

// Without a slash the prefix is maxPrefix, a single host: 32 for IPv4, 128 for IPv6. The limit of
// three digits keeps stoi in range, and the digit test refuses signs and spaces.
Cidr splitCidr(const std::string& text, int maxPrefix) {
    const std::size_t slash = text.find('/');
    Cidr cidr{text.substr(0, slash), maxPrefix};
    if (slash != std::string::npos) {
        const std::string prefix = text.substr(slash + 1);
        if (prefix.empty() || prefix.size() > 3 || prefix.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("tun address " + text + ": invalid prefix");
        cidr.prefix = std::stoi(prefix);
        if (cidr.prefix > maxPrefix) throw std::runtime_error("tun address " + text + ": invalid prefix");
    }
    return cidr;
}

ifreq requestFor(const std::string& name) {
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    return request;
}

void setAddress4(const std::string& name, const std::string& text) {
    const Cidr cidr = splitCidr(text, 32);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, cidr.address.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("tun address " + text + ": not an IPv4 address");
    FileDescriptor control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!control.isOpen()) failStep("socket");
    ifreq request = requestFor(name);
    std::memcpy(&request.ifr_addr, &address, sizeof address);
    if (::ioctl(control.get(), SIOCSIFADDR, &request) != 0) failStep("address " + text);
    sockaddr_in mask{};
    mask.sin_family = AF_INET;
    // Prefix 24 shifts the ones left by 8, giving 255.255.255.0. Prefix 0 is separate because
    // shifting a 32-bit value by 32 is undefined.
    mask.sin_addr.s_addr = cidr.prefix == 0 ? 0 : htonl(~std::uint32_t{0} << (32 - cidr.prefix));
    // The mask goes into the union that held the address; the interface name stays in the request.
    // The address has to be set first, as the kernel attaches the mask to it.
    std::memcpy(&request.ifr_netmask, &mask, sizeof mask);
    if (::ioctl(control.get(), SIOCSIFNETMASK, &request) != 0) failStep("netmask " + text);
}

void setAddress6(unsigned index, const std::string& text) {
    const Cidr cidr = splitCidr(text, 128);
    in6_ifreq request{};
    if (::inet_pton(AF_INET6, cidr.address.c_str(), &request.ifr6_addr) != 1)
        throw std::runtime_error("tun address " + text + ": not an IPv6 address");
    request.ifr6_prefixlen = static_cast<std::uint32_t>(cidr.prefix);
    request.ifr6_ifindex = static_cast<int>(index);
    FileDescriptor control(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!control.isOpen()) failStep("socket");
    if (::ioctl(control.get(), SIOCSIFADDR, &request) != 0) failStep("address " + text);
}

} // namespace

TunAdapter::TunAdapter(const TunAdapterSettings& settings) {
    if (settings.name.empty() || settings.name.size() >= IFNAMSIZ)
        throw std::runtime_error("tun name \"" + settings.name + "\" is not an interface name");
    m_fd.reset(::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!m_fd.isOpen()) failStep("open /dev/net/tun");
    ifreq request = requestFor(settings.name);
    // Without IFF_NO_PI four extra bytes would precede each packet; with it, byte 0 is the start
    // of the IP header.
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // An adapter of that name that is someone else's is refused (EBUSY), not shared.
    if (::ioctl(m_fd.get(), TUNSETIFF, &request) != 0) failStep("create " + settings.name);
    // A name such as tun%d is a pattern, and the kernel writes the name it chose back into the
    // request.
    m_name = request.ifr_name;
    const unsigned index = ::if_nametoindex(m_name.c_str());
    if (index == 0) failStep("index of " + m_name);

    FileDescriptor control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!control.isOpen()) failStep("socket");
    if (settings.mtu != 0) {
        ifreq mtu = requestFor(m_name);
        mtu.ifr_mtu = static_cast<int>(settings.mtu);
        if (::ioctl(control.get(), SIOCSIFMTU, &mtu) != 0) failStep("mtu " + std::to_string(settings.mtu));
    }
    if (!settings.cidr4.empty()) setAddress4(m_name, settings.cidr4);
    // Read first and then written back, so the interface's other flags survive.
    ifreq flags = requestFor(m_name);
    if (::ioctl(control.get(), SIOCGIFFLAGS, &flags) != 0) failStep("flags");
    flags.ifr_flags |= IFF_UP;
    if (::ioctl(control.get(), SIOCSIFFLAGS, &flags) != 0) failStep("up");
    // IPv6 addresses go on once the link is up; a kernel without IPv6 refuses them.
    if (!settings.cidr6.empty()) setAddress6(index, settings.cidr6);
}

} // namespace devcore
