#include "DeepLinkSource.h"
#include "InstanceGate.h"

#include "TestSupport.h"
#include "linux/LocalSocketSingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;
using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString socketPath() const { return m_dir.filePath(QStringLiteral("i.sock")); }

    // Runs a second start while this process keeps serving its socket.
    int runSecondStart(const QStringList& arguments) {
        QProcess second;
        second.start(QStringLiteral(SHELL_INSTANCE_HELPER), QStringList{socketPath()} + arguments);
        EXPECT_TRUE(second.waitForStarted(10000));
        EXPECT_TRUE(engine::testing::processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 20s));
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsLinkToTheFirstAndEnds) {
    platform::linux::LocalSocketSingleInstance instance(socketPath());
    DeepLinkSource links;
    int shown = 0;
    InstanceGate gate(instance, links, [&] { ++shown; });
    ASSERT_EQ(gate.start({}), InstanceStart::runAsFirst);
    QStringList received;
    auto sub = links.listen([&](QString link) -> QCoro::Task<> {
        received << link;
        co_return;
    });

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
    ASSERT_TRUE(first.waitForReadyRead(10000));
    ASSERT_EQ(first.readAll(), QByteArray("ready\n"));
    platform::linux::LocalSocketSingleInstance later(socketPath());
    EXPECT_FALSE(later.claim());
    first.kill();  // no clean-up: the lock file and the socket stay behind
    ASSERT_TRUE(first.waitForFinished(10000));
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
    const QString huge(platform::linux::LocalSocketSingleInstance::kMaxMessageBytes + 1, QLatin1Char('a'));
    EXPECT_FALSE(second.handOver(huge, 1s));
}

TEST(InstanceGate, TheLinkArgumentIsTheFirstOmbrixOne) {
    EXPECT_EQ(deepLinkArgument({QStringLiteral("--x"), QStringLiteral("OMBRIX://add/sub://aA"), QStringLiteral("ombrix://b")}),
              QStringLiteral("OMBRIX://add/sub://aA"));
    EXPECT_EQ(deepLinkArgument({QStringLiteral("https://a")}), QString());
}

} // namespace
