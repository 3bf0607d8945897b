#include "CoreTunnelWindows.h"

#include "DevcoreControls.h"
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "StatusPrinter.h"
#include "Stream.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "TlsCertificate.h"

#include "x/config.pb.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

// The tunnel worker against the development core: Start and Stop run on the worker thread and
// the core's control server comes up with the generated certificate.
namespace core {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;
using testing::DevcoreControls;
using testing::failureOf;
using testing::resultOf;
using S = YxStatus;

class CoreTunnelDevcoreTest : public ::testing::Test {
protected:
    CoreTunnelDevcoreTest() : m_library(m_loader->load()), m_controls(QStringLiteral(DEVCORE_LIBRARY_PATH)) {
        m_controls.reset();
        m_subscription = m_tunnel.statusStream().subscribe(
            [this](const CoreStatusEvent& event) { m_events.push_back(event.status); });
        drainEvents();
        m_events.clear();
    }
    ~CoreTunnelDevcoreTest() override {
        if (m_tunnel.status() != S::disconnected) failureOf(m_tunnel.stop());
        drainEvents();
        EXPECT_EQ(m_controls.outstanding(), 0);
        m_controls.reset();
    }

    x::YxConfig config() {
        QString failure;
        const auto certificate = resultOf(generateTlsCertificate(*m_loader), failure);
        EXPECT_TRUE(certificate) << failure.toStdString();
        x::YxConfig config;
        config.mutable_grpc()->set_address("127.0.0.1");
        config.mutable_grpc()->set_port(m_ports.findFreePort());
        if (certificate) config.mutable_grpc()->set_clientcert(certificate->certificate());
        config.mutable_tun()->mutable_device()->set_name("xtun");
        return config;
    }

    QString start() {
        return failureOf(m_tunnel.start(config(), [this](const QString& text) { m_exits.push_back(text); }));
    }

    int tunnelCalls(const char* name) const { return static_cast<int>(m_controls.requests(QString::fromLatin1(name)).size()); }

    std::shared_ptr<const NativeCoreLibraryLoader> m_loader =
        std::make_shared<NativeCoreLibraryLoader>(QStringLiteral(DEVCORE_LIBRARY_PATH));
    std::shared_ptr<CoreLibrary> m_library;
    DevcoreControls m_controls;
    SystemPortFinder m_ports;
    CoreTunnelWindows m_tunnel{m_loader};
    engine::Subscription m_subscription;
    std::vector<S> m_events;
    std::vector<QString> m_exits;
};

TEST_F(CoreTunnelDevcoreTest, StartsStopsAndStartsAgain) {
    ASSERT_EQ(start(), QString());
    ASSERT_EQ(failureOf(m_tunnel.stop()), QString());
    ASSERT_EQ(start(), QString());
    ASSERT_EQ(failureOf(m_tunnel.stop()), QString());
    drainEvents();
    EXPECT_EQ(m_events, (std::vector<S>{S::connecting, S::connected, S::disconnecting, S::disconnected,
                                        S::connecting, S::connected, S::disconnecting, S::disconnected}));
    EXPECT_EQ(tunnelCalls("Start"), 2);
    EXPECT_EQ(tunnelCalls("Stop"), 2);
}

TEST_F(CoreTunnelDevcoreTest, RefusedStartEndsDisconnectedWithTheCoreText) {
    x::YxConfig both = config();
    both.mutable_sysproxy();  // TUN and system proxy at once
    const QString error = failureOf(m_tunnel.start(both, {}));
    drainEvents();
    EXPECT_EQ(error, QStringLiteral("exactly one of tun and sysProxy must be set"));
    EXPECT_EQ(m_events, (std::vector<S>{S::connecting, S::disconnected}));
}

TEST_F(CoreTunnelDevcoreTest, CoreExitFromItsOwnThreadDisconnects) {
    ASSERT_EQ(start(), QString());
    EXPECT_NO_THROW(m_controls.triggerExit(QStringLiteral("tun device removed")));
    ASSERT_TRUE(processEventsUntil([&] { return m_tunnel.status() == S::disconnected; }));
    EXPECT_EQ(m_exits, std::vector<QString>{QStringLiteral("tun device removed")});
    ASSERT_EQ(start(), QString());  // a fresh worker serves the next start
}

TEST_F(CoreTunnelDevcoreTest, ExitDuringStopIsFreedAndIgnored) {
    ASSERT_EQ(start(), QString());
    // A core thread reports its end while Stop is still running on the worker.
    m_controls.configure({{QStringLiteral("exitDuringStop"), QStringLiteral("core ended while stopping")}});
    drainEvents();
    m_events.clear();
    EXPECT_EQ(failureOf(m_tunnel.stop()), QString());
    drainEvents();
    EXPECT_EQ(m_controls.state()[QStringLiteral("exitCalls")].toInt(), 1);
    EXPECT_TRUE(m_exits.empty());
    EXPECT_EQ(m_events, (std::vector<S>{S::disconnecting, S::disconnected}));
    EXPECT_EQ(m_controls.outstanding(), 0);
}

TEST_F(CoreTunnelDevcoreTest, UiLoopKeepsRunningThroughASlowStart) {
    m_controls.configure({{QStringLiteral("delaysMs"), QJsonObject{{QStringLiteral("Start"), 2000}}}});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(start(), QString());
    EXPECT_GE(elapsed.elapsed(), 2000);
    // About forty ticks fit in the delay; a blocked loop would give none.
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(m_tunnel.status(), S::connected);
}

} // namespace
} // namespace core
