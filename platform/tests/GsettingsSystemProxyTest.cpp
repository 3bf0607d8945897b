/*
 * Runs GsettingsSystemProxy against an in-memory gsettings and checks what it writes to the
 * desktop's proxy keys and how it puts them back. FakeGsettings takes the place of the command
 * runner and records the command lines, so cases can compare final values as well as the order of
 * calls. A set saves the user's values before writing its own, remove writes them back, and
 * restoreLeftover does so from the state file for a run that ended without remove. The last case
 * uses the real ProcessCommandRunner.
 */
#include "QtPrinters.h"
#include "RunTask.h"

#include "channels/ChannelError.h"
#include "linux/CommandRunner.h"
#include "linux/GsettingsSystemProxy.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::linux;
using engine::testing::runTask;

namespace platform::linux {
// Failure messages name the key and its value.
void PrintTo(const GsettingsValue& value, std::ostream* out) {
    *out << (value.schema + QLatin1Char(' ') + value.key + QStringLiteral(" = ") + value.value).toStdString();
}
} // namespace platform::linux

namespace {

// A gsettings that keeps its values in memory and records every call.
class FakeGsettings final : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override {
        // Recorded before the installed check, so an attempt to start a missing program counts as
        // a call too.
        calls << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        CommandResult r;
        r.started = installed;
        if (!installed) co_return r;
        // For "get org.gnome.system.proxy mode" this gives "org.gnome.system.proxy mode", the form
        // of the keys in values.
        const QString key = arguments.value(1) + QLatin1Char(' ') + arguments.value(2);
        r.exitCode = 0;
        // The line end is part of the output, so the caller has to strip it before saving or
        // comparing a value.
        if (arguments.value(0) == QLatin1String("get")) r.output = values.value(key) + QLatin1Char('\n');
        // Stored character for character, quotes included, so a restored value has to match the
        // original text exactly.
        if (arguments.value(0) == QLatin1String("set")) values[key] = arguments.value(3);
        co_return r;
    }
    QStringList calls;
    // Values are in GVariant text form: strings carry their own single quotes, port numbers have
    // none.
    QMap<QString, QString> values{{"org.gnome.system.proxy mode", "'manual'"},
                                  {"org.gnome.system.proxy ignore-hosts", "['corp.example']"},
                                  {"org.gnome.system.proxy.http host", "'proxy.corp'"},
                                  {"org.gnome.system.proxy.http port", "3128"},
                                  {"org.gnome.system.proxy.https host", "'proxy.corp'"},
                                  {"org.gnome.system.proxy.https port", "3128"}};
    bool installed = true;
};

const QString kBypass = QStringLiteral("localhost;127.*;10.*;172.16.*;192.168.*;<local>;*.lan");

TEST(GsettingsSystemProxy, SetsTheProxyAndPutsTheUsersOwnSettingBack) {
    FakeGsettings gsettings;
    const auto before = gsettings.values;
    GsettingsSystemProxy proxy(gsettings);
    runTask(proxy.set({QStringLiteral("127.0.0.1:1080"), std::nullopt, kBypass}));
    EXPECT_EQ(gsettings.values.value("org.gnome.system.proxy mode"), QStringLiteral("'manual'"));
    EXPECT_EQ(gsettings.values.value("org.gnome.system.proxy.http host"), QStringLiteral("'127.0.0.1'"));
    EXPECT_EQ(gsettings.values.value("org.gnome.system.proxy.https port"), QStringLiteral("1080"));
    // localhost and <local> both stand for the loopback names, which appear once, at the place of
    // the first. The other entries keep their order, and 172.16.* turns into a /16 because it
    // names two octets.
    EXPECT_EQ(gsettings.values.value("org.gnome.system.proxy ignore-hosts"),
              QStringLiteral("['localhost', '::1', '127.0.0.0/8', '10.0.0.0/8', '172.16.0.0/16', '192.168.0.0/16', '*.lan']"));
    // The mode is written last, so hosts and ports are in place when the desktop is told to use
    // them. The user's mode was 'manual' already, so only the recorded call proves the write.
    EXPECT_EQ(gsettings.calls.last(), QStringLiteral("gsettings set org.gnome.system.proxy mode 'manual'"));

    // A second set keeps the first saved setting, not our own.
    runTask(proxy.set({QStringLiteral("127.0.0.1:2080"), std::nullopt, std::nullopt}));
    runTask(proxy.remove());
    // Had the second set saved what it found, port 1080 would come back here in place of 3128.
    EXPECT_EQ(gsettings.values, before);
    // The restore makes one call for each of the six keys, so it begins six from the end. The mode
    // goes first this time, the reverse of setting.
    const qsizetype restoreStart = gsettings.calls.size() - 6;
    EXPECT_EQ(gsettings.calls[restoreStart], QStringLiteral("gsettings set org.gnome.system.proxy mode 'manual'"));
}

TEST(GsettingsSystemProxy, BypassPatternsBecomeTheDesktopsNetworksAndNames) {
    const std::pair<const char*, QStringList> cases[] = {
        {"10.*", {"10.0.0.0/8"}},
        {"172.16.*", {"172.16.0.0/16"}},
        {"192.168.1.*", {"192.168.1.0/24"}},
        {" 192.168.1.* ;;", {"192.168.1.0/24"}},
        {"192.168.1.1", {"192.168.1.1"}},
        {"192.168.1.2.*", {"192.168.1.2.*"}},  // no prefix of four octets
        {"1234.*", {"1234.*"}},
        {"*.lan", {"*.lan"}},
        // The loopback name goes with its IPv6 address, as in the desktop's own default list.
        {"localhost", {"localhost", "::1"}},
        {"<local>", {"localhost", "::1"}},
        {"localhost;<local>;::1", {"localhost", "::1"}},
    };
    for (const auto& [bypass, hosts] : cases) {
        SCOPED_TRACE(bypass);
        EXPECT_EQ(gnomeIgnoreHosts(QString::fromLatin1(bypass)), hosts);
    }
}

TEST(GsettingsSystemProxy, RemoveWithoutSetChangesNothing) {
    FakeGsettings gsettings;
    GsettingsSystemProxy proxy(gsettings);
    runTask(proxy.remove());
    // With nothing saved there is nothing to write back, so not even a read is made.
    EXPECT_TRUE(gsettings.calls.isEmpty());
}

TEST(GsettingsSystemProxy, WithoutGsettingsItIsUnsupported) {
    FakeGsettings gsettings;
    gsettings.installed = false;
    GsettingsSystemProxy proxy(gsettings);
    try {
        runTask(proxy.set({QStringLiteral("127.0.0.1:1080"), std::nullopt, std::nullopt}));
        // Without this line a set that returned normally would pass the case. EXPECT_THROW would
        // not do, as the error's code is checked below.
        FAIL() << "no error";
    } catch (const engine::channels::ChannelError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("unsupported"));
    }
}

TEST(GsettingsSystemProxy, RefusesAServerWithoutPortAndQuotesTexts) {
    FakeGsettings gsettings;
    GsettingsSystemProxy proxy(gsettings);
    // In turn: no port, a port below the range, one above 65535, and an empty host.
    for (const char* bad : {"127.0.0.1", "host:0", "host:99999", ":80"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(runTask(proxy.set({QString::fromLatin1(bad), std::nullopt, std::nullopt})), engine::AppError);
    }
    // The server text is checked before the first command, so a refused set leaves no key half
    // changed.
    EXPECT_TRUE(gsettings.calls.isEmpty());
    // Quotes and backslashes inside the text each get a backslash, and single quotes go around the
    // whole.
    EXPECT_EQ(gvariantString(QStringLiteral("it's a \\ test")), QStringLiteral("'it\\'s a \\\\ test'"));
}

// A run that sets the proxy and ends without its clean-up, and the next run's start.
class GsettingsProxyStateFile : public ::testing::Test {
protected:
    // A new object on the same path each time, so only the file itself carries anything from one
    // run to the next.
    SystemProxyStateFile stateFile() const { return SystemProxyStateFile(dir.filePath("system_proxy_state.json")); }
    // Sets the program's proxy and goes away without remove, as a killed process does.
    void runAndDie() {
        // The object ends with this function and remove is not called; the check below shows that
        // its end leaves the file in place.
        GsettingsSystemProxy proxy(gsettings, stateFile());
        runTask(proxy.set({QStringLiteral("127.0.0.1:1080"), std::nullopt, kBypass}));
        ASSERT_TRUE(QFileInfo::exists(stateFile().path()));
    }
    GsettingsSystemProxy::Leftover nextStart() {
        // A fresh object has no saved values in memory, so the way back can come only from the
        // file.
        GsettingsSystemProxy proxy(gsettings, stateFile());
        return runTask(proxy.restoreLeftover());
    }

    QTemporaryDir dir;
    FakeGsettings gsettings;
    // Must stay declared after gsettings: members are initialised in order, and this copies the
    // fake's starting values.
    const QMap<QString, QString> usersOwn = gsettings.values;
};

TEST_F(GsettingsProxyStateFile, HoldsTheWayBackOnlyWhileTheProxyIsSet) {
    GsettingsSystemProxy proxy(gsettings, stateFile());
    runTask(proxy.set({QStringLiteral("127.0.0.1:1080"), std::nullopt, std::nullopt}));
    const std::optional<SystemProxyState> state = stateFile().read();
    ASSERT_TRUE(state);
    // Listed in the order of writing, mode last, with each value as gsettings printed it but
    // without the line end.
    const std::vector<GsettingsValue> expectedPrevious{
        {"org.gnome.system.proxy.http", "host", "'proxy.corp'"}, {"org.gnome.system.proxy.http", "port", "3128"},
        {"org.gnome.system.proxy.https", "host", "'proxy.corp'"}, {"org.gnome.system.proxy.https", "port", "3128"},
        {"org.gnome.system.proxy", "ignore-hosts", "['corp.example']"}, {"org.gnome.system.proxy", "mode", "'manual'"}};
    EXPECT_EQ(state->previous, expectedPrevious);
    // The file also keeps what the program wrote, so that a later start can tell its own leftovers
    // from values the user changed since.
    EXPECT_EQ(state->own.front(), (GsettingsValue{"org.gnome.system.proxy.http", "host", "'127.0.0.1'"}));
    // The mask keeps the read bits of group and others, and both have to be off.
    EXPECT_EQ(QFile::permissions(stateFile().path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});

    runTask(proxy.remove());
    EXPECT_FALSE(QFileInfo::exists(stateFile().path()));
    EXPECT_EQ(gsettings.values, usersOwn);
    EXPECT_EQ(nextStart(), GsettingsSystemProxy::Leftover::none);
}

TEST_F(GsettingsProxyStateFile, TheNextStartPutsBackWhatAKilledRunLeft) {
    runAndDie();
    // If the dead run had left no difference, the comparison after the restore would prove
    // nothing.
    ASSERT_NE(gsettings.values, usersOwn);
    // Makes the index below count from the start of the restore.
    gsettings.calls.clear();
    EXPECT_EQ(nextStart(), GsettingsSystemProxy::Leftover::restored);
    EXPECT_EQ(gsettings.values, usersOwn);
    EXPECT_EQ(gsettings.calls.indexOf("gsettings set org.gnome.system.proxy mode 'manual'"), 6);  // after the six reads
    EXPECT_FALSE(QFileInfo::exists(stateFile().path()));
}

TEST_F(GsettingsProxyStateFile, ARunKilledHalfwayThroughSettingIsPutBackToo) {
    runAndDie();
    // Killed after the HTTP keys: the rest still holds the user's values.
    for (const char* key : {"org.gnome.system.proxy.https host", "org.gnome.system.proxy.https port",
                            "org.gnome.system.proxy ignore-hosts"})
        gsettings.values[key] = usersOwn.value(key);
    // A key that already holds its saved value does not count as changed by the user, hence
    // restored and not changedSince.
    EXPECT_EQ(nextStart(), GsettingsSystemProxy::Leftover::restored);
    EXPECT_EQ(gsettings.values, usersOwn);
}

// The keys the user changed after the kill stay as the user set them; every other key still
// holds the dead run's loopback proxy and goes back, so switching to manual later gives the
// user's own proxy.
TEST_F(GsettingsProxyStateFile, KeysTheUserChangedSinceStayAndTheRestGoBack) {
    struct Case {
        const char* name;
        QMap<QString, QString> changes;
    };
    // Each new value differs from both the user's old one and the program's, such as port 8080
    // against 3128 and 1080; otherwise it could not be told from a leftover.
    const Case cases[] = {
        {"mode only", {{"org.gnome.system.proxy mode", "'none'"}}},
        {"a port", {{"org.gnome.system.proxy.http port", "8080"}}},
        {"mode and a host", {{"org.gnome.system.proxy mode", "'auto'"}, {"org.gnome.system.proxy.https host", "'other.corp'"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop shares one fixture, so the changes of the case before have to be wiped first.
        gsettings.values = usersOwn;
        runAndDie();
        auto expected = usersOwn;
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            gsettings.values[it.key()] = it.value();
            expected[it.key()] = it.value();
        }
        gsettings.calls.clear();
        EXPECT_EQ(nextStart(), GsettingsSystemProxy::Leftover::changedSince);
        EXPECT_EQ(gsettings.values, expected);
        // Comparing values would miss a write of the same text, so the commands are searched for a
        // set of the key.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            EXPECT_FALSE(gsettings.calls.join('\n').contains("set " + it.key())) << "wrote the user's " << it.key().toStdString();
        // The file goes even though some keys were left alone; kept, it would be applied again at
        // a later start.
        EXPECT_FALSE(QFileInfo::exists(stateFile().path()));
    }
}

TEST_F(GsettingsProxyStateFile, AnUnreadableFileChangesNothingAndGoes) {
    // The first is JSON cut short, the second is well formed but lists no values. Both count as no
    // leftover.
    for (const QByteArray& content : {QByteArray("{\"previous\": 3"), QByteArray("{\"previous\": [], \"own\": []}")}) {
        SCOPED_TRACE(content.toStdString());
        QFile file(stateFile().path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_EQ(nextStart(), GsettingsSystemProxy::Leftover::none);
        // The file is judged before any command is run.
        EXPECT_TRUE(gsettings.calls.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(stateFile().path()));
    }
}

TEST_F(GsettingsProxyStateFile, WithoutGsettingsTheFileStaysForTheNextStart) {
    runAndDie();
    gsettings.installed = false;
    EXPECT_THROW(nextStart(), engine::channels::ChannelError);
    // It is the only record of the user's values, so it may go only after they have been put back.
    EXPECT_TRUE(QFileInfo::exists(stateFile().path()));
}

TEST_F(GsettingsProxyStateFile, ASetThatCannotWriteItsFileLeavesTheDesktopAlone) {
    // The parent folders do not exist, so the state file cannot be created.
    GsettingsSystemProxy proxy(gsettings, SystemProxyStateFile(dir.filePath("missing/folder/state.json")));
    EXPECT_THROW(runTask(proxy.set({QStringLiteral("127.0.0.1:1080"), std::nullopt, std::nullopt})), engine::AppError);
    // The file has to be written before the first key is set; the other way round, a failure here
    // would leave the program's proxy with no way back. Values are compared, not calls, since
    // reads may come first.
    EXPECT_EQ(gsettings.values, usersOwn);
}

} // namespace

namespace {

TEST(ProcessCommandRunner, RunsWithoutAShellAndTellsAMissingProgram) {
    ProcessCommandRunner runner;
    const CommandResult echo = runTask(runner.run(QStringLiteral("echo"), {QStringLiteral("$HOME;"), QStringLiteral("x")}));
    EXPECT_TRUE(echo.started);
    EXPECT_EQ(echo.exitCode, 0);
    // A shell would have expanded $HOME and ended the command at the semicolon. The unchanged text
    // shows that arguments reach the program as given.
    EXPECT_EQ(echo.output, QStringLiteral("$HOME; x\n"));
    EXPECT_FALSE(runTask(runner.run(QStringLiteral("/nonexistent/gsettings"), {})).started);
}

} // namespace
