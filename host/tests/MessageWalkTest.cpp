#include "ClientStackFixture.h"
#include "ShownTexts.h"

#include "AppDatabase.h"
#include "ConnectButton.h"
#include "AppLocalizations.h"
#include "OutboundRepository.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "StartFailure.h"
#include "StartUp.h"

#include "FileDamage.h"
#include "RunTask.h"
#include "TestSupport.h"

#include "x/handler.pb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <dlfcn.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

// A reason of every class of failure, as the core, libssh, the system, the DNS guard and the log
// service write them.
const char* const kReasons[] = {
    "authentication failed",
    "cannot connect to the server: Connection refused",
    "cannot connect to the server: Timeout connecting to 192.0.2.1",
    "cannot connect to the server: Network is unreachable",
    "host key mismatch: the server's host key is SHA256:abc, the pinned one is SHA256:def",
    "no pinned host key",
    "failed to connect to all addresses",
    "Deadline Exceeded",
    "open /dev/net/tun: Operation not permitted",
    "nft cgroup: the program has no cgroup of its own (it runs in the root cgroup)",
    "nft commit: Invalid argument",
    "log upload refused: the signature does not match the signing key",
    "GeoSite or GeoIP file download failed: all download failed",
    "Cannot read /nonexistent/config.json: No such file or directory",
    "Cannot create /root/x: Permission denied",
    "no program to open the link",
    "log folder is read-only",
    "DNS server Mine not found",
    "Auth secret not found",
    "The secret service could not write: No such interface \"org.freedesktop.Secret.Collection\"",
    "Server is under deployment",
    "Email rate limit exceeded",
    "Invalid JWT (HTTP 401)",
    "core not running",
    "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
    // SQLite's, a folder's, the settings file's and the node form's, as node, routing and start
    // messages meet them.
    "database is locked",
    "disk I/O error",
    "database or disk is full",
    "attempt to write a readonly database",
    "UNIQUE constraint failed: node_groups.name",
    "database disk image is malformed",
    "unable to open database file",
    "Cannot create folder /home/u/.local/share/ombrix: File exists",
    "Could not read the settings file /home/u/.local/share/ombrix/settings.ini: access error",
    "unknown protocol: type.googleapis.com/x.proxy.WireguardClientConfig",
    "zq7 unheard-of failure",
};

// The line below a message that keeps the raw reason.
QString detailLabel(settings::Language language) {
    return language == settings::Language::zh ? QStringLiteral("详情：") : QStringLiteral("Details: ");
}

// What is wrong with one shown message: a wrapper's word, a raw reason for a message, or words
// of the other language outside the detail line.
QStringList faultsOf(const QString& shown, const QString& reason, settings::Language language) {
    QStringList faults;
    if (shown.contains(QLatin1String("Exception"))) faults << QStringLiteral("a wrapper's word");
    const qsizetype detailAt = shown.indexOf(QLatin1Char('\n') + detailLabel(language));
    const QString message = detailAt < 0 ? shown : shown.left(detailAt);
    if (message.contains(reason)) faults << QStringLiteral("the raw reason as the message");
    if (language == settings::Language::en) {
        if (hasCjk(message)) faults << QStringLiteral("Chinese in English");
    } else {
        const QStringList words = foreignWords(message, true);
        if (!words.isEmpty()) faults << QStringLiteral("Latin words: ") + words.join(u' ');
    }
    return faults;
}

class MessageWalkTest : public ClientStackTest, public ::testing::WithParamInterface<settings::Language> {
protected:
    void beforeStart(const QDir& root) override {
        settings::SettingsStore(root.filePath("support")).setLanguage(GetParam());
    }

    // The first message shown since `from` that starts with lead; the others are let pass.
    std::optional<QString> nextMessage(qsizetype from, const QString& lead) {
        std::optional<QString> found;
        processEventsUntil([&] {
            for (qsizetype i = from; i < shownTexts.size(); ++i)
                if (shownTexts[i].startsWith(lead)) found = shownTexts[i];
            if (!found && services->snackBars().current()) services->snackBars().hideCurrent();
            return found.has_value();
        }, 30s);
        return found;
    }
};

TEST_P(MessageWalkTest, EveryClassOfFailureReadsInTheLanguageWithTheReasonBelow) {
    shell::ConnectButton* button = visibleConnectButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 10s));
    const settings::AppLocalizations texts(GetParam());
    const QString lead = texts.text(QStringLiteral("启动失败"), QStringLiteral("Failed to start"));

    QStringList faults;
    for (const char* raw : kReasons) {
        const QString reason = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        const QJsonObject failure{{QStringLiteral("message"), reason}, {QStringLiteral("count"), 1}};
        const QJsonObject controls{{QStringLiteral("failures"), QJsonObject{{QStringLiteral("Start"), failure}}}};
        void* devcore = configureDevcore(QJsonDocument(controls).toJson(QJsonDocument::Compact));
        const qsizetype from = shownTexts.size();
        ASSERT_TRUE(processEventsUntil([&] { return !button->isBusy(); }, 30s));
        QTest::mouseClick(button, Qt::LeftButton);
        const std::optional<QString> shown = nextMessage(from, lead);
        if (devcore) ::dlclose(devcore);
        ASSERT_TRUE(shown) << "no start failure shown among: " << shownTexts.mid(from).join(" | ").toStdString();
        for (const QString& fault : faultsOf(*shown, reason, GetParam()))
            faults << fault + QStringLiteral(" in \"") + *shown + u'"';
        // The reason itself is kept, below the message, for a report.
        EXPECT_TRUE(shown->contains(u'\n' + detailLabel(GetParam()))) << shown->toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 30s));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " messages out of language:\n"
                                  << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageWalkTest, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "English" : "Chinese"; });

// A start that fails in a step of each class, as the profile's folder makes it fail.
struct StartCase {
    const char* name;
    // Puts the fault in place below root and answers the support folder.
    std::function<QString(const QDir& root)> prepare;
    // Whether the stored language can be read before the step fails.
    bool languageStored = true;
    bool windowFails = false;
};

QString supportOf(const QDir& root) {
    root.mkpath("support");
    return root.filePath("support");
}

const StartCase kStartCases[] = {
    {"settings_unreadable",
     [](const QDir& root) {
         root.mkpath("support/settings.ini");  // a folder where the file belongs
         return root.filePath("support");
     },
     false},
    {"support_folder_blocked",
     [](const QDir& root) {
         QFile blocker(root.filePath("blocker"));  // a file where a folder belongs
         EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
         return root.filePath("blocker/support");
     },
     false},
    {"database_unopenable",
     [](const QDir& root) {
         root.mkpath("support/x_database.sqlite");
         return root.filePath("support");
     }},
    {"database_damaged",
     [](const QDir& root) {
         const QString support = supportOf(root);
         {
             db::AppDatabase database(support, db::silentEnvironment(root.filePath("seed")));
             db::OutboundRepository repository(database);
             for (int i = 0; i < 5; ++i) {
                 x::HandlerConfig config;
                 config.mutable_outbound()->set_tag("node " + std::to_string(i));
                 config.mutable_outbound()->set_address("192.0.2.1");
                 engine::testing::runTask(
                     repository.addHandlerToDefaultGroup(db::newOutboundHandler(std::move(config))));
             }
         }
         const QString file = QDir(support).filePath("x_database.sqlite");
         engine::testing::overwriteWithNoise(file, QFileInfo(file).size() / 2, 8 * 1024);
         return support;
     }},
    {"window_fails", supportOf, true, true},
};

class StartFailureWalk : public ::testing::TestWithParam<settings::Language> {};

// Every class of start failure: the box reads in the interface's language (the stored one where
// it can be read, else the system's), says what failed before the details, and keeps the step
// and the raw reason for the details line only.
TEST_P(StartFailureWalk, EveryClassOfStartFailureReadsInTheLanguageWithTheReasonBelow) {
    const settings::Language language = GetParam();
    const settings::Language other = language == settings::Language::zh ? settings::Language::en : settings::Language::zh;
    const QString label = detailLabel(language);
    QStringList faults;
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QDir root(home.path());
        const QString support = c.prepare(root);
        if (c.languageStored) settings::SettingsStore(support).setLanguage(language);
        ClientPlatform below = platformBelow(root);
        // Where the stored language wins, the system prefers the other one.
        below.systemLanguages = QStringList{(c.languageStored ? other : language) == settings::Language::zh
                                                ? QStringLiteral("zh-CN")
                                                : QStringLiteral("en-US")};
        ClientServices services(support, std::move(below));
        if (c.windowFails)
            services.setInitWindow([]() -> QCoro::Task<> {
                throw engine::AppError(QStringLiteral("zq7 unheard-of failure"));
                co_return;
            });
        engine::SystemClock clock;
        std::optional<shell::StartFailureBox> box;
        const auto show = [&](const shell::StartFailureBox& shown) { box = shown; };
        EXPECT_EQ(engine::testing::runTask(shell::appMain(services, clock, {}, show)), 1);
        ASSERT_TRUE(box) << "no box for a failed start";
        const qsizetype detailAt = box->message.indexOf(u'\n' + label);
        if (detailAt <= 0) {
            faults << QStringLiteral("no details line in \"") + box->message + u'"';
            continue;
        }
        // The details line is "<step>: <reason>"; the message above it holds neither.
        const QString details = box->message.mid(detailAt + 1 + label.size());
        const QString step = details.section(QStringLiteral(": "), 0, 0);
        const QString reason = details.section(QStringLiteral(": "), 1);
        const QString shown = box->heading + u'\n' + box->message;
        for (QString fault : faultsOf(shown, reason, language))
            faults << fault + QStringLiteral(" in \"") + shown + u'"';
        if (box->message.left(detailAt).contains(step))
            faults << QStringLiteral("the step's name in \"") + shown + u'"';
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " boxes out of language:\n" << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StartFailureWalk, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "English" : "Chinese"; });

} // namespace
} // namespace host
