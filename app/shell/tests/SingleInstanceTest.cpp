#include "DeepLink.h"
#include "DeepLinkSource.h"
#include "InstanceGate.h"

#include "TestSupport.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"
#include "linux/LocalSocketSingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace shell;
using namespace std::chrono_literals;

namespace {

QByteArray frame(const QByteArray& utf8) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), out.data());
    return out + utf8;
}

// A later start's end of the socket, driven by hand.
std::unique_ptr<QLocalSocket> connectedClient(const QString& path) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    EXPECT_TRUE(socket->waitForConnected(60000));
    return socket;
}

bool isClosed(const QLocalSocket& socket) { return socket.state() == QLocalSocket::UnconnectedState; }

// Reads the process's output into `seen` until it holds `text`.
bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& text) {
    for (;;) {
        seen += process.readAllStandardOutput();
        if (seen.contains(text)) return true;
        if (!process.waitForReadyRead(60000)) return false;
    }
}

// Out of descriptors, UBSan cannot read a vtable to check it (it probes memory through a pipe)
// and reports every virtual call as made on the wrong type. Such a report names no type, so no
// suppression can match it, and the calls are compiled into the libraries the child links, so no
// flag of its own target helps: the starving child goes on after UBSan's reports instead of
// stopping. AddressSanitizer still stops it.
QProcessEnvironment goingOnAfterUbsanReports() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("UBSAN_OPTIONS"));
    environment.insert(QStringLiteral("UBSAN_OPTIONS"),
                       options + (options.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("halt_on_error=0"));
    return environment;
}

// Connections that a process of the user holds open without a word, each opened again as soon
// as it is closed.
class IdleHolders {
public:
    IdleHolders(const QString& path, int count) {
        for (int i = 0; i < count; ++i) {
            QLocalSocket* socket = m_sockets.emplace_back(std::make_unique<QLocalSocket>()).get();
            QObject::connect(socket, &QLocalSocket::stateChanged, socket, [this, socket, path](auto state) {
                if (state != QLocalSocket::UnconnectedState) return;
                ++m_closes;
                QTimer::singleShot(10ms, socket, [socket, path] { socket->connectToServer(path); });
            });
            socket->connectToServer(path);
        }
    }

    int closes() const { return m_closes; }

private:
    std::vector<std::unique_ptr<QLocalSocket>> m_sockets;
    int m_closes = 0;
};

// This process as the running instance, with the links handed to it.
class RunningInstance {
public:
    explicit RunningInstance(const QString& socketPath, std::function<void()> showWindow = {})
        : m_instance(socketPath), m_gate(m_instance, m_links, std::move(showWindow)) {
        EXPECT_EQ(m_gate.start({}), InstanceStart::runAsFirst);
        m_listening = m_links.listen([this](QString link) -> QCoro::Task<> {
            received << link;
            co_return;
        });
    }

    QStringList received;

private:
    platform::linux::LocalSocketSingleInstance m_instance;
    DeepLinkSource m_links;
    InstanceGate m_gate;
    engine::Subscription m_listening;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return m_dir.filePath(QStringLiteral("i.sock")); }

    // Runs a second start while this process keeps serving its socket, after holding its loop
    // for `busy` as a first instance does while it is still starting.
    int runSecondStart(const QStringList& arguments, std::chrono::milliseconds busy = {}) {
        QProcess second;
        second.start(QStringLiteral(SHELL_INSTANCE_HELPER), QStringList{socketPath()} + arguments);
        EXPECT_TRUE(second.waitForStarted(60000));
        QThread::msleep(static_cast<unsigned long>(busy.count()));
        EXPECT_TRUE(engine::testing::processEventsUntil([&] { return second.state() == QProcess::NotRunning; }));
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheFirstAndEnds) {
    int shown = 0;
    RunningInstance first(socketPath(), [&] { ++shown; });
    QStringList& received = first.received;

    const QString link = QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fh.example%2F&name=%E4%B8%80");
    EXPECT_EQ(runSecondStart({QStringLiteral("--flag"), link}), 0);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received, QStringList{link});
    EXPECT_EQ(shown, 1);

    // Without a link the running instance only comes to the front.
    EXPECT_EQ(runSecondStart({}), 0);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return shown == 2; }));
    EXPECT_EQ(received.size(), 1);
}

// The second start reaches the socket at once but its answer waits for the first's loop: an
// instance that starts slowly is not taken as one that does not answer.
TEST_F(SingleInstanceTest, AFirstInstanceBusyPastTheReachDeadlineStillTakesTheLink) {
    RunningInstance first(socketPath());
    QStringList& received = first.received;

    const QString link = QStringLiteral("ombrix://add/busy");
    EXPECT_EQ(runSecondStart({link}, platform::HandOverWait{}.reach + 2s), 0);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received, QStringList{link});
}

TEST_F(SingleInstanceTest, AQuitStartEndsTheRunningInstanceOrNothing) {
    // No running instance: nothing to quit, and the start does not stay.
    EXPECT_EQ(runSecondStart({QStringLiteral("--quit")}), 7);

    platform::linux::LocalSocketSingleInstance instance(socketPath());
    DeepLinkSource links;
    int shown = 0;
    int quits = 0;
    InstanceGate gate(instance, links, [&] { ++shown; }, [&] { ++quits; });
    ASSERT_EQ(gate.start({}), InstanceStart::runAsFirst);
    EXPECT_EQ(runSecondStart({QStringLiteral("--quit"), QStringLiteral("ombrix://x")}), 0);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return quits == 1; }));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(links.pendingCount(), 0u);
}

TEST_F(SingleInstanceTest, AfterTheFirstEndsTheNextStartRunsItself) {
    {
        platform::linux::LocalSocketSingleInstance instance(socketPath());
        ASSERT_TRUE(instance.claim());
    }
    EXPECT_EQ(runSecondStart({}), 3);
}

TEST_F(SingleInstanceTest, AnInstanceThatWasKilledLeavesNoClaimBehind) {
    QProcess first;
    first.start(QStringLiteral(SHELL_INSTANCE_HELPER), {socketPath(), QStringLiteral("--hold")});
    ASSERT_TRUE(first.waitForReadyRead(60000));
    ASSERT_EQ(first.readAll(), QByteArray("ready\n"));
    platform::linux::LocalSocketSingleInstance later(socketPath());
    EXPECT_FALSE(later.claim());
    first.kill();  // no clean-up: the lock file and the socket stay behind
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_TRUE(later.claim());
    EXPECT_EQ(runSecondStart({QStringLiteral("ombrix://x")}), 0);
}

TEST_F(SingleInstanceTest, TheFirstStartQueuesItsOwnLinkUntilTheRootListens) {
    platform::linux::LocalSocketSingleInstance instance(socketPath());
    DeepLinkSource links;
    InstanceGate gate(instance, links, {});
    const QString link = QStringLiteral("ombrix://login-callback/?code=x");
    ASSERT_EQ(gate.start({QStringLiteral("-v"), link}), InstanceStart::runAsFirst);
    EXPECT_EQ(links.pendingCount(), 1u);
    QStringList received;
    auto sub = links.listen([&](QString l) -> QCoro::Task<> {
        received << l;
        co_return;
    });
    EXPECT_EQ(received, QStringList{link});
}

TEST_F(SingleInstanceTest, OnlyOneClaimHoldsAndAnOversizedHandOverIsRefused) {
    platform::linux::LocalSocketSingleInstance first(socketPath());
    platform::linux::LocalSocketSingleInstance second(socketPath());
    ASSERT_TRUE(first.claim());
    EXPECT_FALSE(second.claim());
    // The refused one can name the running instance's process; the running one has no peer.
    EXPECT_EQ(second.runningPeer(), QCoreApplication::applicationPid());
    EXPECT_EQ(first.runningPeer(), std::nullopt);
    const QString huge(platform::linux::LocalSocketSingleInstance::kMaxMessageBytes + 1, QLatin1Char('a'));
    EXPECT_FALSE(second.handOver(huge, {1s, 1s}));
}

TEST_F(SingleInstanceTest, TheSecondStartRefusesALinkTooLongToHandOver) {
    RunningInstance first(socketPath());
    QStringList& received = first.received;

    // The longest link still goes over, though at three UTF-8 bytes a character.
    const QString prefix = QStringLiteral("ombrix://add?remarks=");
    const QString longest = prefix + QString(kMaxLinkLength - prefix.size(), QChar(0x4e00));
    EXPECT_EQ(runSecondStart({longest}), 0);
    EXPECT_EQ(runSecondStart({longest + QLatin1Char('a')}), 6);
    EXPECT_EQ(runSecondStart({QStringLiteral("ombrix://add/sub://") + QString(100 * 1024, QLatin1Char('a'))}), 6);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{longest});
}

TEST_F(SingleInstanceTest, AConnectionWithoutItsWholeMessageIsClosedAtItsDeadline) {
    platform::linux::LocalSocketSingleInstance instance(socketPath(), platform::linux::HandOverLimits{300ms, 16});
    ASSERT_TRUE(instance.claim());
    QStringList received;
    auto sub = instance.handOvers().subscribe([&](const QString& text) { received << text; });
    QElapsedTimer clock;
    clock.start();

    auto silent = connectedClient(socketPath());
    silent->write(frame("ombrix://x").left(2));  // half the length, then nothing
    // The deadline is for the whole message, not for each piece of it.
    auto trickling = connectedClient(socketPath());
    const QByteArray message = frame("ombrix://slow");
    qsizetype sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < message.size()) trickling->write(message.mid(sent++, 1));
    });
    drip.start(100ms);

    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return isClosed(*silent) && isClosed(*trickling); }));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(sent, message.size());
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(SingleInstanceTest, SixteenConnectionsAreServedAtOnceAndOneMoreIsClosed) {
    platform::linux::LocalSocketSingleInstance instance(socketPath());
    ASSERT_TRUE(instance.claim());
    QStringList received;
    auto sub = instance.handOvers().subscribe([&](const QString& text) { received << text; });

    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < 17; ++i) clients.push_back(connectedClient(socketPath()));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return isClosed(*clients.back()); }));
    clients.pop_back();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clients[i]->state(), QLocalSocket::ConnectedState);
        clients[i]->write(frame("ombrix://" + QByteArray::number(static_cast<int>(i))));
    }
    EXPECT_TRUE(engine::testing::processEventsUntil([&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return isClosed(*c); });
    }));
    for (const auto& client : clients) EXPECT_EQ(client->readAll(), QByteArray("\x06"));
    EXPECT_EQ(received.size(), 16);

    // Connections that were served make room for later ones.
    EXPECT_EQ(runSecondStart({QStringLiteral("ombrix://later")}), 0);
}

TEST_F(SingleInstanceTest, AProcessHoldingManyIdleConnectionsKeepsNoLaterStartOut) {
    platform::linux::LocalSocketSingleInstance instance(socketPath());
    ASSERT_TRUE(instance.claim());
    QStringList received;
    auto sub = instance.handOvers().subscribe([&](const QString& text) { received << text; });

    IdleHolders holders(socketPath(), 64);
    // Closes beyond the spare holders show every place taken and later ones refused.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return holders.closes() > 64; }, 30s));
    for (const QString& link : {QStringLiteral("ombrix://first"), QStringLiteral("ombrix://second")}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(runSecondStart({link}), 0);
    }
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("ombrix://first"), QStringLiteral("ombrix://second")}));
}

// The desktop's own opener as desktops other than GNOME and KDE run it: xdg-open finds the
// written entry through mimeapps.list and starts its Exec line, splitting it at spaces.
TEST_F(SingleInstanceTest, XdgOpenOutsideGnomeAndKdeHandsALinkToTheRunningInstance) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    ASSERT_FALSE(xdgOpen.isEmpty()) << "xdg-open is missing: scripts/setup installs xdg-utils";
    // The program the entry names: a later start that hands over to this process's socket.
    const QString program = m_dir.filePath(QStringLiteral("ombrix-client"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec '" SHELL_INSTANCE_HELPER "' '" + socketPath().toUtf8() + "' \"$@\"\n");
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    platform::linux::DesktopEntryUrlSchemeRegistrar(data, config, QStringLiteral("Ombrix"))
        .registerScheme(QStringLiteral("ombrix"), program);

    RunningInstance first(socketPath());
    QStringList& received = first.received;

    // No desktop named, no session bus, no system entries: only the written ones count. xdg-open
    // asks the desktop entries only when it believes a display is there.
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (inherited.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), inherited.value(QLatin1String(name)));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir.filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("ombrix-test-none"));
    QProcess opener;
    opener.setProcessEnvironment(environment);
    opener.setProcessChannelMode(QProcess::MergedChannels);
    const QString link = QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fh.example%2F&name=N");
    opener.start(xdgOpen, {link});
    ASSERT_TRUE(opener.waitForStarted(10000));
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return opener.state() == QProcess::NotRunning; }, 60s));
    EXPECT_EQ(opener.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(opener.exitCode(), 0) << opener.readAll().toStdString();
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{link});
}

TEST_F(SingleInstanceTest, AnInstanceOutOfFileDescriptorsListensAgainOnceItHasSome) {
    QProcess first;
    first.setProcessEnvironment(goingOnAfterUbsanReports());
    first.start(QStringLiteral(SHELL_INSTANCE_HELPER), {socketPath(), QStringLiteral("--starve")});
    QByteArray output;
    ASSERT_TRUE(waitForOutput(first, output, "starved\n"));
    // Its accept fails for want of a descriptor, and the server closes.
    auto refused = connectedClient(socketPath());
    EXPECT_TRUE(refused->waitForDisconnected(5000));

    first.write("\n");
    ASSERT_TRUE(waitForOutput(first, output, "freed\n"));
    EXPECT_EQ(runSecondStart({QStringLiteral("ombrix://after")}), 0);
    EXPECT_TRUE(waitForOutput(first, output, "link ombrix://after\n")) << output.toStdString();
    first.kill();
    first.waitForFinished(10000);
}

TEST(InstanceGate, TheLinkArgumentIsTheFirstOmbrixOne) {
    EXPECT_EQ(deepLinkArgument({QStringLiteral("--x"), QStringLiteral("OMBRIX://add/sub://aA"), QStringLiteral("ombrix://b")}),
              QStringLiteral("OMBRIX://add/sub://aA"));
    EXPECT_EQ(deepLinkArgument({QStringLiteral("https://a")}), QString());
}

} // namespace
