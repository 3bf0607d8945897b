/*
 * Runs the debug-log switch, export and upload through a DebugLogService and checks the files left
 * on disk, the messages shown and the requests sent. The fixture passes callbacks that count
 * restarts and record messages, so a test reads the outcome from its own members. A typical test
 * writes files into the debug folder, drives one action with runTask and checks the results right
 * after. Tests can change the language, the Downloads folder or the number of failing requests
 * between actions.
 */
#include "DebugLogService.h"

#include "AppError.h"
#include "CapturedLog.h"
#include "FakeClock.h"
#include "LogFolders.h"
#include "LogUploadSender.h"
#include "OutsideFolder.h"
#include "PackedLogs.h"
#include "RecordingLogUploadApi.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "fakes/FakeDeviceInformation.h"
#include "fakes/FakeDownloadsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace logs {
namespace {

using namespace std::chrono_literals;
using logs::testing::readFile;
using logs::testing::writeFile;

// The debug-log actions over real folders, a real settings file, a recording API and a
// Downloads folder of the test's own.
class DebugLogServiceTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // temporary folders.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(downloadsRoot));
        downloads.folder = downloadsRoot;
        debugLogs = folders.debugLogsDirectory();
    }

    // Built on first use and then kept, so a test can prepare files and fakes first, and repeated
    // actions within a test reach the same service.
    DebugLogService& service() {
        if (!m_service)
            m_service = std::make_unique<DebugLogService>(DebugLogService::Dependencies{
                folders, settings,
                [this]() -> QCoro::Task<> {
                    // The co_return below is what makes this lambda a coroutine; it awaits
                    // nothing, so a restart is just counted.
                    ++restarts;
                    co_return;
                },
                sender, device, downloads,
                [this](const QString& text, std::chrono::milliseconds shownFor) {
                    // The display time is kept with the text because the export test checks both.
                    shown.emplace_back(text, shownFor);
                },
                [this] { return language; }});
        return *m_service;
    }
    QString debug(const QString& name) const { return QDir(debugLogs).filePath(name); }
    // With an empty name the result ends in a slash, and QFileInfo::path() then gives the export
    // folder itself; several tests use exported({}) that way.
    QString exported(const QString& name) const {
        return QDir(downloadsRoot).filePath(QStringLiteral("ombrix_debug_logs/") + name);
    }
    // Gives a null string when nothing was shown, which is how the cancelled upload is recognised
    // as silent.
    QString lastShown() const { return shown.empty() ? QString() : shown.back().first; }

    engine::testing::CapturedLog log;
    engine::testing::FakeClock clock;
    // Members are initialised in declaration order: root must come before the paths, folders and
    // settings made from it, and api and clock before the sender that takes them.
    QTemporaryDir root;
    logging::LogFolders folders{root.filePath(QStringLiteral("support"))};
    settings::SettingsStore settings{root.filePath(QStringLiteral("support"))};
    // Only a path at this point; SetUp creates the directory.
    QString downloadsRoot = root.filePath(QStringLiteral("home/Downloads"));
    QString debugLogs;
    platform::fakes::FakeDeviceInformation device;
    platform::fakes::FakeDownloadsFolder downloads;
    testing::RecordingLogUploadApi api;
    // The .invalid domain is reserved and never resolves, and requests end up in the recording
    // API, where tests can read them.
    LogUploadSender sender{LogUploadTarget{QStringLiteral("https://logs.example.invalid/api/upload-logs"),
                                           QByteArray("a-key-made-for-this-test-0123456789"), QByteArray(),
                                           QStringLiteral("1.2.3"), QStringLiteral("45")},
                           api, clock};
    int restarts = 0;
    // The service asks for this through a callback, so a test may change it after the service has
    // been built.
    settings::Language language = settings::Language::zh;
    std::vector<std::pair<QString, std::chrono::milliseconds>> shown;

private:
    // Declared last so that it is destroyed first, while the folders, settings, sender and fakes
    // handed to it still exist.
    std::unique_ptr<DebugLogService> m_service;
};

// Both directions restart once, so the count goes from 1 to 2.
TEST_F(DebugLogServiceTest, SwitchingStoresAndRestartsAndSwitchingOffDeletesTheFolder) {
    writeFile(debug(QStringLiteral("2025-03-04 05_06_07.000.txt")), "debug line\n");
    engine::testing::runTask(service().onDebugLogSwitch(true));
    EXPECT_TRUE(settings.enableDebugLog());
    EXPECT_EQ(restarts, 1);
    // Switching on must leave earlier logs in place; only switching off deletes them.
    EXPECT_TRUE(QFile::exists(debug(QStringLiteral("2025-03-04 05_06_07.000.txt"))));

    engine::testing::runTask(service().onDebugLogSwitch(false));
    EXPECT_FALSE(settings.enableDebugLog());
    EXPECT_EQ(restarts, 2);
    EXPECT_FALSE(QFileInfo::exists(debugLogs));
}

TEST_F(DebugLogServiceTest, ExportCopiesIntoTheDownloadsFolderAndReplacesSameNames) {
    writeFile(debug(QStringLiteral("a.txt")), "new lines\n");
    // Names that begin with a dot are left out of the export.
    writeFile(debug(QStringLiteral(".hidden")), "not exported\n");
    // An older copy is put in place first because QFile::copy refuses to overwrite an existing
    // file, so replacing one needs care of its own.
    ASSERT_TRUE(QDir().mkpath(QDir(downloadsRoot).filePath(QStringLiteral("ombrix_debug_logs"))));
    writeFile(exported(QStringLiteral("a.txt")), "old export\n");

    engine::testing::runTask(service().exportDebugLogs());
    EXPECT_EQ(readFile(exported(QStringLiteral("a.txt"))), "new lines\n");
    EXPECT_FALSE(QFile::exists(exported(QStringLiteral(".hidden"))));
    ASSERT_EQ(shown.size(), 1u);
    // The message names the folder, without a trailing slash, and not the single files.
    EXPECT_EQ(shown[0].first, QString::fromUtf8("开发者日志已保存至: ") + QFileInfo(exported({})).path());
    EXPECT_EQ(shown[0].second, 10s);
    // The copied file is emptied, not unlinked: the core may still write into it.
    EXPECT_TRUE(QFile::exists(debug(QStringLiteral("a.txt"))));
    EXPECT_EQ(QFileInfo(debug(QStringLiteral("a.txt"))).size(), 0);

    // An emptied file does not overwrite the earlier copy.
    engine::testing::runTask(service().exportDebugLogs());
    EXPECT_EQ(readFile(exported(QStringLiteral("a.txt"))), "new lines\n");
}

// A file may be emptied only once its copy exists. Here no copy can be made, so the bytes must
// still be there afterwards.
TEST_F(DebugLogServiceTest, ExportWithoutADownloadsFolderSaysSoAndKeepsTheFiles) {
    downloads.folder.reset();
    writeFile(debug(QStringLiteral("a.txt")), "kept\n");
    engine::testing::runTask(service().exportDebugLogs());
    EXPECT_EQ(lastShown(), QString::fromUtf8("找不到下载文件夹"));
    EXPECT_EQ(readFile(debug(QStringLiteral("a.txt"))), "kept\n");
}

// Nothing to copy: no folder appears in Downloads and nothing claims it was saved.
TEST_F(DebugLogServiceTest, ExportWithNothingToExportSaysSoInTheLanguageAndMakesNoFolder) {
    // A file of zero bytes counts as nothing to export; this is also the state an earlier export
    // leaves behind.
    writeFile(debug(QStringLiteral("emptied.txt")), QByteArray());
    for (const auto& [lang, text] : {std::pair{settings::Language::zh, QString::fromUtf8("没有可导出的开发者日志")},
                                     std::pair{settings::Language::en, QStringLiteral("There are no debug logs to export")}}) {
        // The second pass uses the service built in the first, so the text must be chosen when the
        // message is made, not at construction.
        language = lang;
        engine::testing::runTask(service().exportDebugLogs());
        EXPECT_EQ(lastShown(), text);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(exported({})).path()));
    }
}

// The messages read wholly in the language shown; an outside reason stays as it came, below them.
TEST_F(DebugLogServiceTest, UploadMessagesReadInEnglish) {
    language = settings::Language::en;
    writeFile(debug(QStringLiteral("core.txt")), "lines\n");
    // This is a count that a failed request uses up: the first upload below fails and the second
    // succeeds without a reset. The second also relies on the failed one having kept core.txt.
    api.failing = 1;
    engine::testing::runTask(service().uploadDebugLogs(QStringLiteral("slow")));
    EXPECT_EQ(lastShown(), QStringLiteral("Cannot upload the logs: The core is not running yet or has closed. Try again in "
                                          "a moment; if it keeps failing, restart Ombrix.\nDetails: core not running"));
    engine::testing::runTask(service().uploadDebugLogs(QStringLiteral("slow")));
    EXPECT_EQ(lastShown(), QStringLiteral("The logs were uploaded. Thank you for your feedback!"));

    LogUploadSender keyless{LogUploadTarget{QStringLiteral("https://logs.example.invalid/api/upload-logs"), QByteArray(),
                                            QByteArray(), QStringLiteral("1.2.3"), QStringLiteral("45")},
                            api, clock};
    // Differs from the fixture's service in its sender and in a restart that counts nothing. Its
    // messages go to the same shown list, so lastShown() works for it too. The sender is declared
    // first and so outlives it.
    DebugLogService withoutKey(DebugLogService::Dependencies{
        folders, settings, []() -> QCoro::Task<> { co_return; }, keyless, device, downloads,
        [this](const QString& text, std::chrono::milliseconds shownFor) { shown.emplace_back(text, shownFor); },
        [this] { return language; }});
    // Written again because a successful upload does not keep the file's content, and this run
    // needs something to send.
    writeFile(debug(QStringLiteral("core.txt")), "lines\n");
    engine::testing::runTask(withoutKey.uploadDebugLogs(QStringLiteral("slow")));
    EXPECT_EQ(lastShown(), QStringLiteral("Cannot upload the logs: This build has no log collection service, so logs "
                                          "cannot be uploaded. Save the logs and send them another way."));
}

// What the user sees and what stays, for each way an upload can go.
TEST_F(DebugLogServiceTest, UploadOutcomes) {
    // A request count of 0 means the upload stopped before sending. In the failing case it is 1,
    // which also shows that a failed request is recorded and not repeated.
    struct Case {
        const char* name;
        std::optional<QString> reason;  // none: the dialog was cancelled
        QByteArray content;             // of the one debug file; empty: no file
        int failing = 0;
        std::size_t requests;
        QString message;
        bool filesKept;
    };
    // Random bytes hardly compress, so the log stays too large however it is packed, which a run
    // of zeros might not. The fixed seed gives the same data on each run, and 10,000,000 divides
    // evenly by 4, so 2,500,000 words fill the whole buffer.
    QByteArray noise(10'000'000, '\0');
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const Case cases[] = {
        {"cancelled", std::nullopt, "lines\n", 0, 0, QString(), true},
        {"empty_folder", QStringLiteral("slow"), QByteArray(), 0, 0, QString::fromUtf8("没有需要上传的日志"), true},
        {"too_large", QStringLiteral("slow"), noise, 0, 0, QString::fromUtf8("无法上传日志：文件过大，无法上传。请关闭开发者日志并清除旧日志后重试。"), true},
        {"send_fails", QStringLiteral("slow"), "lines\n", 1, 1, QString::fromUtf8("无法上传日志：核心尚未启动或已经关闭。请稍候重试；如果仍然失败，请重新启动 Ombrix。\n"
                           "详情：core not running"), true},
        {"sent", QStringLiteral("slow"), "lines\n", 0, 1, QString::fromUtf8("日志上传成功。谢谢您的反馈！"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one service and API, so files, requests and messages are reset; otherwise
        // the result of one case could pass for that of the next.
        QDir(debugLogs).removeRecursively();
        debugLogs = folders.debugLogsDirectory();
        api.requests.clear();
        api.failing = c.failing;
        shown.clear();
        if (!c.content.isEmpty()) writeFile(debug(QStringLiteral("core.txt")), c.content);

        engine::testing::runTask(service().uploadDebugLogs(c.reason));
        EXPECT_EQ(api.requests.size(), c.requests);
        EXPECT_EQ(lastShown(), c.message);
        if (!c.content.isEmpty()) {
            // QFileInfo::size() is 0 for a missing file, so after a sent upload this accepts both
            // an emptied and a deleted file. The kept cases need the full size, such as 6 bytes
            // for "lines\n".
            EXPECT_EQ(QFileInfo(debug(QStringLiteral("core.txt"))).size() == c.content.size(), c.filesKept);
        }
    }
}

// A link in the debug-log folder, in place of it, or in place of the export folder: the actions
// never copy, send, empty or remove what it points at, and a refused folder is said in the language.
TEST_F(DebugLogServiceTest, ActionsLeaveWhatALinkPointsAtAlone) {
    const engine::testing::OutsideFolder outside;
    const QString exportFolder = QFileInfo(exported({})).path();
    struct Case {
        const char* name;
        // An ASSERT_TRUE inside a lambda leaves only that lambda, so the test is marked failed but
        // the rest of the case still runs.
        std::function<void()> place;
        std::function<void()> act;
        QString failure;  // part of the message the export shows; empty: no failure
    };
    const auto exportLogs = [this] { engine::testing::runTask(service().exportDebugLogs()); };
    // A link among the files is passed over without an error, while a folder that is itself a link
    // makes the action fail.
    const Case cases[] = {
        {"export, link inside", [&] { ASSERT_TRUE(outside.linkFileFrom(debug("linked.txt"))); }, exportLogs, {}},
        {"export, export folder a link", [&] { ASSERT_TRUE(outside.linkFrom(exportFolder)); }, exportLogs,
         "symbolic link"},
        {"export, debug folder a link", [&] { ASSERT_TRUE(outside.linkFrom(debugLogs)); }, exportLogs, "symbolic link"},
        {"upload, link inside", [&] { ASSERT_TRUE(outside.linkFileFrom(debug("linked.txt"))); },
         [this] { engine::testing::runTask(service().uploadDebugLogs(QStringLiteral("slow"))); }, {}},
        {"switch off, debug folder a link", [&] { ASSERT_TRUE(outside.linkFrom(debugLogs)); },
         [this] { engine::testing::runTask(service().onDebugLogSwitch(false)); }, "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The link must go before the recursive removal: QDir::removeRecursively() on a link to a
        // folder would delete the entries of the folder behind it, and the cleanup itself would
        // change the outside files. On a real directory QFile::remove() just fails, and the next
        // line does the work.
        QFile::remove(debugLogs);
        QDir(debugLogs).removeRecursively();
        QFile::remove(exportFolder);
        QDir(exportFolder).removeRecursively();
        debugLogs = folders.debugLogsDirectory();
        // An ordinary file next to the link gives export and upload something real to work on.
        writeFile(debug(QStringLiteral("own.txt")), "own lines\n");
        c.place();
        QString failure;
        try {
            c.act();
        } catch (const engine::AppError& e) {
            // Only AppError is caught, so an exception of another type ends the test as a failure.
            failure = e.text();
        }
        // The empty case is tested separately because contains() with an empty string is true for
        // every text and would accept an unexpected failure.
        EXPECT_TRUE(c.failure.isEmpty() ? failure.isEmpty() : failure.contains(c.failure)) << failure.toStdString();
        // Joined into one string so that a failure prints the changes found.
        EXPECT_EQ(outside.changes().join('\n').toStdString(), "");
        EXPECT_FALSE(QFileInfo::exists(exported(QStringLiteral("linked.txt"))));
        // Requests are not cleared between cases, so the one sent by the upload case is checked
        // again after the switch-off case.
        for (const auto& request : api.requests) {
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body())).object();
            EXPECT_EQ(testing::decodePacked(body[QStringLiteral("tunnelLog")].toString()).count(QStringLiteral("linked.txt")), 0u);
        }
    }
}

// An empty string is a confirmed dialog with no text and must still send, unlike std::nullopt,
// which means cancelled.
TEST_F(DebugLogServiceTest, ConfirmWithAnEmptyFieldSendsNoReasonProvided) {
    writeFile(debug(QStringLiteral("core.txt")), "lines\n");
    engine::testing::runTask(service().uploadDebugLogs(QString()));
    ASSERT_EQ(api.requests.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(api.requests[0].body())).object();
    // The text sent is English although the fixture's language is zh.
    EXPECT_EQ(body[QStringLiteral("reason")].toString(), QStringLiteral("no reason provided"));
    // toString() on a missing member gives a null string, which equals an empty one, so this holds
    // whether the member is absent or empty.
    EXPECT_EQ(body[QLatin1String(kAppLogMember)].toString(), QString());
    EXPECT_FALSE(body[QStringLiteral("tunnelLog")].toString().isEmpty());
}

} // namespace
} // namespace logs
