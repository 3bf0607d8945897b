#include "CoreLibraryPath.h"
#include "DeepLink.h"
#include "SettingsStore.h"

#include "TestSupport.h"
#include "fakes/FakeLoginManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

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
        settings::SettingsStore stored(data);
        stored.setLastGeoUpdate(QDateTime::currentDateTime());
        // A root run would start in TUN mode, whose DNS guard would change the machine's packet filter.
        stored.setInboundMode(settings::InboundMode::systemProxy);

        writeFakeGsettings();

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", root.filePath("bin") + ":" + environment.value("PATH"));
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
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(60000));
    }
    QString instanceSocket() const { return QDir(home.path()).filePath("run/ombrix.instance"); }
    QString proxyStateFile() const { return QDir(home.path()).filePath("data/ombrix/system_proxy_state.json"); }

    // The desktop's proxy setting: a gsettings on the program's PATH that keeps each key in a
    // file of its own, starting from a proxy the user set up.
    void writeFakeGsettings() {
        QDir root(home.path());
        ASSERT_TRUE(root.mkpath("bin") && root.mkpath("gsettings"));
        const QString store = root.filePath("gsettings");
        QFile script(root.filePath("bin/gsettings"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "f=\"" + store.toUtf8() + "/$2 $3\"\n"
                     "case \"$1\" in\n"
                     "get) cat \"$f\" ;;\n"
                     "set) printf '%s\\n' \"$4\" > \"$f\" ;;\n"
                     "*) exit 1 ;;\n"
                     "esac\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setUsersOwnProxy(usersOwnProxy());
    }
    static QMap<QString, QString> usersOwnProxy() {
        // Set up but switched off: the program's mode, written last, tells that its setting is complete.
        return {{"org.gnome.system.proxy mode", "'none'"},
                {"org.gnome.system.proxy ignore-hosts", "['corp.example']"},
                {"org.gnome.system.proxy.http host", "'proxy.corp'"},
                {"org.gnome.system.proxy.http port", "3128"},
                {"org.gnome.system.proxy.https host", "'proxy.corp'"},
                {"org.gnome.system.proxy.https port", "3128"}};
    }
    void setUsersOwnProxy(const QMap<QString, QString>& values) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            QFile file(QDir(home.path()).filePath("gsettings/" + it.key()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value().toUtf8() + "\n");
        }
    }
    QMap<QString, QString> desktopProxy() const {
        QMap<QString, QString> values;
        for (const QString& key : usersOwnProxy().keys()) {
            QFile file(QDir(home.path()).filePath("gsettings/" + key));
            if (file.open(QIODevice::ReadOnly)) values[key] = QString::fromUtf8(file.readAll()).trimmed();
        }
        return values;
    }
    bool hasProgramsProxy() const {
        const auto values = desktopProxy();
        return values.value("org.gnome.system.proxy mode") == "'manual'" &&
               values.value("org.gnome.system.proxy.https host") == "'127.0.0.1'";
    }
    // A run connected in system-proxy mode, its proxy in place.
    void startConnected(QProcess& process, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        environment.insert("OMBRIX_TEST_KNOB_CONNECT_AT_START", "1");
        start(process, {}, channels);
        environment.remove("OMBRIX_TEST_KNOB_CONNECT_AT_START");
        ASSERT_TRUE(engine::testing::processEventsUntil(
            [&] { return hasProgramsProxy() || process.state() != QProcess::Running; }));
        ASSERT_TRUE(hasProgramsProxy());
        ASSERT_TRUE(QFileInfo::exists(proxyStateFile()));
        // The controller hears of the finished setting a few events later.
        engine::testing::processEventsUntil([] { return false; }, 1s);
    }
    void terminate(QProcess& process) { ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0); }

    QString program = QStringLiteral(OMBRIX_PROGRAM_PATH);
    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess first;
    QProcess second;
};

TEST_F(ProgramTest, ASecondStartHandsItsLinkToTheRunningOneAndEnds) {
    start(first);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return QFileInfo::exists(instanceSocket()); }));
    // The first start has come as far as its database.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        return QFileInfo::exists(QDir(home.path()).filePath("data/ombrix/x_database.sqlite")) || first.state() != QProcess::Running;
    }));
    ASSERT_EQ(first.state(), QProcess::Running);

    start(second, {QStringLiteral("ombrix://install-config?url=https%3A%2F%2Fexample.com%2Fsub&name=Mine")});
    ASSERT_TRUE(second.waitForFinished(60000));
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
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return QFileInfo::exists(instanceSocket()); }));

    const QString link = QStringLiteral("ombrix://install-config?url=") + QString(shell::kMaxLinkLength, QLatin1Char('a'));
    // A refused hand-over is also said in a box, for whoever clicked the link in a browser.
    environment.insert("OMBRIX_TEST_KNOB_PRINT_START_FAILURE", "1");
    environment.insert("LANGUAGE", "en_US");
    start(second, {link}, QProcess::SeparateChannels);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    const std::string box = second.readAllStandardOutput().toStdString();
    EXPECT_THAT(box, ::testing::StartsWith("start failure box: "));
    EXPECT_THAT(box, ::testing::HasSubstr("Ombrix is running, but the link is too long to hand over to it"));
    EXPECT_EQ(second.readAllStandardError().toStdString(),
              "Another Ombrix is running but the link is too long to hand over.\n");
}

// A start that fails ends the process: nothing stays behind, windowless, to take the next
// start's hand-over; and a settings file that does not parse is named as malformed.
TEST_F(ProgramTest, AStartOnAMalformedSettingsFileSaysSoAndEnds) {
    const QString file = QDir(home.path()).filePath("data/ombrix/settings.ini");
    {
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[General]\ninboundMode=0\n[Broken\n");
    }
    environment.insert("OMBRIX_TEST_KNOB_PRINT_START_FAILURE", "1");
    environment.insert("LANGUAGE", "en_US");
    start(first);
    const bool ended = first.waitForFinished(60000);
    EXPECT_TRUE(ended) << "the failed start still runs";
    if (ended) {
        EXPECT_EQ(first.exitCode(), 1);
    }
    const QString box = QString::fromUtf8(first.readAllStandardOutput());
    EXPECT_TRUE(box.contains("The settings file is malformed: " + file)) << box.toStdString();
    EXPECT_FALSE(box.contains("could not be read")) << box.toStdString();
    EXPECT_FALSE(QFileInfo::exists(instanceSocket()));

    // The next start is a first one of its own, and still refuses the same file.
    environment.insert("OMBRIX_TEST_KNOB_PRINT_INSTANCE_START", "1");
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_TRUE(second.readAllStandardOutput().startsWith("instance start: first\n"));
}

TEST_F(ProgramTest, TwoStartsAtTheSameInstantGiveOneRunningProgram) {
    environment.insert("OMBRIX_TEST_KNOB_PRINT_INSTANCE_START", "1");
    start(first);
    start(second);
    ASSERT_TRUE(engine::testing::processEventsUntil(
        [&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; }));
    QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess& running = &ended == &first ? second : first;
    ended.waitForFinished(1000);
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_EQ(ended.readAllStandardOutput().toStdString(), "instance start: handed over\n");
    EXPECT_FALSE(running.waitForFinished(3000));
    EXPECT_TRUE(running.readAllStandardOutput().startsWith("instance start: first\n"));
}

TEST_F(ProgramTest, SigtermTakesTheProxyBackBeforeTheProgramEnds) {
    startConnected(first);
    terminate(first);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The application answered before the process ended, and had put the user's proxy back.
    EXPECT_TRUE(first.readAllStandardOutput().contains("Notify Shutdown succeeded!\n"));
    EXPECT_EQ(desktopProxy(), usersOwnProxy());
    EXPECT_FALSE(QFileInfo::exists(proxyStateFile()));
}

TEST_F(ProgramTest, SigtermWithoutAnAnswerEndsAfterTheWaitAndTheNextStartRestores) {
    environment.insert("OMBRIX_TEST_KNOB_SHUTDOWN_NEVER_ANSWERS", "1");
    startConnected(first, QProcess::SeparateChannels);
    terminate(first);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(first.readAllStandardError().contains("Notify Shutdown failed: no answer within 5000 ms\n"));
    // Nobody took the proxy back: the way back is still on disk.
    EXPECT_TRUE(hasProgramsProxy());
    EXPECT_TRUE(QFileInfo::exists(proxyStateFile()));

    environment.remove("OMBRIX_TEST_KNOB_SHUTDOWN_NEVER_ANSWERS");
    start(second);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return desktopProxy() == usersOwnProxy(); }));
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return !QFileInfo::exists(proxyStateFile()); }));
}

TEST_F(ProgramTest, TheLoginManagersShutdownWaitsUntilTheProxyIsBack) {
    platform::fakes::FakeLoginManagerBus bus;
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    startConnected(first);
    ASSERT_EQ(bus.manager().inhibitCalls, 1);
    EXPECT_FALSE(bus.manager().isLockReleased());

    bus.announce(true);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return bus.manager().isLockReleased(); }));
    EXPECT_EQ(desktopProxy(), usersOwnProxy());  // let go only once the proxy was back
    EXPECT_EQ(first.state(), QProcess::Running);
    // The system goes on: its SIGTERM ends the program without a second notice.
    terminate(first);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.readAllStandardOutput().count("Notify Shutdown succeeded!"), 1);
}

TEST_F(ProgramTest, AfterAKillTheNextStartPutsTheUsersProxyBack) {
    startConnected(first);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(hasProgramsProxy());

    start(second);
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return desktopProxy() == usersOwnProxy(); }));
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return !QFileInfo::exists(proxyStateFile()); }));
}

TEST_F(ProgramTest, AfterAKillASettingTheUserChangedSinceIsKept) {
    startConnected(first);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60000));
    // The user switched the proxy off: the other keys still hold the dead loopback proxy.
    setUsersOwnProxy({{"org.gnome.system.proxy mode", "'none'"}, {"org.gnome.system.proxy.http host", "'other.corp'"}});
    auto expected = usersOwnProxy();
    expected["org.gnome.system.proxy.http host"] = "'other.corp'";

    start(second);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return !QFileInfo::exists(proxyStateFile()); }));
    EXPECT_EQ(desktopProxy(), expected);
}

TEST_F(ProgramTest, QuitHandedToTheRunningProgramRunsTheQuitCleanUp) {
    startConnected(first);
    start(second, {QStringLiteral("--quit")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(desktopProxy(), usersOwnProxy());
    EXPECT_FALSE(QFileInfo::exists(proxyStateFile()));
    // A whole run, connect to quit, and the start that asked for the quit: nothing on the console
    // (their debug lines are the log's).
    EXPECT_EQ(first.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(second.readAllStandardOutput().toStdString(), "");
}

// The core's streams are open while it is connected, and the status push waits in the core: the
// quit cancels them, stops the core and ends gRPC without a crash.
TEST_F(ProgramTest, QuitWithAStreamOpenAndACallWaitingEndsCleanly) {
    environment.insert("XDEVCORE_CONFIG", R"({"delaysMs": {"UpdateYxStatus": 600000}})");
    startConnected(first);
    start(second, {QStringLiteral("--quit")});
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramTest, QuitWithoutARunningProgramJustEnds) {
    start(first, {QStringLiteral("--quit")});
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.readAllStandardOutput().toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath("data/ombrix/x_database.sqlite")));
}

TEST_F(ProgramTest, AWindowSystemThatCannotBeReachedEndsWithExitCodeOne) {
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", ":254");
    environment.remove("WAYLAND_DISPLAY");
    start(first, {}, QProcess::SeparateChannels);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath("data/ombrix/x_database.sqlite")));
}

// Installed, the program loads the core library that the plugin package put under its folder.
TEST_F(ProgramTest, TheInstalledProgramConnectsWithTheCoreFromItsPackage) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(OMBRIX_CMAKE_COMMAND),
                  {"--install", QStringLiteral(OMBRIX_BUILD_DIR), "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString coreLibrary = core::coreLibraryPathIn(prefix.path());
    ASSERT_TRUE(QFileInfo::exists(coreLibrary)) << coreLibrary.toStdString();
    program = QDir(prefix.path()).filePath("ombrix");
    startConnected(first);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains(QFileInfo(coreLibrary).canonicalFilePath().toUtf8()));
    EXPECT_TRUE(mapped.contains(QDir(prefix.path()).filePath("libyx_windows_plugin.so").toUtf8()));
    EXPECT_FALSE(mapped.contains(QByteArray(OMBRIX_BUILD_DIR) + "/"));

    terminate(first);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
} // namespace host
