#include "DeepLink.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace host {
namespace {

using namespace std::chrono_literals;

// The built program on a home of its own: its own runtime folder (instance socket), data and
// configuration, with geo data already present and fresh so that nothing is fetched.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir root(home.path());
        ASSERT_TRUE(root.mkpath("run") && root.mkpath("data/ombrix") && root.mkpath("config"));
        QFile::setPermissions(root.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString data = root.filePath("data/ombrix");
        for (const char* name : {"geosite.dat", "geoip.dat"}) {
            QFile file(QDir(data).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        settings::SettingsStore(data).setLastGeoUpdate(QDateTime::currentDateTime());

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
    }

    void start(QProcess& process, const QStringList& arguments = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(channels);
        process.start(QStringLiteral(OMBRIX_PROGRAM_PATH), arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    QString instanceSocket() const { return QDir(home.path()).filePath("run/ombrix.instance"); }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess first;
    QProcess second;
};

TEST_F(ProgramTest, ASecondStartHandsItsLinkToTheRunningOneAndEnds) {
    start(first);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return QFileInfo::exists(instanceSocket()); }, 20s));
    // The first start has come as far as its database.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        return QFileInfo::exists(QDir(home.path()).filePath("data/ombrix/x_database.sqlite")) || first.state() != QProcess::Running;
    }, 20s));
    ASSERT_EQ(first.state(), QProcess::Running);

    start(second, {QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fexample.com%2Fsub&name=Mine")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // An unprivileged run makes the program the handler of its links; an elevated one leaves them alone.
    const bool registered =
        QFileInfo::exists(QDir(home.path()).filePath("data/applications/ombrix-url-handler.desktop"));
    EXPECT_EQ(registered, ::geteuid() != 0);
}

// The program's log lines go to its own logger, which keeps them off the console: a refused
// second start shows only the message written for the person at the terminal.
TEST_F(ProgramTest, ItsLogLinesStayOffTheConsole) {
    start(first);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return QFileInfo::exists(instanceSocket()); }, 20s));

    const QString link = QStringLiteral("ombrix://install-config?url=") + QString(shell::kMaxLinkLength, QLatin1Char('a'));
    start(second, {link}, QProcess::SeparateChannels);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(second.readAllStandardError().toStdString(),
              "Another Ombrix is running but the link is too long to hand over.\n");
}

} // namespace
} // namespace host
