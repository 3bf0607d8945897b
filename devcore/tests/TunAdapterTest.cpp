/*
 * Forks a lab child that moves into a fresh network namespace, drives the adapter and its DNS
 * relay there and reports through a pipe, so the interfaces of the test process's own namespace
 * stay as they are. The parent reads the pipe to its end, turns the lines into a map and compares
 * that with the expected values; a "skip" key turns the run into a skipped test. Inside the lab
 * the steps build on each other: namespace, loopback, responder, then adapter and relay, and after
 * those the forked owner and the unprivileged child. The resolv.conf test at the end only parses
 * text.
 */
#include "NetworkAdminRight.h"
#include "SocketAddress.h"
#include "TunAdapter.h"
#include "TunDnsRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

// The adapter in a network namespace of a forked "lab" process, which reports what it saw as
// "key=value" lines. The system's resolver is a responder of the lab's own on 127.0.0.1.
namespace {

using devcore::SocketAddress;
using devcore::TunAdapter;
using devcore::TunAdapterSettings;
using devcore::TunDnsRelay;

const TunAdapterSettings kSettings{"xtun", "172.23.27.1/24", "fc20::1/120", 1400};

// After a fork both processes hold both ends, and a reader meets end of file only when the last
// copy of the write end is closed.
struct Pipe {
    // Close-on-exec keeps the descriptors out of programs started with std::system.
    Pipe() { (void)!::pipe2(fds, O_CLOEXEC); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void send(const std::string& text) const { (void)!::write(fds[1], text.data(), text.size()); }
    // Closes this process's own write end first, as its read would otherwise wait for itself and
    // never end. The -1 left behind keeps the destructor from closing the number again; send() is
    // of no use on this object afterwards.
    std::string receiveAll() {
        ::close(std::exchange(fds[1], -1));
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
        return text;
    }
    // Blocks until a byte arrives; '\0' stands for a failed or ended read.
    char receiveByte() const {
        char byte = 0;
        return ::read(fds[0], &byte, 1) == 1 ? byte : '\0';
    }
    int fds[2] = {-1, -1};
};

// Answers each datagram with "answer:" and the query, as a resolver of the test's own.
std::uint16_t startResponder(std::jthread& thread) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // The port was left at zero, so bind picked a free one, which the relay has to be told.
    const std::uint16_t port = SocketAddress::localPort(fd);
    // The caller's jthread owns the loop: its destructor requests the stop and joins. The thread
    // closes the socket itself, after its last use.
    thread = std::jthread([fd](std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd readable{fd, POLLIN, 0};
            // The 100 ms limit bounds how long a stop request can go unnoticed when no query
            // arrives.
            if (::poll(&readable, 1, 100) != 1) continue;
            char buffer[512];
            sockaddr_storage from;
            socklen_t size = sizeof from;
            const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0) continue;
            const std::string answer = "answer:" + std::string(buffer, static_cast<size_t>(got));
            ::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
        ::close(fd);
    });
    return port;
}

// What a query over UDP to port 53 of address gets back: the reply, "timeout" or an error.
std::string ask(const std::string& address, const std::string& query) {
    // The address must be numeric, since the result is used without a check.
    const auto to = SocketAddress::numeric(address, 53);
    const int fd = ::socket(to->family(), SOCK_DGRAM, 0);
    std::string outcome = "timeout";
    // Connecting a UDP socket sends nothing, but it makes the kernel pass on only datagrams from
    // that address and port. A reply counts only if the relay sends it from the address that was
    // asked.
    if (::connect(fd, to->data(), to->size()) != 0 || ::send(fd, query.data(), query.size(), 0) < 0) {
        outcome = ::strerrordesc_np(errno);
    } else {
        pollfd readable{fd, POLLIN, 0};
        char reply[512];
        ssize_t got = 0;
        // A receive error or an empty reply leaves the outcome at "timeout", just as two seconds
        // of silence do.
        if (::poll(&readable, 1, 2000) == 1 && (got = ::recv(fd, reply, sizeof reply, 0)) > 0)
            outcome.assign(reply, static_cast<size_t>(got));
    }
    ::close(fd);
    return outcome;
}

// IPv4 addresses with their masks, joined without a separator, so an unexpected second address
// changes the string and fails the comparison.
std::string addressesOf(const std::string& name) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs also lists entries with a null address, which must be passed over before the
        // family is read.
        if (!entry->ifa_addr || name != entry->ifa_name || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        char mask[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr, mask, sizeof mask);
        found += std::string(text) + "/" + mask;
    }
    ::freeifaddrs(list);
    return found;
}

std::string linkOf(const std::string& name) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    // The request was zeroed and one byte is held back, so the name stays terminated even when it
    // is cut.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    std::string text = "absent";
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0) {
        // Flags and MTU share a union in ifreq, so the flag has to be saved before the next ioctl
        // overwrites it.
        const bool up = request.ifr_flags & IFF_UP;
        ::ioctl(fd, SIOCGIFMTU, &request);
        text = std::string(up ? "up" : "down") + " mtu " + std::to_string(request.ifr_mtu);
    }
    ::close(fd);
    return text;
}

// Removal may lag behind the close, so this polls every 10 ms, 300 times, for about three seconds
// in all.
bool waitGone(const std::string& name) {
    for (int i = 0; i < 300; ++i) {
        if (::if_nametoindex(name.c_str()) == 0) return true;
        ::usleep(10000);
    }
    return false;
}

void runLab(const Pipe& out) {
    // Comes before any socket or thread is made: a socket stays in the namespace it was created
    // in, and threads started later inherit the new one.
    if (::unshare(CLONE_NEWNET) != 0) return out.send("skip=no network namespace: " + std::string(std::strerror(errno)) + "\n");
    if (::access("/dev/net/tun", R_OK | W_OK) != 0) return out.send("skip=no /dev/net/tun\n");
    std::system("ip link set lo up");
    // Declared outside the block below, so it still answers while the relay is being torn down.
    std::jthread responder;
    const std::uint16_t port = startResponder(responder);
    {
        TunAdapter adapter(kSettings);
        // Declared after the adapter and so destroyed before it, while the adapter's descriptor is
        // still there.
        TunDnsRelay relay(adapter.fd(), {"172.23.27.2", "fc20::2"}, *SocketAddress::numeric("127.0.0.1", port));
        out.send("link=" + linkOf("xtun") + "\naddress=" + addressesOf("xtun") + "\n");
        // The address lies in the adapter's /24 but is not the adapter's own .1, so the kernel
        // routes the query into the tun device, where the relay picks it up.
        out.send("dns=" + ask("172.23.27.2", "q1") + "\n");
        out.send("other address=" + ask("172.23.27.9", "q2") + "\n");
        // A name of an adapter that exists is refused, not shared.
        try {
            TunAdapter second(kSettings);
            out.send("second=made\n");
        } catch (const std::runtime_error& error) {
            out.send(std::string("second=") + error.what() + "\n");
        }
    }
    out.send(std::string("after stop=") + (waitGone("xtun") ? "gone" : "still there") + "\n");

    // The owner dies by SIGKILL: its descriptor closes and the kernel removes the adapter.
    Pipe ready;
    const pid_t owner = ::fork();
    if (owner == 0) {
        TunAdapter adapter(kSettings);
        // Sent only once the constructor has returned, so the lab looks for the interface after it
        // was made.
        ready.send("y");
        // The adapter's destructor must not run here, or the test would show an orderly stop
        // instead of a death.
        for (;;) ::pause();
    }
    out.send(std::string("killed owner made=") + (ready.receiveByte() == 'y' && linkOf("xtun") != "absent" ? "yes" : "no") + "\n");
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    out.send(std::string("after kill=") + (waitGone("xtun") ? "gone" : "still there") + "\n");

    // Without CAP_NET_ADMIN the system's reason comes back.
    Pipe unprivileged;
    const pid_t nobody = ::fork();
    // Each path ends in _exit: the copied responder handle names a thread that fork did not copy,
    // and unwinding would try to join it.
    if (nobody == 0) {
        // The group goes first, as a process that has given up root may no longer change it.
        // Replacing all three user ids also clears the capabilities.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
            unprivileged.send("could not drop rights");
            ::_exit(0);
        }
        try {
            TunAdapter adapter(kSettings);
            unprivileged.send("made");
        } catch (const std::runtime_error& error) {
            unprivileged.send(error.what());
        }
        ::_exit(0);
    }
    const std::string refused = unprivileged.receiveAll();
    ::waitpid(nobody, nullptr, 0);
    out.send("unprivileged=" + refused + "\n");
}

// The fork confines the namespace change to the child, so the test process stays in its own.
std::map<std::string, std::string> runLabProcess() {
    Pipe out;
    const pid_t lab = ::fork();
    if (lab == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        runLab(out);
        ::_exit(0);
    }
    // Ends only when the lab and the children that inherited the write end are gone, which is why
    // the lab kills or awaits them.
    const std::string text = out.receiveAll();
    ::waitpid(lab, nullptr, 0);
    std::map<std::string, std::string> seen;
    std::istringstream lines(text);
    // Splits at the first '=', so a value may hold more of them: "after stop=gone" gives the key
    // "after stop". A line without one is dropped.
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find('='); at != std::string::npos) seen[line.substr(0, at)] = line.substr(at + 1);
    return seen;
}

TEST(TunAdapter, MakesXtunWithTheConfigurationRelaysItsDnsAndVanishesAtStopAndOwnerDeath) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a network namespace";
    if (!engine::testing::hasNetworkAdminRight())
        GTEST_SKIP() << engine::testing::noNetworkAdminRightReason("the xtun adapter");
    const auto seen = runLabProcess();
    if (seen.contains("skip")) GTEST_SKIP() << seen.at("skip");
    const std::map<std::string, std::string> expected{
        {"link", "up mtu 1400"}, {"address", "172.23.27.1/255.255.255.0"}, {"dns", "answer:q1"},
        {"other address", "timeout"}, {"second", "tun create xtun: Device or resource busy"},
        {"after stop", "gone"}, {"killed owner made", "yes"}, {"after kill", "gone"}};
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        // Checked before at(), which throws on a missing key, as when the lab died halfway.
        ASSERT_TRUE(seen.contains(key));
        EXPECT_EQ(seen.at(key), value);
    }
    // Where /dev/net/tun is open to all, the kernel refuses the adapter; elsewhere the device.
    ASSERT_TRUE(seen.contains("unprivileged"));
    EXPECT_TRUE(seen.at("unprivileged") == "tun create xtun: Operation not permitted" ||
                seen.at("unprivileged") == "tun open /dev/net/tun: Permission denied")
        << seen.at("unprivileged");
}

TEST(TunDnsRelay, TakesTheFirstNumericNameserverOfResolvConf) {
    EXPECT_EQ(devcore::resolverOfResolvConf("# local\nsearch example.org\nnameserver 127.0.0.53\nnameserver 10.0.0.1\n")->host(),
              "127.0.0.53");
    // A host name is passed over, so the second nameserver line wins; without a usable line the
    // result is empty.
    EXPECT_EQ(devcore::resolverOfResolvConf("nameserver resolver.example\nnameserver fd00::1\n")->host(), "fd00::1");
    EXPECT_FALSE(devcore::resolverOfResolvConf("search example.org\n"));
}

} // namespace
