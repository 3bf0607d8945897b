#include "FakeClock.h"
#include "FileLogOutput.h"
#include "FileMode.h"
#include "Log.h"
#include "LogFileNames.h"
#include "LoggingService.h"
#include "RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <map>

using namespace logging;
using engine::testing::FakeClock;
using engine::testing::fileMode;
using engine::testing::setFileMode;

namespace {

struct CountingUpload final : PeriodicLogUpload {
    explicit CountingUpload(int& running) : running(running) {}
    ~CountingUpload() override = default;
    void startPeriodicUpload() override { ++running; started = true; }
    void stopPeriodicUpload() override { if (started) --running; started = false; }
    int& running;
    bool started = false;
};

class LoggingServiceTest : public ::testing::Test {
protected:
    LoggingService::Dependencies deps() {
        return {m_dir.path(),
                [this](const QString& key) -> std::optional<bool> {
                    auto it = m_prefs.find(key);
                    if (it == m_prefs.end()) return std::nullopt;
                    return it->second;
                },
                [this](const QString&, const QString&) -> std::unique_ptr<PeriodicLogUpload> {
                    ++m_made;
                    return std::make_unique<CountingUpload>(m_running);
                },
                m_clock};
    }
    QString appLogs() const { return QDir(m_dir.path()).filePath(LogFolders::kAppLogs); }
    QByteArray latest() const {
        QFile f(QDir(appLogs()).filePath("latest.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::map<QString, bool> m_prefs;
    FakeClock m_clock;
    int m_made = 0;
    int m_running = 0;
};

} // namespace

TEST(LogFileNames, FollowTheirFormats) {
    EXPECT_EQ(dailyLogFileName(QDate(2025, 3, 4)), "2025-3-4.txt");
    EXPECT_EQ(dailyLogFileName(QDate(2025, 12, 31)), "2025-12-31.txt");
    const QDateTime t(QDate(2025, 3, 4), QTime(5, 6, 7, 89));
    EXPECT_EQ(debugLogFileName(t), "2025-03-04 05_06_07.089.txt");
    EXPECT_EQ(debugLogFileName(t, 5), "2025-03-04 05_06_07.089005.txt");
}

TEST_F(LoggingServiceTest, FirstStartWithNoPreferencesLogsToFileAndUploadsOnce) {
    LoggingService service(deps());
    engine::testing::runTask(service.configureLogging());
    EXPECT_TRUE(service.isFileLoggingOn());
    EXPECT_TRUE(QDir(appLogs()).exists());
    EXPECT_TRUE(QDir(QDir(m_dir.path()).filePath("tunnel_logs")).exists());
    EXPECT_EQ(m_running, 1);

    engine::reportError("start error", "Yx is not stopped");
    const QByteArray text = latest();
    EXPECT_TRUE(text.contains("start error: Yx is not stopped")) << text.toStdString();
}

TEST_F(LoggingServiceTest, SharingOffCreatesNoFolderWritesNothingAndUploadsNothing) {
    m_prefs["shareLog"] = false;
    LoggingService service(deps());
    engine::testing::runTask(service.configureLogging());
    engine::reportError("start error", "boom");
    EXPECT_FALSE(QDir(appLogs()).exists());
    EXPECT_EQ(m_made, 0);
    EXPECT_FALSE(service.isFileLoggingOn());
}

TEST_F(LoggingServiceTest, OffAndOnAgainLeavesExactlyOneRunningUpload) {
    LoggingService service(deps());
    engine::testing::runTask(service.initLogging());
    engine::testing::runTask(service.initLogging());  // a repeated start replaces, never adds
    EXPECT_EQ(m_running, 1);
    engine::testing::runTask(service.disableLogging());
    EXPECT_EQ(m_running, 0);
    engine::reportError("after off", "x");
    EXPECT_FALSE(latest().contains("after off"));
    engine::testing::runTask(service.initLogging());
    EXPECT_EQ(m_running, 1);
}

TEST_F(LoggingServiceTest, OnlyErrorsReachTheFileInTheBoxedLayout) {
    LoggingService service(deps());
    engine::testing::runTask(service.initLogging());
    auto file = spdlog::get(engine::kFileLoggerName);
    ASSERT_TRUE(file);
    file->warn("a warning");
    file->info("some info");
    file->error("an error");
    engine::testing::runTask(service.flushFileLogger());
    const QByteArray text = latest();
    EXPECT_FALSE(text.contains("a warning"));
    EXPECT_FALSE(text.contains("some info"));
    ASSERT_TRUE(text.contains("an error"));
    EXPECT_TRUE(text.endsWith("\n"));
    EXPECT_FALSE(text.endsWith("\r\n")) << "a record ends with LF alone";
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    ASSERT_GT(lines.size(), 3);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(QString::fromUtf8(lines.front()).chopped(1).size(), 120) << "rules are 120 wide";
}

// An earlier version left its log folder open to others; the logs show what was connected where.
TEST_F(LoggingServiceTest, LogFoldersAndTheLogFileAreTheUsersAlone) {
    ASSERT_TRUE(QDir().mkpath(appLogs()));
    ASSERT_TRUE(setFileMode(appLogs(), 0755));
    m_prefs = {{"enableDebugLog", true}};
    LoggingService service(deps());
    engine::testing::runTask(service.configureLogging());
    engine::testing::runTask(service.buildCoreLoggerConfig());
    for (const char* folder : {LogFolders::kAppLogs, LogFolders::kTunnelLogs, LogFolders::kDebugLogs}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(fileMode(QDir(m_dir.path()).filePath(folder)), 0700);
    }
    EXPECT_EQ(fileMode(QDir(appLogs()).filePath("latest.txt")), 0600);
}

TEST_F(LoggingServiceTest, CoreLoggerConfigDefaultsAndDebugFile) {
    LoggingService service(deps());
    CoreLoggerSettings config = engine::testing::runTask(service.buildCoreLoggerConfig());
    EXPECT_EQ(config.logLevel, CoreLoggerSettings::Level::Disabled);
    EXPECT_FALSE(config.filePath);
    EXPECT_FALSE(config.userLog);
    EXPECT_FALSE(config.logAppId);
    EXPECT_TRUE(config.consoleWriter);
    EXPECT_TRUE(config.showCaller);
    ASSERT_TRUE(config.uploadLogFilePath);
    EXPECT_EQ(*config.uploadLogFilePath, QDir(m_dir.path()).filePath("tunnel_logs/upload.txt"));

    m_prefs = {{"enableDebugLog", true}, {"enableLog", true}, {"showApp", true}, {"shareLog", false}};
    m_clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89)));
    config = engine::testing::runTask(service.buildCoreLoggerConfig());
    EXPECT_EQ(config.logLevel, CoreLoggerSettings::Level::Debug);
    EXPECT_EQ(config.filePath, QDir(m_dir.path()).filePath("debug_logs/2025-03-04 05_06_07.089.txt"));
    EXPECT_TRUE(config.userLog);
    EXPECT_TRUE(config.logAppId);
    EXPECT_FALSE(config.uploadLogFilePath);
}

class FileRotationTest : public ::testing::Test {
protected:
    void fill(qint64 bytes) {
        QFile f(QDir(m_dir.path()).filePath("latest.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(QByteArray(bytes - f.size(), 'x'));
    }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir m_dir;
    QDate m_today{2025, 3, 4};
};

TEST_F(FileRotationTest, RotatesOnlyAboveOneMebibyte) {
    FileLogOutput output(m_dir.path(), [this] { return m_today; });
    fill(FileLogOutput::kRotateAboveBytes);
    output.rotateIfNeeded();
    EXPECT_EQ(files(), QStringList{"latest.txt"});
    fill(FileLogOutput::kRotateAboveBytes + 1);
    output.rotateIfNeeded();
    EXPECT_EQ(files(), (QStringList{"2025-3-4.txt", "latest.txt"}));
    EXPECT_EQ(QFileInfo(QDir(m_dir.path()).filePath("latest.txt")).size(), 0);
    for (const QString& file : files())
        EXPECT_EQ(fileMode(QDir(m_dir.path()).filePath(file)), 0600) << file.toStdString();
}

TEST_F(FileRotationTest, SecondRotationOnTheSameDayKeepsTheFirstFile) {
    FileLogOutput output(m_dir.path(), [this] { return m_today; });
    fill(FileLogOutput::kRotateAboveBytes + 1);
    output.rotateIfNeeded();
    fill(FileLogOutput::kRotateAboveBytes + 10);
    output.rotateIfNeeded();
    EXPECT_EQ(files(), (QStringList{"2025-3-4-1.txt", "2025-3-4.txt", "latest.txt"}));
    EXPECT_EQ(QFileInfo(QDir(m_dir.path()).filePath("2025-3-4.txt")).size(), FileLogOutput::kRotateAboveBytes + 1);
}

// Thousands of errors between two size checks (a flood at quit): the file still stays near its
// limit, the rest goes to the day's files.
TEST_F(FileRotationTest, AFloodBetweenSizeChecksRotatesAsItWrites) {
    auto output = std::make_shared<FileLogOutput>(m_dir.path(), [this] { return m_today; });
    spdlog::logger logger("flood", output);
    const std::string line(1000, 'e');
    for (int i = 0; i < 2500; ++i) logger.error(line);
    output->close();
    const QStringList written = files();
    EXPECT_GE(written.size(), 3) << written.join(' ').toStdString();
    EXPECT_TRUE(written.contains("latest.txt"));
    for (const QString& file : written)
        EXPECT_LE(QFileInfo(QDir(m_dir.path()).filePath(file)).size(), FileLogOutput::kRotateAboveBytes + 2000)
            << file.toStdString();
}
