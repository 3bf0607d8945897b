/*
 * Drives LogUploadRun through scripted steps and a fake clock to pin its order of work: collect,
 * send, wait 30 seconds and send once more after a failure, confirm only after a send that worked.
 * The fixture's counters show which steps ran, and the captured log shows what was reported. An
 * upload runs as far as its first wait when it is called, so tests look at the counters before
 * they move the clock.
 */
#include "LogUploadRun.h"

#include "AppError.h"
#include "CapturedLog.h"
#include "FakeClock.h"
#include "PackedLogs.h"
#include "RunTask.h"

#include <gtest/gtest.h>

#include <chrono>

namespace logs {
namespace {

using namespace std::chrono_literals;

using logs::testing::countOf;

// Steps that record what they were asked and fail the sends listed in failing.
class LogUploadRunTest : public ::testing::Test {
protected:
    // The steps capture the fixture and read its switches when they run, so a test can change
    // record or collectFailure between two uploads of the same run.
    LogUploadRun::Steps steps() {
        return LogUploadRun::Steps{
            [this]() -> QCoro::Task<std::optional<LogUploadPayload>> {
                ++collections;
                if (collectFailure)
                    throw engine::AppError(*collectFailure);
                if (holdCollection)
                    co_await clock.sleep(1s);
                co_return std::optional<LogUploadPayload>(record);
            },
            [this](LogUploadPayload sentRecord) -> QCoro::Task<> {
                ++sends;
                EXPECT_EQ(sentRecord, *record);
                // sends already counts the current call: failingSends = 1 fails the first send
                // alone, and 5 fails both attempts.
                if (sends <= failingSends)
                    throw engine::AppError(QStringLiteral("core not running"));
                co_return;
            },
            [this] { ++confirmed; },
        };
    }

    engine::testing::CapturedLog log;
    engine::testing::FakeClock clock;
    std::optional<LogUploadPayload> record = LogUploadPayload{QStringLiteral("1.0"), QStringLiteral("linux"),
                                                              QStringLiteral("7"), QStringLiteral("UEs="), {}, {}, {}};
    std::optional<QString> collectFailure;
    bool holdCollection = false;
    int failingSends = 0;
    int collections = 0, sends = 0, confirmed = 0;
};

TEST_F(LogUploadRunTest, AFailedFirstSendIsRetriedOnceAfterThirtySeconds) {
    failingSends = 1;
    LogUploadRun run(steps(), clock);
    QCoro::Task<> upload = run.uploadLogs();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(countOf(log.text(), "Upload attempt 1 failed: core not running"), 1);
    // 29 + 1 seconds bracket the delay, so a retry that comes early is caught as well as one that
    // is missing.
    clock.advance(29s);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(confirmed, 0);
    clock.advance(1s);
    engine::testing::runTask(std::move(upload));
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(countOf(log.text(), "failed:"), 1);
    EXPECT_FALSE(run.isRunning());
}

TEST_F(LogUploadRunTest, TwoFailedSendsEndTheUploadWithoutAThirdAndKeepTheFiles) {
    failingSends = 5;
    LogUploadRun run(steps(), clock);
    QCoro::Task<> upload = run.uploadLogs();
    clock.advance(30s);
    // The first advance releases the retry; the long second one would bring out a third attempt.
    clock.advance(10min);
    engine::testing::runTask(std::move(upload));
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(countOf(log.text(), "Upload attempt 1 failed: core not running"), 1);
    EXPECT_EQ(countOf(log.text(), "Upload attempt 2 failed: core not running"), 1);
}

TEST_F(LogUploadRunTest, NothingCollectedOrACollectionErrorSendsNothing) {
    record.reset();
    LogUploadRun run(steps(), clock);
    engine::testing::runTask(run.uploadLogs());
    EXPECT_TRUE(log.contains("No logs"));

    collectFailure = QStringLiteral("tunnel_logs unreadable");
    engine::testing::runTask(run.uploadLogs());
    EXPECT_TRUE(log.contains("Error collecting log data: tunnel_logs unreadable"));
    EXPECT_EQ(sends, 0);
    // The second collection also shows that the empty first upload did not leave the run marked as
    // busy.
    EXPECT_EQ(collections, 2);
}

TEST_F(LogUploadRunTest, AnUploadAskedForWhileOneRunsIsIgnored) {
    holdCollection = true;
    LogUploadRun run(steps(), clock);
    QCoro::Task<> first = run.uploadLogs();
    // The first upload is asleep in its collection, so this call has to finish without the clock
    // moving.
    engine::testing::runTask(run.uploadLogs());
    EXPECT_TRUE(run.isRunning());
    clock.advance(1s);
    engine::testing::runTask(std::move(first));
    EXPECT_EQ(collections, 1);
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(run.isRunning());
    // Once it is over, the next one runs.
    holdCollection = false;
    engine::testing::runTask(run.uploadLogs());
    EXPECT_EQ(collections, 2);
}

} // namespace
} // namespace logs
