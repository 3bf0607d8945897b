/*
 * Runs the whole upload path on real files: the service flushes the file logger, packs both log
 * folders, and hands the record to a LogUploadSender, which signs it and passes the request to a
 * recording API. The tests then read back the request, the files left on disk and the captured
 * log. Time moves only through the fake clock, so the 30-second waits and the 300-minute period
 * are stepped by hand. Services may share one sender, and the tests rely on that to show that two
 * of them do not pack the same files at once. The last test puts LoggingService in front and
 * counts uploads per period.
 */
#include "LogUploadService.h"

#include "CapturedLog.h"
#include "FakeClock.h"
#include "LogFolders.h"
#include "LogUploadSender.h"
#include "LoggingService.h"
#include "PackedLogs.h"
#include "RecordingLogUploadApi.h"
#include "RunTask.h"
#include "TestSupport.h"
#include "fakes/FakeDeviceInformation.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>

namespace logs {
namespace {

using namespace std::chrono_literals;
using logs::testing::countOf;
using logs::testing::decodePacked;
using logs::testing::readFile;
using logs::testing::writeFile;

// Gives an empty object when the body is not a JSON object, so the checks on single members then
// see undefined values instead of a crash.
QJsonObject bodyOf(const x::api::UploadLogRequest& request) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body())).object();
}

// The service over real folders under a support folder whose own path holds "latest", a
// recording API, a fake clock and a key made for this run.
class LogUploadServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        appLogs = folders.appLogsDirectory();
        tunnelLogs = folders.tunnelLogsDirectory();
    }

    // Built anew on each call around the fixture's key, so a test can alter its own copy, as the
    // one without a key does.
    LogUploadTarget target() const {
        return {QStringLiteral("https://logs.example.invalid/api/upload-logs"), key, QByteArray("-----BEGIN CERTIFICATE-----\n"),
                QStringLiteral("1.2.3"), QStringLiteral("45")};
    }
    // The flush and file logger callbacks only count their calls. They capture the fixture, and
    // the service is given the caller's sender, so tests declare the sender first and the service
    // is destroyed before it.
    std::unique_ptr<LogUploadService> makeService(LogUploadSender& sender) {
        return std::make_unique<LogUploadService>(LogUploadService::Dependencies{
            appLogs, tunnelLogs, sender, device,
            [this]() -> QCoro::Task<> { ++flushes; co_return; },
            [this]() -> QCoro::Task<> { ++fileLoggers; co_return; },
            clock});
    }
    QString app(const QString& name) const { return QDir(appLogs).filePath(name); }
    QString tunnel(const QString& name) const { return QDir(tunnelLogs).filePath(name); }
    void writeLogs() {
        writeFile(app(QStringLiteral("latest.txt")), "app now\n");
        writeFile(app(QStringLiteral("2025-3-3.txt")), "app yesterday\n");
        writeFile(tunnel(QStringLiteral("latest.txt")), "core stderr\n");
        writeFile(tunnel(QStringLiteral("upload.txt")), "core upload\n");
    }

    engine::testing::CapturedLog log;
    engine::testing::FakeClock clock;
    QTemporaryDir root;
    // Initialized from root, so root has to stay declared above it.
    logging::LogFolders folders{root.filePath(QStringLiteral("latest-user/support"))};
    QString appLogs, tunnelLogs;
    // 32 hex digits of the UUID plus "xy" make a 34-byte key that differs in each test, so finding
    // it in the log cannot be a chance match with fixed text.
    QByteArray key = QUuid::createUuid().toByteArray(QUuid::Id128) + "xy";
    platform::fakes::FakeDeviceInformation device;
    testing::RecordingLogUploadApi api;
    int flushes = 0, fileLoggers = 0;
};

TEST_F(LogUploadServiceTest, SendsBothFoldersSignedAndRemovesThePackedFilesByTheirRules) {
    writeLogs();
    LogUploadSender sender(target(), api, clock);
    auto service = makeService(sender);
    engine::testing::runTask(service->uploadLogs());

    ASSERT_EQ(api.requests.size(), 1u);
    const x::api::UploadLogRequest& sent = api.requests[0];
    // The signature is recomputed from the body as it was sent, which ties the two together: a
    // body changed after signing would fail here.
    EXPECT_EQ(sent.secret(), signLogPayload(QString::fromStdString(sent.body()), key).toStdString());
    EXPECT_EQ(sent.url(), "https://logs.example.invalid/api/upload-logs");
    const QJsonObject body = bodyOf(sent);
    EXPECT_EQ(body.keys().size(), 7);
    EXPECT_EQ(body[QStringLiteral("platform")].toString(), QStringLiteral("linux"));
    EXPECT_EQ(body[QStringLiteral("deviceInfo")].toString(), QString());
    EXPECT_TRUE(body[QStringLiteral("reason")].isNull());
    const auto appEntries = decodePacked(body[QLatin1String(kAppLogMember)].toString());
    // The size is asserted before at() is used, because at() throws on a missing name.
    ASSERT_EQ(appEntries.size(), 2u);
    EXPECT_EQ(appEntries.at(QStringLiteral("2025-3-3.txt")).bytes, "app yesterday\n");
    const auto tunnelEntries = decodePacked(body[QStringLiteral("tunnelLog")].toString());
    ASSERT_EQ(tunnelEntries.size(), 2u);
    EXPECT_EQ(tunnelEntries.at(QStringLiteral("upload.txt")).bytes, "core upload\n");

    // The file logger was closed before packing and a fresh one put in place.
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(fileLoggers, 1);
    // Closed daily files go; files a writer holds open are emptied in place; the core's
    // "latest" stays as it is, though the support folder's own path holds "latest".
    EXPECT_FALSE(QFile::exists(app(QStringLiteral("2025-3-3.txt"))));
    EXPECT_TRUE(QFile::exists(app(QStringLiteral("latest.txt"))));
    EXPECT_EQ(QFileInfo(app(QStringLiteral("latest.txt"))).size(), 0);
    EXPECT_TRUE(QFile::exists(tunnel(QStringLiteral("upload.txt"))));
    EXPECT_EQ(QFileInfo(tunnel(QStringLiteral("upload.txt"))).size(), 0);
    EXPECT_EQ(readFile(tunnel(QStringLiteral("latest.txt"))), "core stderr\n");
    EXPECT_EQ(QDir(appLogs).entryList(QStringList{QStringLiteral("*.zip")}, QDir::Files).size(), 0);
    EXPECT_TRUE(log.contains("Log upload successful"));
    EXPECT_FALSE(log.contains(key.toStdString()));
}

TEST_F(LogUploadServiceTest, FailedSendsKeepEveryFileForTheNextUpload) {
    writeLogs();
    // Covers both attempts of the first upload; the upload at the end of the test is the third
    // request and goes through.
    api.failing = 2;
    LogUploadSender sender(target(), api, clock);
    auto service = makeService(sender);
    QCoro::Task<> upload = service->uploadLogs();
    // The retry waits its 30 seconds on the clock; a wait that never ends fails in runTask.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return clock.sleeperCount() > 0; }));
    clock.advance(30s);
    engine::testing::runTask(std::move(upload));
    EXPECT_EQ(api.requests.size(), 2u);
    EXPECT_EQ(countOf(log.text(), "failed: core not running"), 2);
    EXPECT_EQ(readFile(app(QStringLiteral("2025-3-3.txt"))), "app yesterday\n");
    EXPECT_EQ(readFile(tunnel(QStringLiteral("upload.txt"))), "core upload\n");

    // The next upload sends them again and only then removes them.
    engine::testing::runTask(service->uploadLogs());
    EXPECT_EQ(api.requests.size(), 3u);
    EXPECT_FALSE(QFile::exists(app(QStringLiteral("2025-3-3.txt"))));
}

TEST_F(LogUploadServiceTest, AWriterHoldingTheCoresFileOpenKeepsItsLaterLines) {
    writeLogs();
    QFile writer(tunnel(QStringLiteral("upload.txt")));
    // Append mode makes each write go to the current end of the file. After the service has cut
    // the file to zero, the next line lands at offset 0; a file that was deleted and made again
    // would not receive it at all.
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    LogUploadSender sender(target(), api, clock);
    auto service = makeService(sender);
    engine::testing::runTask(service->uploadLogs());
    ASSERT_EQ(api.requests.size(), 1u);
    writer.write("after the upload\n");
    // Moves the line out of QFile's own buffer, so that the separate read below can see it.
    writer.flush();
    EXPECT_EQ(readFile(tunnel(QStringLiteral("upload.txt"))), "after the upload\n");
}

TEST_F(LogUploadServiceTest, WithoutAKeyNothingIsPackedOrSentAndOneLineSaysSo) {
    writeLogs();
    LogUploadTarget noKey = target();
    noKey.signingKey.clear();
    LogUploadSender sender(noKey, api, clock);
    auto service = makeService(sender);
    service->startPeriodicUpload();
    EXPECT_FALSE(service->isPeriodicUploadRunning());
    // One full upload period. A timer started in spite of the missing key would fire here, and the
    // short event loop run that follows would let its upload get as far as a flush or a request.
    clock.advance(300min);
    engine::testing::processEventsFor(20ms);
    EXPECT_TRUE(api.requests.empty());
    EXPECT_EQ(flushes, 0);
    EXPECT_EQ(countOf(log.text(), "no signing key"), 1);
    EXPECT_EQ(readFile(tunnel(QStringLiteral("upload.txt"))), "core upload\n");
}

TEST_F(LogUploadServiceTest, AnApiClientThatNeverStartsEndsEachAttemptAfterThirtySeconds) {
    writeLogs();
    // The API never reports ready, so an attempt ends by its own 30-second limit and no request is
    // recorded.
    api.ready = false;
    LogUploadSender sender(target(), api, clock);
    auto service = makeService(sender);
    QCoro::Task<> upload = service->uploadLogs();
    clock.advance(29s);
    EXPECT_FALSE(log.contains("Upload attempt 1 failed"));
    clock.advance(1s);
    EXPECT_EQ(countOf(log.text(), "Upload attempt 1 failed: the core's API client did not start within 30 seconds"), 1);
    // 60 seconds cover the 30-second pause before the retry and the 30 seconds the second attempt
    // waits for the API.
    clock.advance(60s);
    engine::testing::runTask(std::move(upload));
    EXPECT_EQ(countOf(log.text(), "Upload attempt 2 failed"), 1);
    EXPECT_TRUE(api.requests.empty());
    EXPECT_EQ(readFile(tunnel(QStringLiteral("upload.txt"))), "core upload\n");
}

TEST_F(LogUploadServiceTest, TwoCollectionsAtOncePackOnce) {
    writeLogs();
    LogUploadSender sender(target(), api, clock);
    // Built by hand because the flush has to suspend here. It holds the first collection open for
    // a second, and the second collection arrives in that gap and gets no record.
    auto service = std::make_unique<LogUploadService>(LogUploadService::Dependencies{
        appLogs, tunnelLogs, sender, device,
        [this]() -> QCoro::Task<> { ++flushes; co_await clock.sleep(1s); },
        [this]() -> QCoro::Task<> { ++fileLoggers; co_return; }, clock});
    QCoro::Task<std::optional<LogUploadPayload>> first = service->collectLogData();
    EXPECT_FALSE(engine::testing::runTask(service->collectLogData()).has_value());
    clock.advance(1s);
    EXPECT_TRUE(engine::testing::runTask(std::move(first)).has_value());
    EXPECT_EQ(flushes, 1);
}

// Sharing switched off and on while a send waits: the new service does not pack the same files.
TEST_F(LogUploadServiceTest, ANewServiceWaitsOutTheUploadAnOlderOneStillSends) {
    writeLogs();
    // Keeps the older service's send waiting after it has packed its files, which is the state the
    // newer service has to notice through the shared sender.
    api.ready = false;
    LogUploadSender sender(target(), api, clock);
    auto older = makeService(sender);
    QCoro::Task<> sending = older->uploadLogs();
    auto newer = makeService(sender);
    engine::testing::runTask(newer->uploadLogs());
    // flushes belongs to the fixture and counts for both services, so 1 means the newer one
    // returned before it flushed or packed anything.
    EXPECT_EQ(flushes, 1);
    api.ready = true;
    // One second is enough for the waiting send to see that the API is ready.
    clock.advance(1s);
    engine::testing::runTask(std::move(sending));
    EXPECT_EQ(api.requests.size(), 1u);
    // With the older upload over, the same newer service packs again; its earlier refusal did not
    // stick.
    engine::testing::runTask(newer->uploadLogs());
    EXPECT_EQ(flushes, 2);
}

TEST_F(LogUploadServiceTest, AnOversizedArchiveIsDroppedAndTheOtherFolderStillGoes) {
    writeLogs();
    QByteArray noise(10'000'000, '\0');
    // Random bytes hardly compress, so the archive stays near 10 MB. The fixed seed gives the same
    // bytes in each run, and the count is in 32-bit words: 10,000,000 / 4 = 2,500,000.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(app(QStringLiteral("2025-3-2.txt")), noise);
    LogUploadSender sender(target(), api, clock);
    auto service = makeService(sender);
    engine::testing::runTask(service->uploadLogs());
    ASSERT_EQ(api.requests.size(), 1u);
    EXPECT_EQ(bodyOf(api.requests[0])[QLatin1String(kAppLogMember)].toString(), QString());
    EXPECT_FALSE(bodyOf(api.requests[0])[QStringLiteral("tunnelLog")].toString().isEmpty());
    EXPECT_TRUE(log.contains("too large"));
    // The file is removed although its archive was not sent; if it stayed, the next upload would
    // run into the same size again.
    EXPECT_FALSE(QFile::exists(app(QStringLiteral("2025-3-2.txt"))));
}

// initLogging after initLogging, and off then on, each leave one service with one timer.
TEST_F(LogUploadServiceTest, SharingOnTwiceAndOffAndOnLeaveOneTimer) {
    LogUploadSender sender(target(), api, clock);
    int made = 0;
    logging::LoggingService logging(logging::LoggingService::Dependencies{
        root.filePath(QStringLiteral("latest-user/support")),
        [](const QString&) { return std::optional<bool>(); },
        [&](const QString& appFolder, const QString& tunnelFolder) -> std::unique_ptr<logging::PeriodicLogUpload> {
            // Counts the services made. The three initLogging calls below make three, and the
            // clock steps add none.
            ++made;
            return std::make_unique<LogUploadService>(LogUploadService::Dependencies{
                appFolder, tunnelFolder, sender, device, [&]() { return logging.flushFileLogger(); },
                [&]() { return logging.createFileLogger(); }, clock});
        },
        clock});
    // Gives the number of requests one step causes. It writes a fresh line first so that there is
    // something to pack, since an earlier upload has emptied the file.
    const auto uploadsAfter = [&](auto step) {
        writeFile(tunnel(QStringLiteral("upload.txt")), "line\n");
        const std::size_t before = api.requests.size();
        step();
        engine::testing::processEventsFor(20ms);
        return api.requests.size() - before;
    };
    EXPECT_EQ(uploadsAfter([&] { engine::testing::runTask(logging.initLogging()); }), 1u);  // at once
    EXPECT_EQ(uploadsAfter([&] { engine::testing::runTask(logging.initLogging()); }), 1u);
    // Off and on again within one step: a single request means the stopped service sent nothing
    // more of its own.
    EXPECT_EQ(uploadsAfter([&] {
                  engine::testing::runTask(logging.disableLogging());
                  engine::testing::runTask(logging.initLogging());
              }),
              1u);
    // A timer left over from one of the earlier services would fire in the same period and make
    // this 2.
    EXPECT_EQ(uploadsAfter([&] { clock.advance(300min); }), 1u);
    EXPECT_EQ(uploadsAfter([&] { clock.advance(300min); }), 1u);
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(log.contains("Periodic log upload started - interval: 300 minutes"));
    engine::testing::runTask(logging.disableLogging());
    EXPECT_EQ(uploadsAfter([&] { clock.advance(300min); }), 0u);
    EXPECT_TRUE(log.contains("Periodic log upload stopped"));
}

} // namespace
} // namespace logs
