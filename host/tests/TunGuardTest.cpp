/*
 * Connects the client in TUN mode with the development core and an nftables guard, then checks the
 * state of the kernel: the xtun link, the guard's table and what a UDP query to port 53 gets.
 * makeStack builds the client, while askFromAnotherCgroup plays a program the guard does not
 * exempt. One test stops the core in the normal way. The other starts the program with --hold-tun,
 * which runs holdTunConnection, and kills it. Both are skipped unless OMBRIX_TUN_LAB is "ready".
 */
#include "DevcoreStack.h"
#include "FakeRunConfigBuilder.h"
#include "DesktopHostStub.h"
#include "HostApiHandlers.h"
#include "WindowsHostApiImpl.h"

#include "CoreController.h"
#include "CoreTunnel.h"
#include "DevcoreControls.h"
#include "SettingsStore.h"
#include "guard/FilterDnsGuard.h"
#include "linux/NftFilterPlatform.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <nftables/libnftables.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The desktop program's end of the host API with its own guard: nftables in this namespace.
class NftHostEnd final : public core::testing::DesktopHostEnd {
public:
    NftHostEnd(engine::channels::BinaryMessenger& messenger, const platform::AdminRights& rights)
        : m_api(m_guard, rights), m_handlers(messenger, m_api) {}

private:
    // The order of these members matters: each is handed the one before it, so it must be built
    // after that one and destroyed before it.
    platform::linux::NftFilterPlatform m_filter;
    platform::guard::FilterDnsGuard m_guard{m_filter};
    host::WindowsHostApiImpl m_api;
    host::HostApiHandlers m_handlers;
};

// The guard's table as nft lists it, or nothing when there is none.
std::optional<std::string> guardTable() {
    std::unique_ptr<nft_ctx, void (*)(nft_ctx*)> context(nft_ctx_new(NFT_CTX_DEFAULT), nft_ctx_free);
    // Buffering keeps the listing, and nft's complaint when the table is absent, out of the test's
    // own output. The context owns the buffer, so the text is copied into a string before the
    // context is freed.
    nft_ctx_buffer_output(context.get());
    nft_ctx_buffer_error(context.get());
    std::string command = "list table inet ";
    command += platform::linux::NftFilterPlatform::kTableName;
    if (nft_run_cmd_from_buffer(context.get(), command.c_str()) != 0) return std::nullopt;
    return std::string(nft_ctx_get_output_buffer(context.get()));
}

bool isLabReady() {
    const char* lab = std::getenv("OMBRIX_TUN_LAB");
    return lab && std::string(lab) == "ready";
}

// The client with the development core and the program's own guard, on a fresh profile.
std::unique_ptr<core::testing::DevcoreStack> makeStack(const QString& folder) {
    core::testing::DevcoreStackOptions options;
    // The smallest configuration the development core starts; the real builder is tested elsewhere.
    options.runConfigBuilder = [](settings::SettingsStore& settings, db::AppDatabase& database) {
        return std::make_unique<core::testing::FakeRunConfigBuilder>(settings, database);
    };
    options.desktopHost = [](engine::channels::BinaryMessenger& messenger, platform::DnsGuard&,
                             const platform::AdminRights& rights) {
        return std::make_unique<NftHostEnd>(messenger, rights);
    };
    auto stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), folder,
                                                                std::move(options));
    stack->devcore().reset();
    stack->devcore().configure(QJsonObject{{QStringLiteral("tunAdapter"), true}});
    engine::testing::runTask(stack->openDatabase());
    // The adapter exists only once the core has made it.
    stack->interfaces.lookup = [](const QString& name) -> std::optional<qint64> {
        // if_nametoindex gives 0 for a name without an interface, which becomes nullopt here. The
        // kernel is asked at each call, so a link made after the stack is found too.
        const unsigned index = ::if_nametoindex(name.toUtf8().constData());
        return index ? std::optional<qint64>(index) : std::nullopt;
    };
    stack->settings().setInboundMode(settings::InboundMode::tun);
    return stack;
}

// Tries up to 500 times with 10 ms between, so about five seconds. The sleep blocks this thread
// and runs no Qt events, so the condition must be one that can come true without them, such as a
// change in the kernel.
bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        QThread::msleep(10);
    }
    return false;
}

bool hasXtun() { return ::if_nametoindex("xtun") != 0; }

// The system's resolver for this test: answers each datagram on 127.0.0.1 with "answer:" and
// the query.
class Resolver {
public:
    Resolver() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        // The port stays 0, so the kernel picks a free one at bind. getsockname reads it back for
        // address(), before the thread starts.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t size = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size);
        m_port = ntohs(at.sin_port);
        m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~Resolver() {
        // Assigning an empty jthread asks the running one to stop and joins it, so serve no longer
        // uses the socket when it is closed.
        m_thread = {};
        ::close(m_fd);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void serve(std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd readable{m_fd, POLLIN, 0};
            // The 50 ms limit lets the loop see a stop request even when no query comes.
            if (::poll(&readable, 1, 50) != 1) continue;
            char buffer[512];
            sockaddr_storage from;
            socklen_t size = sizeof from;
            const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0) continue;
            const std::string answer = "answer:" + std::string(buffer, static_cast<size_t>(got));
            ::sendto(m_fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }
    int m_fd;
    std::uint16_t m_port = 0;
    std::jthread m_thread;
};

// What a UDP query to port 53 of an IPv4 address gets, sent by a process of another cgroup
// than the program's: the reply, "timeout" or the error's text.
std::string askFromAnotherCgroup(const std::string& address) {
    // This cgroup lies beside the program's own, not below it, so the child does not count as part
    // of the program.
    const std::string cgroup = "/sys/fs/cgroup/ombrix-tun-guard-other-" + std::to_string(::getpid());
    ::mkdir(cgroup.c_str(), 0755);
    // The paths and the address are made ready before the fork: another thread may hold the
    // allocator's lock at that moment, and the child would then hang on its first allocation.
    const std::string procs = cgroup + "/cgroup.procs";
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    int result[2];
    if (::pipe2(result, O_CLOEXEC) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        // Only what is safe after a fork of a process with threads.
        const int file = ::open(procs.c_str(), O_WRONLY);
        // Writing "0" moves the writing process itself. Exit status 2 tells the parent that the
        // move failed, so that it does not take the empty pipe for an outcome.
        if (file < 0 || ::write(file, "0", 1) != 1) ::_exit(2);
        ::close(file);
        // The socket must be made after the move, because the kernel ties a socket to the cgroup
        // its process is in when it is created.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const char query[] = "q";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 || ::send(fd, query, 1, 0) < 0) {
            // The guard's drop comes back as an error of send, here EPERM. This function gives its
            // untranslated text, which the test can compare in any locale.
            const char* text = ::strerrordesc_np(errno);
            (void)!::write(result[1], text, std::strlen(text));
            ::_exit(0);
        }
        pollfd readable{fd, POLLIN, 0};
        char reply[512];
        const ssize_t got = ::poll(&readable, 1, 3000) == 1 ? ::recv(fd, reply, sizeof reply, 0) : -1;
        if (got > 0) (void)!::write(result[1], reply, static_cast<size_t>(got));
        else (void)!::write(result[1], "timeout", 7);
        ::_exit(0);
    }
    ::close(result[1]);
    std::string outcome;
    char buffer[512];
    // The read ends with 0 once the child has exited, which needs the parent's own write end
    // closed first.
    for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, static_cast<size_t>(got));
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::rmdir(cgroup.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome : "could not move into " + cgroup;
}

TEST(TunConnectGuard, TunConnectMakesXtunWhoseDnsGoesThroughTheCoreWhileTheGuardDropsTheRestAndStopRemovesBoth) {
    if (!isLabReady()) GTEST_SKIP() << (std::getenv("OMBRIX_TUN_LAB") ? std::getenv("OMBRIX_TUN_LAB") : "no lab");
    // Declared before the stack, so it still answers while the stack is being destroyed.
    Resolver resolver;
    QTemporaryDir dir;
    const auto stack = makeStack(dir.path());
    stack->devcore().configure(QJsonObject{{QStringLiteral("systemResolver"), resolver.address()}});
    // A link left from before would let the check after the start pass without the core having
    // made one.
    ASSERT_FALSE(hasXtun());

    engine::testing::runTask(stack->coreController().startCore());
    ASSERT_EQ(stack->tunnel().status(), core::YxStatus::connected);
    ASSERT_TRUE(hasXtun());
    const std::optional<std::string> table = guardTable();
    ASSERT_TRUE(table);
    EXPECT_NE(table->find("oif != \"xtun\""), std::string::npos) << *table;
    EXPECT_NE(table->find("th dport 53"), std::string::npos) << *table;

    // Another program: its lookups reach the system's resolver only through the tunnel.
    EXPECT_EQ(askFromAnotherCgroup("172.23.27.2"), "answer:q");
    EXPECT_EQ(askFromAnotherCgroup("192.0.2.2"), "Operation not permitted");

    engine::testing::runTask(stack->coreController().stopCore());
    // The table must be gone as soon as stopCore has finished, while the link is given a few
    // seconds.
    EXPECT_FALSE(guardTable());
    EXPECT_TRUE(waitUntil([] { return !hasXtun(); }));
    engine::testing::processEventsFor();
}

TEST(TunConnectGuard, AProgramKilledWhileConnectedInTunModeLeavesNeitherAdapterNorGuardTable) {
    if (!isLabReady()) GTEST_SKIP() << (std::getenv("OMBRIX_TUN_LAB") ? std::getenv("OMBRIX_TUN_LAB") : "no lab");
    QProcess program;
    // The program's errors go to this test's stderr, which leaves its stdout to carry the
    // "connected" line alone.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromLocal8Bit(std::getenv("OMBRIX_TUN_PROGRAM")), {QStringLiteral("--hold-tun")});
    ASSERT_TRUE(program.waitForStarted());
    // The line may arrive in pieces, so they are gathered. The loop also ends when the program
    // exits or stays silent for 30 seconds.
    QByteArray said;
    while (!said.contains("connected\n") && program.waitForReadyRead(30000)) said += program.readAll();
    ASSERT_TRUE(said.contains("connected\n")) << said.constData();
    EXPECT_TRUE(hasXtun());
    EXPECT_TRUE(guardTable());

    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished());
    // SIGKILL cannot be caught, so no stop or destructor of the program has run, and the adapter
    // and the table must go without its help.
    EXPECT_TRUE(waitUntil([] { return !hasXtun(); }));
    EXPECT_TRUE(waitUntil([] { return !guardTable(); }));
}

} // namespace

// The program of the test above: connects in TUN mode, says so and waits to be killed.
int holdTunConnection() {
    QTemporaryDir dir;
    const auto stack = makeStack(dir.path());
    engine::testing::runTask(stack->coreController().startCore());
    // Leaving without the line ends the parent's wait for it at once.
    if (stack->tunnel().status() != core::YxStatus::connected) return 1;
    std::fputs("connected\n", stdout);
    // Stdout is a pipe here and therefore buffered. Without the flush the line would never reach
    // the parent, as this process does not exit by itself.
    std::fflush(stdout);
    // pause returns after a handled signal, so it is called again; the stack stays alive and
    // connected until the kill.
    for (;;) ::pause();
}
