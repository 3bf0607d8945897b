/*
 * Builds a small network inside a forked process, switches the DNS guard on there and checks which
 * senders still get an answer on port 53. runLab sets up the links and cgroups, probes from
 * several places and sends text lines through a pipe; runLabProcess turns them into a map, which
 * the test compares with the expected one. Results travel by pipe because a forked child shares no
 * memory with its parent. Probes without the guard come first, so that later refusals can be put
 * down to it.
 */
#include "NetworkAdminRight.h"
#include "guard/DnsGuardEngine.h"
#include "linux/DesktopUrlLauncher.h"
#include "linux/NftFilterPlatform.h"

#include <QUrl>

#include <nftables/libnftables.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The guard in network namespaces made here: "phys" leads to a namespace that answers on port 53,
// and so does "xtun"; the lab itself answers on loopback (a local stub resolver at 127.0.0.53);
// TEST-NET addresses only, no route out. Everything runs in a forked "lab" process that owns the
// namespaces and reports what it saw as "key value" lines. The program's cgroup is at level 2;
// other senders sit beside it, above it, deeper than it elsewhere and in the root cgroup.
namespace {

using platform::guard::DnsGuardEngine;
using platform::linux::NftFilterPlatform;

constexpr const char* kPhys4 = "192.0.2.2";
constexpr const char* kTun4 = "198.51.100.2";
constexpr const char* kPhys6 = "2001:db8:1::2";
constexpr const char* kTun6 = "2001:db8:2::2";
constexpr const char* kStub4 = "127.0.0.53";
constexpr const char* kStub6 = "::1";

// Runs a program without a shell and drops its output. The answer is true only for a normal exit
// with status 0; a program that cannot be started ends with 127, and one killed by a signal fails
// WIFEXITED.
bool runCommand(std::vector<std::string> args) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The pointers lead into the strings of args, which therefore have to stay unchanged until
        // execvp. The list must end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Splits at white space, so no single argument can contain a space.
bool ip(const std::string& line) {
    std::vector<std::string> args{"ip"};
    std::istringstream words(line);
    for (std::string word; words >> word;) args.push_back(word);
    return runCommand(args);
}

// When the path is a cgroup.procs file, writing a process number there moves that process into the
// cgroup.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text << std::flush; }

// Tries IPv4 first, then IPv6, and always sets port 53. The length is that of the family's own
// structure, as connect and bind expect, and a text that is neither kind of address gives false.
bool fillAddress(const std::string& address, sockaddr_storage& storage, socklen_t& length) {
    std::memset(&storage, 0, sizeof storage);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(53);
        length = sizeof *v4;
        return true;
    }
    if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(53);
        length = sizeof *v6;
        return true;
    }
    return false;
}

// "answer", "EPERM", "no connection" or another error's text; one second per wait at most.
std::string probe(bool tcp, const std::string& address) {
    sockaddr_storage to;
    socklen_t length = 0;
    if (!fillAddress(address, to, length)) return "bad address";
    // Non-blocking, so connect returns at once and the polls below set the time limit.
    const int fd = ::socket(to.ss_family, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK, 0);
    if (fd < 0) return "socket " + std::string(::strerrordesc_np(errno));
    // A lambda, so that its many early returns all lead to the one close below.
    auto outcome = [&]() -> std::string {
        const char query[] = "query";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), length) != 0 && errno != EINPROGRESS)
            return errno == EPERM ? "EPERM" : ::strerrordesc_np(errno);
        // A dropped SYN is retried, not reported: the connection just never comes.
        pollfd writable{fd, POLLOUT, 0};
        // A UDP socket is writable at once. A TCP socket becomes so when its handshake has
        // succeeded or failed.
        if (::poll(&writable, 1, 1000) != 1) return "no connection";
        // Writable can also mean that the connection failed, and SO_ERROR tells the two apart.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return error == EPERM ? "EPERM" : ::strerrordesc_np(error);
        // A UDP packet dropped on its way out is reported here, as EPERM.
        if (::send(fd, query, sizeof query, 0) < 0) return errno == EPERM ? "EPERM" : ::strerrordesc_np(errno);
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 1000) != 1) return "timeout";
        char reply[64];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        if (got < 0) return errno == EPERM ? "EPERM" : ::strerrordesc_np(errno);
        // The responders send back what they got, so a full answer has the query's size: 6 bytes
        // with its closing zero.
        return got == static_cast<ssize_t>(sizeof query) ? "answer" : "short";
    }();
    ::close(fd);
    return outcome;
}

// Every probe of one process: tcp/udp, v4/v6, the physical side, the tunnel and loopback.
std::map<std::string, std::string> probeAll(const std::string& who) {
    // Keys read like "beside tcp xtun6", and the test builds the same texts. Two protocols and six
    // targets make twelve entries.
    std::map<std::string, std::string> seen;
    const std::pair<const char*, const char*> targets[] = {{"phys4", kPhys4}, {"phys6", kPhys6}, {"xtun4", kTun4},
                                                           {"xtun6", kTun6},  {"lo4", kStub4},   {"lo6", kStub6}};
    for (bool tcp : {false, true})
        for (const auto& [name, address] : targets)
            seen[who + " " + (tcp ? "tcp " : "udp ") + name] = probe(tcp, address);
    return seen;
}

// Answers each UDP datagram and each TCP connection's first read with the same bytes, on port 53
// of every address of the namespace or, for a stub resolver, of the given ones (a UDP answer must
// leave from the address the query was sent to).
[[noreturn]] void serveEcho(const std::vector<std::string>& addresses = {}) {
    std::vector<std::pair<int, bool>> sockets;  // fd, is TCP
    auto open = [&](const sockaddr_storage& at, socklen_t length) {
        for (bool tcp : {false, true}) {
            const int fd = ::socket(at.ss_family, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
            const int off = 0, on = 1;
            // Turning V6ONLY off lets the socket bound to :: take IPv4 as well, so one address
            // serves both families.
            if (at.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            // A responder that cannot bind ends at once, and the probes made before the guard then
            // show the missing answers.
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), length) != 0) ::_exit(3);
            if (tcp) ::listen(fd, 16);
            sockets.emplace_back(fd, tcp);
        }
    };
    sockaddr_storage at;
    socklen_t length = 0;
    if (addresses.empty() && fillAddress("::", at, length)) open(at, length);
    for (const std::string& address : addresses)
        if (fillAddress(address, at, length)) open(at, length);
    for (;;) {
        // Built in the order of sockets, so index i means the same socket in both lists.
        std::vector<pollfd> fds;
        for (const auto& [fd, tcp] : sockets) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
        char buffer[512];
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const int fd = sockets[i].first;
            if (!sockets[i].second) {
                sockaddr_storage from;
                socklen_t size = sizeof from;
                const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
                if (got > 0) ::sendto(fd, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), size);
                continue;
            }
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            // Clients are served one at a time, so one that connects and sends nothing may hold up
            // the others for a second at most.
            timeval wait{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got > 0) ::send(client, buffer, static_cast<size_t>(got), 0);
            ::close(client);
        }
    }
}

// A one-way channel from a forked child to its parent. Fork copies both ends into the child, while
// close-on-exec keeps them out of programs started later, which could otherwise hold a write end
// open and keep the reader waiting.
struct Pipe {
    Pipe() { ::pipe2(fds, O_CLOEXEC); }
    ~Pipe() { closeBoth(); }
    void closeBoth() {
        // Closed ends are set to -1, so a second call or the destructor does not close a number
        // that may be in use again.
        for (int& fd : fds)
            if (fd >= 0) ::close(std::exchange(fd, -1));
    }
    void send(const std::string& text) const { (void)!::write(fds[1], text.data(), text.size()); }
    // Reads until the last write end in any process is closed. This process's own has to go first,
    // or the read would wait on itself. Nothing can be sent through this object afterwards.
    std::string receiveAll() {
        ::close(std::exchange(fds[1], -1));
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
        return text;
    }
    // Waits for one byte, by which a child says that a step is done. The write end stays open,
    // unlike in receiveAll.
    char receiveByte() const {
        char byte = 0;
        return ::read(fds[0], &byte, 1) == 1 ? byte : '\0';
    }
    int fds[2] = {-1, -1};
};

// A responder in a namespace of its own; it serves once its end of the veth pair has arrived.
pid_t startResponder(const std::string& device, const std::string& address4, const std::string& address6) {
    Pipe ready;
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(2);
        // Sent only after unshare: the lab moves the device by this process's number, which before
        // that point would still mean the lab's own namespace.
        ready.send("r");
        // Waits up to 500 times 10 ms, five seconds, for the lab to move the device in.
        for (int i = 0; i < 500 && ::if_nametoindex(device.c_str()) == 0; ++i) ::usleep(10000);
        ip("link set lo up");
        ip("addr add " + address4 + "/24 dev " + device);
        // nodad skips duplicate address detection, so the address can be used without a wait.
        ip("-6 addr add " + address6 + "/64 dev " + device + " nodad");
        ip("link set " + device + " up");
        serveEcho();
    }
    // At this point the namespace exists but the device has not arrived, so the responder is not
    // serving yet.
    ready.receiveByte();
    return child;
}

bool tableExists() {
    std::unique_ptr<nft_ctx, void (*)(nft_ctx*)> context(nft_ctx_new(NFT_CTX_DEFAULT), nft_ctx_free);
    // Output and errors are buffered so that libnftables prints nothing; a missing table is an
    // ordinary answer here.
    nft_ctx_buffer_output(context.get());
    nft_ctx_buffer_error(context.get());
    const std::string command = std::string("list table inet ") + NftFilterPlatform::kTableName;
    return nft_run_cmd_from_buffer(context.get(), command.c_str()) == 0;
}

bool waitForTableGone() {
    // Polls for up to 200 times 10 ms, two seconds, as the table may go slightly later than the
    // call or the death that ends it.
    for (int i = 0; i < 200; ++i) {
        if (!tableExists()) return true;
        ::usleep(10000);
    }
    return false;
}

// One line per entry, which runLabProcess splits again at the first '='.
void report(const Pipe& out, const std::map<std::string, std::string>& seen) {
    for (const auto& [key, value] : seen) out.send(key + "=" + value + "\n");
}

// Runs fn in a child of the lab and reports its lines.
template <typename Fn>
std::string inChild(Fn fn) {
    // Whatever fn does to its process, such as moving to another cgroup or giving up rights, ends
    // with the child and leaves the lab as it was.
    Pipe out;
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        fn(out);
        ::_exit(0);
    }
    // Read before waiting: a child with more text than the pipe holds would block in its write
    // while the lab waited for its end.
    std::string text = out.receiveAll();
    ::waitpid(child, nullptr, 0);
    return text;
}

// Turns an exception into text, since only text can cross the pipe.
std::string guardText(DnsGuardEngine& engine, std::uint32_t index) {
    try {
        engine.addDnsBlockFilters(index);
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A program started the way links are opened: the launcher hands a file address to a script that
// sends a query over UDP from bash (EPERM when the guard drops it) and notes its own cgroup.
std::string launchedProbes() {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char folder[] = "/tmp/ombrix-launched-XXXXXX";
    if (!::mkdtemp(folder)) return "launched=no folder\n";
    const std::string opener = std::string(folder) + "/opener";
    const std::string result = std::string(folder) + "/result";
    writeFile(opener, "#!/bin/bash\n"
                      "out=${1#file://}\n"
                      "probe() {\n"
                      "  exec 3<>/dev/udp/$1/53 || { echo refused; return; }\n"
                      "  if ! printf q >&3; then echo EPERM; elif read -r -t 2 -N 1 reply <&3; then echo answer;\n"
                      "  else echo timeout; fi\n"
                      "  exec 3>&-\n"
                      "}\n"
                      "{ echo \"launched udp phys4=$(probe " + std::string(kPhys4) + " 2>/dev/null)\"\n"
                      "  echo \"launched udp xtun4=$(probe " + std::string(kTun4) + " 2>/dev/null)\"\n"
                      "  echo \"launched cgroup=$(sed -n 's/^0:://p' /proc/self/cgroup)\"\n"
                      "} > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    ::chmod(opener.c_str(), 0700);
    platform::linux::DesktopUrlLauncher launcher(QString::fromStdString(opener));
    // Not awaited (this is a forked child with no event loop): a start that failed ends at once.
    QCoro::Task<bool> opening = launcher.openUrl(QUrl::fromLocalFile(QString::fromStdString(result)));
    std::string text = std::string("launched started=") + (opening.isReady() ? "no" : "yes") + "\n";
    // Up to 1000 times 10 ms, ten seconds, which leaves room for two probes that may each wait two
    // seconds for a reply.
    for (int i = 0; i < 1000 && ::access(result.c_str(), F_OK) != 0; ++i) ::usleep(10000);
    // If the script never finished, this adds no lines and the test fails on the missing keys.
    std::ifstream file(result);
    std::stringstream lines;
    lines << file.rdbuf();
    ::unlink(result.c_str());
    ::unlink(opener.c_str());
    ::rmdir(folder);
    return text + lines.str();
}

// The lab: its own network and mount namespaces, two cgroups "program" and "other".
void runLab(const Pipe& out) {
    // A "skip" line makes the test skip with this reason instead of failing.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        out.send("skip=no network namespace: " + std::string(std::strerror(errno)) + "\n");
        return;
    }
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    // Where /sys/fs/cgroup is not cgroup v2 itself, one is mounted over it. Mounts were made
    // private just above, so this stays inside the lab's namespace.
    struct statfs cgroupFs {};
    if (::statfs("/sys/fs/cgroup", &cgroupFs) != 0 || cgroupFs.f_type != CGROUP2_SUPER_MAGIC) {
        if (::mount("none", "/sys/fs/cgroup", "cgroup2", 0, nullptr) != 0) {
            out.send("skip=no cgroup v2: " + std::string(std::strerror(errno)) + "\n");
            return;
        }
    }
    // The process number keeps the folders of two labs running at once apart.
    const std::string base = "/sys/fs/cgroup/ombrix-dns-guard-test-" + std::to_string(::getpid());
    // Parents stand before children, as mkdir needs; the removal at the end walks the list
    // backwards.
    const std::vector<std::string> cgroups{base, base + "/program", base + "/other", base + "/other/deep",
                                           base + "/other/deep/deeper"};
    for (const std::string& cgroup : cgroups) ::mkdir(cgroup.c_str(), 0755);
    // From here on the lab is "the program". Children start in the same cgroup, so another sender
    // has to move itself before it probes.
    writeFile(base + "/program/cgroup.procs", std::to_string(::getpid()));
    // The senders that are not the program, by the cgroup they run in.
    const std::pair<const char*, std::string> senders[] = {
        {"beside", base + "/other"}, {"shallower", base}, {"deeper", base + "/other/deep/deeper"},
        {"root", "/sys/fs/cgroup"}};

    // Loopback starts out down in a new network namespace, and the stub can bind to ::1 only once
    // it is up.
    ip("link set lo up");
    const pid_t stub = ::fork();
    if (stub == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        serveEcho({kStub4, kStub6});
    }
    // Both namespaces have to exist before the links below are moved into them by process number.
    const pid_t physSide = startResponder("physpeer", kPhys4, kPhys6);
    const pid_t tunSide = startResponder("xtunpeer", kTun4, kTun6);
    // The chain stops at the first command that fails, and the test then ends at its check of
    // "wired".
    const bool wired = ip("link add phys type veth peer name physpeer") &&
                       ip("link set physpeer netns " + std::to_string(physSide)) &&
                       ip("link add xtun type veth peer name xtunpeer") &&
                       ip("link set xtunpeer netns " + std::to_string(tunSide)) &&
                       ip("addr add 192.0.2.1/24 dev phys") && ip("-6 addr add 2001:db8:1::1/64 dev phys nodad") &&
                       ip("addr add 198.51.100.1/24 dev xtun") && ip("-6 addr add 2001:db8:2::1/64 dev xtun nodad") &&
                       ip("link set phys up") && ip("link set xtun up");
    out.send(std::string("wired=") + (wired ? "yes" : "no") + "\n");

    // Without a guard everything answers, once the links are up.
    std::map<std::string, std::string> before;
    // The responders may still be setting up their addresses, so this tries up to 50 rounds with
    // 100 ms between them. The last round is the one reported, whether or not everything answered.
    for (int i = 0; i < 50; ++i) {
        before = probeAll("before");
        if (std::all_of(before.begin(), before.end(), [](const auto& e) { return e.second == "answer"; })) break;
        ::usleep(100000);
    }
    report(out, before);

    // The guard is given the tunnel by interface index, not by name.
    const std::uint32_t tunIndex = ::if_nametoindex("xtun");
    {
        // The engine is built on the platform, so the platform is declared first and destroyed
        // last.
        NftFilterPlatform platform;
        DnsGuardEngine engine(platform);
        out.send("guard=" + guardText(engine, tunIndex) + "\n");
        out.send(std::string("table=") + (tableExists() ? "present" : "absent") + "\n");
        // Sent by the lab process itself, which sits in the "program" cgroup.
        report(out, probeAll("program"));
        for (const auto& [who, cgroup] : senders)
            out.send(inChild([&](const Pipe& childOut) {
                // Has to come before the first probe: a socket belongs to the cgroup its process
                // was in when the socket was created.
                writeFile(cgroup + "/cgroup.procs", std::to_string(::getpid()));
                report(childOut, probeAll(who));
            }));
        // Run while the guard still stands, from a child of the program that is expected to end up
        // in a cgroup below the program's own.
        out.send(launchedProbes());
        engine.removeDnsBlockFilters();
        // Checked while engine and platform are still alive, so it is the undo, not their
        // destruction, that removed the table.
        out.send(std::string("after undo=") + (waitForTableGone() ? "gone" : "still there") + "\n");
        // Repeats a probe that is refused from this cgroup while the guard stands, to show that
        // traffic flows again.
        out.send(inChild([&](const Pipe& childOut) {
            writeFile(base + "/other/cgroup.procs", std::to_string(::getpid()));
            childOut.send("undone other udp phys4=" + probe(false, kPhys4) + "\n");
        }));
    }

    // The owner dies without cleaning up: the kernel drops its table.
    {
        Pipe ready;
        const pid_t owner = ::fork();
        if (owner == 0) {
            // Built inside the child, because the table has to belong to the process that gets
            // killed.
            NftFilterPlatform platform;
            DnsGuardEngine engine(platform);
            ready.send(guardText(engine, tunIndex) == "ok" ? "y" : "n");
            // Never leaves the block, so no destructor can take the table down before the kill.
            for (;;) ::pause();
        }
        // The byte comes after the attempt to build the guard, so the table is looked for only
        // once that is over.
        const bool built = ready.receiveByte() == 'y';
        out.send(std::string("killed owner built=") + (built && tableExists() ? "yes" : "no") + "\n");
        ::kill(owner, SIGKILL);
        ::waitpid(owner, nullptr, 0);
        out.send(std::string("after kill=") + (waitForTableGone() ? "gone" : "still there") + "\n");
    }

    // Without root or CAP_NET_ADMIN the system refuses, reported under the failed step.
    out.send(inChild([&](const Pipe& childOut) {
        // The order matters: groups first, then the group id, then the user id, because giving up
        // the user id also gives up the right to change the others.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            return childOut.send("unprivileged=could not drop rights\n");
        NftFilterPlatform platform;
        DnsGuardEngine engine(platform);
        childOut.send("unprivileged=" + guardText(engine, tunIndex) + "\n");
    }));

    // These processes got copies of the report pipe's write end at their fork, and runLabProcess
    // would not see the end of the report while they ran.
    for (pid_t responder : {physSide, tunSide, stub}) {
        ::kill(responder, SIGKILL);
        ::waitpid(responder, nullptr, 0);
    }
    // A cgroup with a process in it cannot be removed, so the lab first leaves "program" for the
    // root. The "launched" cgroup below it is not in the list and has to go before its parent.
    writeFile("/sys/fs/cgroup/cgroup.procs", std::to_string(::getpid()));
    ::rmdir((base + "/program/launched").c_str());
    // Deepest first, since a cgroup that still has children cannot be removed.
    for (auto cgroup = cgroups.rbegin(); cgroup != cgroups.rend(); ++cgroup) ::rmdir(cgroup->c_str());
}

std::map<std::string, std::string> runLabProcess() {
    Pipe out;
    const pid_t lab = ::fork();
    if (lab == 0) {
        // Run in a fork, because the new namespaces and the change of cgroup would otherwise stay
        // with the test process.
        runLab(out);
        ::_exit(0);
    }
    const std::string text = out.receiveAll();
    ::waitpid(lab, nullptr, 0);
    std::map<std::string, std::string> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only the first '=' separates, so a value may contain more of them. Lines without one are
        // passed over.
        const std::size_t at = line.find('=');
        if (at != std::string::npos) seen[line.substr(0, at)] = line.substr(at + 1);
    }
    return seen;
}

TEST(NftDnsGuard, InNamespacesBlocksEveryOtherSenderOutsideTunnelAndLoopbackAndVanishesOnUndoAndOwnerDeath) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make network namespaces and cgroups";
    if (!engine::testing::hasNetworkAdminRight())
        GTEST_SKIP() << engine::testing::noNetworkAdminRightReason("the nftables table and the lab's links");
    const std::map<std::string, std::string> seen = runLabProcess();
    if (seen.contains("skip")) GTEST_SKIP() << seen.at("skip");
    // Stops here, as without the links every later comparison would fail for the same reason.
    ASSERT_EQ(seen.at("wired"), "yes");

    // The fixed outcomes; those of the probe table are added by the loops below.
    std::map<std::string, std::string> expected{
        {"guard", "ok"}, {"table", "present"}, {"after undo", "gone"}, {"undone other udp phys4", "answer"},
        {"killed owner built", "yes"}, {"after kill", "gone"},
        {"launched started", "yes"}, {"launched udp phys4", "EPERM"}, {"launched udp xtun4", "answer"}};
    for (const char* proto : {"udp", "tcp"})
        for (const char* side : {"phys4", "phys6", "xtun4", "xtun6", "lo4", "lo6"}) {
            const std::string probe = std::string(proto) + " " + side;
            expected["before " + probe] = "answer";
            expected["program " + probe] = "answer";
            // The two protocols show a drop differently: a UDP send fails at once, while a lost
            // TCP SYN is retried until probe's one-second wait runs out.
            const char* blocked = std::string(proto) == "udp" ? "EPERM" : "no connection";
            // For these senders only the physical side is closed. "shallower phys4" over UDP is
            // expected as EPERM, "shallower xtun4" as an answer.
            for (const char* who : {"beside", "shallower", "deeper", "root"})
                expected[std::string(who) + " " + probe] = std::string(side).starts_with("phys") ? blocked : "answer";
        }
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        // Guards the at() below, which would throw for a missing key.
        ASSERT_TRUE(seen.contains(key));
        EXPECT_EQ(seen.at(key), value);
    }
    ASSERT_TRUE(seen.contains("launched cgroup"));
    // Only the end is compared, because the path before it contains the lab's process number.
    EXPECT_TRUE(seen.at("launched cgroup").ends_with("/program/launched")) << seen.at("launched cgroup");
    ASSERT_TRUE(seen.contains("unprivileged"));
    // The text begins with the step that failed, and the system's own reason is looked for
    // separately below.
    EXPECT_TRUE(seen.at("unprivileged").starts_with("nft commit: ")) << seen.at("unprivileged");
    EXPECT_NE(seen.at("unprivileged").find("Operation not permitted"), std::string::npos) << seen.at("unprivileged");
}

} // namespace
