/*
 * Sends log uploads and switches debug logging against the development core, and reads the outcome
 * from the core's request journal. The fixture gives the same per-run key to the sender and to the
 * core, so the core can judge each signature itself. Packing, signing, sending, the single retry
 * and the removal of sent files are thus checked end to end. Tests that need a refusal change the
 * core's key, and time-dependent ones use a fake clock so that the retry wait costs no real time.
 */
#include "DebugLogService.h"
#include "LogUploadSender.h"
#include "LogUploadService.h"
#include "XApiLogUploadApi.h"

#include "CapturedLog.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "DevcoreStack.h"
#include "FakeClock.h"
#include "LogFolders.h"
#include "LoggingService.h"
#include "PackedLogs.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "fakes/FakeDeviceInformation.h"
#include "fakes/FakeDownloadsFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace logs {
namespace {

using engine::testing::processEventsUntil;

QStringList namesOf(const QJsonArray& members) {
    QStringList out;
    for (const QJsonValue& name : members) out.push_back(name.toString());
    return out;
}

// The upload and the debug-log switch over the development core on loopback TLS, with a key
// made for this run in the core's controls and the core's logging section built from the
// stack's own settings.
class LogUploadDevcoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        core::testing::DevcoreStackOptions options;
        // The stack and the logging service need each other: this callback reads m_logging, and
        // the service's settings callback reads m_stack. Both go through this and are resolved
        // when called, so both objects must exist before start().
        options.loggerConfig = [this] { return m_logging->buildCoreLoggerConfig(); };
        m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path(),
                                                                std::move(options));
        m_stack->devcore().reset();
        m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
        m_logging = std::make_unique<logging::LoggingService>(logging::LoggingService::Dependencies{
            m_dir.path(), [this](const QString& key) { return m_stack->settings().storedBool(key); }, {}, m_clock});
        engine::testing::runTask(m_stack->start());
        // Comes after the reset above, which would otherwise wipe it. The sender signs with the
        // same m_key.
        m_stack->devcore().configure(QJsonObject{{QStringLiteral("uploadLogKey"), QString::fromLatin1(m_key)}});
    }
    void TearDown() override {
        // Lets calls in flight finish first, so the status tested next is not about to change.
        m_stack->settle();
        if (m_stack->tunnel().status() == core::YxStatus::connected) {
            m_stack->connection().add(core::DisconnectRequested{});
            EXPECT_TRUE(processEventsUntil([this] { return m_stack->tunnel().status() == core::YxStatus::disconnected; }));
        }
        m_stack->settle();
        // Holds the stack's settings and a restart callback into its core controller, so it must
        // go before the stack.
        m_debugLogs.reset();
        m_stack.reset();
        engine::testing::drainEvents();
        core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
    }

    // Built on first use, because the stack and logging service it refers to do not exist until
    // SetUp has run. Later calls in a test get the same object.
    DebugLogService& debugLogs() {
        if (!m_debugLogs)
            m_debugLogs = std::make_unique<DebugLogService>(DebugLogService::Dependencies{
                m_logging->folders(), m_stack->settings(), [this] { return m_stack->coreController().restartCore(); },
                m_sender, m_device, m_downloads, {}});
        return *m_debugLogs;
    }
    // Needs at least one upload in the journal, as back() on an empty list is undefined.
    QJsonObject lastUpload() const { return m_stack->devcore().requests(QStringLiteral("UploadLog")).back(); }

    // Declared first, so it is built before the other members and outlives them, and their log
    // lines are captured as well.
    engine::testing::CapturedLog m_log;
    QTemporaryDir m_dir;
    engine::SystemClock m_clock;
    // Made per run, so a leak of it could not hide behind a fixed text.
    QByteArray m_key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).left(34);
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<logging::LoggingService> m_logging;
    platform::fakes::FakeDeviceInformation m_device;
    platform::fakes::FakeDownloadsFolder m_downloads;
    // The client is fetched through a callback because m_stack is still null while the members are
    // being built.
    XApiLogUploadApi m_api{[this] { return &m_stack->apiClient(); }};
    // Copies or refers to m_key, m_api and m_clock, so it has to stay below them.
    LogUploadSender m_sender{LogUploadTarget{QStringLiteral("https://logs.example.invalid/api/upload-logs"), m_key,
                                             QByteArray("-----BEGIN CERTIFICATE-----\n"), QStringLiteral("1.2.3"),
                                             QStringLiteral("45")},
                             m_api, m_clock};
    std::unique_ptr<DebugLogService> m_debugLogs;
};

// Short records are signed whole, long ones over their first 1024 UTF-16 units, and a pair cut
// at unit 1024 leaves U+FFFD: the core recomputes each signature with the same key.
TEST_F(LogUploadDevcoreTest, TheCoreAcceptsTheSignatureOfShortLongAndCutRecords) {
    // One character outside the basic plane: four bytes in UTF-8, two units, a surrogate pair, in
    // UTF-16.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case { const char* name; QString version; QString tunnelLog; };
    const Case cases[] = {
        {"short", QStringLiteral("1.2.3"), QStringLiteral("UEs=")},
        {"long", QStringLiteral("1.2.3"), QString(3000, QLatin1Char('A'))},
        {"non_ascii", QString::fromUtf8("版本") + emoji, QString(3000, QLatin1Char('A'))},
        // {"version":" is 12 units, so the pair takes units 1023 and 1024.
        {"pair_cut", QString(1011, QLatin1Char('a')) + emoji, QString(3000, QLatin1Char('A'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogUploadPayload record{c.version, sanitizedPlatformName(), QStringLiteral("45"), QString(), c.tunnelLog,
                                QString(), std::nullopt};
        if (std::string(c.name) == "pair_cut") {
            // The 12 + 1011 units ahead of the emoji fill indexes 0 to 1022, so its high half is
            // at 1023, the last signed unit, and its low half falls outside. The check guards the
            // case itself: if the JSON layout changed, the pair would move off the cut and the
            // case would pass without testing it.
            ASSERT_TRUE(logUploadJson(record).at(1023).isHighSurrogate());
        }
        engine::testing::runTask(m_sender.sendLogUpload(record));
        // The verdict is the core's own, taken from its journal, not the sender's.
        EXPECT_EQ(lastUpload()[QStringLiteral("signature")].toString(), QStringLiteral("valid"));
    }
    // Looks at the last case only. The order of members matters too, since the signature covers
    // the start of the JSON text.
    EXPECT_EQ(namesOf(lastUpload()[QStringLiteral("members")].toArray()),
              (QStringList{"version", "platform", "buildNumber", kAppLogMember, "tunnelLog", "deviceInfo", "reason"}));
    // An unset reason is sent as JSON null. A member left out would read as undefined, for which
    // isNull() is false.
    EXPECT_TRUE(lastUpload()[QStringLiteral("reason")].isNull());
}

// The core refuses a signature of another key, and any signature while it has no key: the upload
// is tried once more after 30 seconds and every file stays for the next one. A signature of the
// core's key is taken and only then do the packed files go.
TEST_F(LogUploadDevcoreTest, ARefusedUploadKeepsItsFilesAndRetriesOnceAnAcceptedOneRemovesThem) {
    using namespace std::chrono_literals;
    const logging::LogFolders& folders = m_logging->folders();
    // A file for a past day, which no writer has open; it can be deleted whole, whereas core.txt
    // is emptied in place.
    const QString closedAppLog = QDir(folders.appLogsDirectory()).filePath(QStringLiteral("2025-3-3.txt"));
    const QString coreLog = QDir(folders.tunnelLogsDirectory()).filePath(QStringLiteral("core.txt"));
    logs::testing::writeFile(closedAppLog, "app yesterday\n");
    logs::testing::writeFile(coreLog, "core line\n");

    engine::testing::FakeClock clock;
    // Each round gets a new service, so no state is carried over from a refused upload. The two
    // coroutines end at once, which leaves the service's own steps as the only work.
    const auto serviceFor = [&](LogUploadSender& sender) {
        return std::make_unique<LogUploadService>(LogUploadService::Dependencies{
            folders.appLogsDirectory(), folders.tunnelLogsDirectory(), sender, m_device,
            []() -> QCoro::Task<> { co_return; }, []() -> QCoro::Task<> { co_return; }, clock});
    };
    // Same target and key as m_sender, but on the fake clock that the service also uses.
    LogUploadSender sender(m_sender.target(), m_api, clock);

    struct Refusal { const char* name; QJsonValue coreKey; const char* reason; };
    const Refusal refusals[] = {
        {"other_key", QStringLiteral("another key of 34 characters......"), "the signature does not match the signing key"},
        {"no_key", QJsonValue::Null, "no signing key is set"},
    };
    int uploads = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        m_stack->devcore().configure(QJsonObject{{QStringLiteral("uploadLogKey"), refusal.coreKey}});
        // A fresh capture for each round, so lines from the first refusal cannot satisfy the
        // checks of the second.
        engine::testing::CapturedLog log;
        auto service = serviceFor(sender);
        // The task starts running here and is kept instead of awaited, because it will stop at the
        // retry wait until the test moves the clock.
        QCoro::Task<> upload = service->uploadLogs();
        // The clock may be advanced only once the wait is registered; an earlier advance would be
        // lost on it and the upload would hang.
        ASSERT_TRUE(processEventsUntil([&] { return clock.sleeperCount() == 1; })) << "no retry is waiting";
        EXPECT_EQ(m_stack->devcore().count(QStringLiteral("UploadLog")), uploads + 1);
        clock.advance(30s);
        engine::testing::runTask(std::move(upload));
        // Two requests per refusal, the first try and the retry: the total is 2 after the first
        // round and 4 after the second.
        uploads += 2;
        ASSERT_EQ(m_stack->devcore().count(QStringLiteral("UploadLog")), uploads);
        // The journal tells the two refusals apart, a wrong key and no key at all.
        EXPECT_EQ(lastUpload()[QStringLiteral("refused")].toString(), QString::fromLatin1(refusal.reason));
        const std::string refused = std::string("log upload refused: ") + refusal.reason;
        EXPECT_TRUE(log.contains("Upload attempt 1 failed: ")) << log.text();
        EXPECT_TRUE(log.contains("Upload attempt 2 failed: ")) << log.text();
        EXPECT_TRUE(log.contains(refused)) << log.text();
        EXPECT_FALSE(log.contains("Log upload successful"));
        EXPECT_EQ(logs::testing::readFile(closedAppLog), "app yesterday\n");
        EXPECT_EQ(logs::testing::readFile(coreLog), "core line\n");
    }

    // The last round left the core without a key, so the run's own key is put back before the
    // accepted upload.
    m_stack->devcore().configure(QJsonObject{{QStringLiteral("uploadLogKey"), QString::fromLatin1(m_key)}});
    auto service = serviceFor(sender);
    engine::testing::runTask(service->uploadLogs());
    // One request more, 5 in all: an accepted upload is not repeated.
    ASSERT_EQ(m_stack->devcore().count(QStringLiteral("UploadLog")), uploads + 1);
    EXPECT_TRUE(lastUpload()[QStringLiteral("refused")].isNull());
    EXPECT_EQ(lastUpload()[QStringLiteral("signature")].toString(), QStringLiteral("valid"));
    EXPECT_FALSE(QFile::exists(closedAppLog));
    EXPECT_EQ(QFileInfo(coreLog).size(), 0) << "the core's own file is emptied in place";
    // The refusal rounds found no such line in their own captures, so this one belongs to the
    // accepted upload.
    EXPECT_TRUE(m_log.contains("Log upload successful"));
}

TEST_F(LogUploadDevcoreTest, AFailingCoreFailsTheSend) {
    // The fault is set for one call, and the sender is used directly, without the service and its
    // retry, so that one failure must reach the caller.
    m_stack->devcore().configure(QStringLiteral(
        R"({"failures": {"UploadLog": {"code": "UNAVAILABLE", "message": "collector down", "count": 1}}})"));
    const std::optional<engine::AppError> failure = engine::testing::failureOf(m_sender.sendLogUpload(
        LogUploadPayload{QStringLiteral("1.2.3"), QStringLiteral("linux"), QStringLiteral("45"), {}, QStringLiteral("UEs="), {}, {}}));
    ASSERT_TRUE(failure.has_value());
    // The core's message has to survive into the error text, not just the fact that the call
    // failed.
    EXPECT_TRUE(failure->text().contains(QStringLiteral("collector down"))) << failure->text().toStdString();
}

TEST_F(LogUploadDevcoreTest, SwitchingOnWhileConnectedRestartsTheCoreWithDebugLogging) {
    m_stack->connection().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->tunnel().status() == core::YxStatus::connected; }))
        << m_stack->messages.shown.join(QStringLiteral(" | ")).toStdString();
    // Both counts are taken while connected and before the switch, so that what the restart adds
    // can be told apart from the first connect.
    const int startsBefore = m_stack->devcore().count(QStringLiteral("Start"));
    const QStringList callsBefore = m_stack->devcore().tunnelCalls();

    engine::testing::runTask(debugLogs().onDebugLogSwitch(true));
    // Waits for the tunnel to be up again before the journal is read.
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->tunnel().status() == core::YxStatus::connected; }));
    // The calls from before the switch are cut off; what is left must be one stop followed by one
    // start.
    EXPECT_EQ(m_stack->devcore().tunnelCalls().mid(callsBefore.size()), (QStringList{"Stop", "Start"}));
    // Fatal on purpose: startText(startsBefore) below reads that entry by index and needs it to
    // exist.
    ASSERT_EQ(m_stack->devcore().count(QStringLiteral("Start")), startsBefore + 1);
    // DEBUG is the level's zero value, which the journal's JSON leaves out; DISABLED it writes.
    const auto startText = [this](int index) {
        return QJsonDocument(m_stack->devcore().requests(QStringLiteral("Start")).at(index)).toJson(QJsonDocument::Compact);
    };
    // Index startsBefore - 1 is the start of the first connect, made with debug logging off;
    // startsBefore is the restart.
    EXPECT_TRUE(startText(startsBefore - 1).contains("\"logLevel\":\"DISABLED\""));
    const QByteArray restarted = startText(startsBefore);
    // An omitted level means DEBUG, so its presence can be shown only by the absence of the other
    // value. The folder check below confirms that the logging section was rebuilt.
    EXPECT_FALSE(restarted.contains("DISABLED"));
    EXPECT_TRUE(restarted.contains("/debug_logs/"));
}

TEST_F(LogUploadDevcoreTest, ADebugUploadReachesTheCoreWithItsReasonAndTheKeyStaysOut) {
    // Gives the upload something to pack from the debug folder.
    logs::testing::writeFile(QDir(m_logging->folders().debugLogsDirectory()).filePath(QStringLiteral("core.txt")),
                             "debug line\n");
    // Chinese text and a surrogate pair, so a lossy step between UTF-16 and UTF-8 would change the
    // reason or spoil the signature.
    const QString reason = QString::fromUtf8("视频卡顿 \xF0\x9F\x98\x80");
    engine::testing::runTask(debugLogs().uploadDebugLogs(reason));
    // Exactly one request, so the first attempt was accepted without a retry.
    ASSERT_EQ(m_stack->devcore().count(QStringLiteral("UploadLog")), 1);
    EXPECT_EQ(lastUpload()[QStringLiteral("signature")].toString(), QStringLiteral("valid"));
    EXPECT_EQ(lastUpload()[QStringLiteral("reason")].toString(), reason);

    // The whole journal becomes one text, so the key or a raw log line would be found in whatever
    // member it turned up.
    const QByteArray journal = QJsonDocument(m_stack->devcore().journal()).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(journal.contains(m_key));
    EXPECT_FALSE(journal.contains("debug line"));
    // The program's own log is searched as well, over the whole test, because m_log has been
    // capturing since before SetUp.
    EXPECT_FALSE(m_log.contains(m_key.toStdString()));
}

} // namespace
} // namespace logs
