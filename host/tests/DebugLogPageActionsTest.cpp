/*
 * Drives one DebugLogPageActions object through two uploads, first with the reason prompt
 * dismissed and then with it confirmed. The service and sender are the production types, while the
 * upload API, clock, device information and downloads folder are test doubles. Results are read
 * from three records: the API's call count, the progress callback's values and the messages shown.
 */
#include "DebugLogPageActions.h"

#include "DebugLogService.h"
#include "FakeClock.h"
#include "LogFolders.h"
#include "LogUploadSender.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "fakes/FakeDeviceInformation.h"
#include "fakes/FakeDownloadsFolder.h"

#include "x/api/api.pb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

class CountingUploadApi final : public logs::LogUploadApi {
public:
    bool isReady() const override { return true; }
    QCoro::Task<> uploadLog(x::api::UploadLogRequest) override {
        // Counts calls that reach the API, so a request stopped earlier leaves this at zero.
        ++uploads;
        co_return;
    }
    int uploads = 0;
};

// The page's upload asks for the reason first; only a confirmed one sends and shows progress.
TEST(DebugLogPageActionsTest, CancelSendsNothingAndConfirmShowsTheUploadRunning) {
    QTemporaryDir root;
    engine::testing::FakeClock clock;
    logging::LogFolders folders(root.path());
    settings::SettingsStore settings(root.path());
    CountingUploadApi api;
    logs::LogUploadSender sender({QStringLiteral("https://logs.example.invalid/api/upload-logs"), "key-made-for-this-test",
                                  {}, QStringLiteral("1.2.3"), QStringLiteral("45")},
                                 api, clock);
    platform::fakes::FakeDeviceInformation device;
    platform::fakes::FakeDownloadsFolder downloads;
    std::vector<QString> shown;
    logs::DebugLogService service({folders, settings, []() -> QCoro::Task<> { co_return; }, sender, device, downloads,
                                   [&](const QString& text, std::chrono::milliseconds) { shown.push_back(text); }});
    QFile file(QDir(folders.debugLogsDirectory()).filePath(QStringLiteral("core.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("debug line\n");
    // Closing flushes QFile's buffer, so the line is on disk before any upload runs.
    file.close();

    std::optional<QString> answer;
    // Captures answer by reference, so reassigning it below changes what the next prompt returns.
    DebugLogPageActions actions(service, [&]() -> QCoro::Task<std::optional<QString>> { co_return answer; });
    std::vector<bool> uploading;
    const auto show = [&](bool on) { uploading.push_back(on); };

    // answer is still nullopt here, which stands for a cancelled prompt.
    engine::testing::runTask(actions.uploadDebugLogs(show));
    EXPECT_EQ(api.uploads, 0);
    EXPECT_TRUE(uploading.empty());
    EXPECT_TRUE(shown.empty());

    // An empty reason still confirms: the optional now holds a value, even though the string is
    // null.
    answer = QString();
    engine::testing::runTask(actions.uploadDebugLogs(show));
    EXPECT_EQ(api.uploads, 1);
    // The exact match also requires that show(false) is not called.
    EXPECT_EQ(uploading, std::vector<bool>{true});
    EXPECT_EQ(shown, std::vector<QString>{QString::fromUtf8("日志上传成功。谢谢您的反馈！")});
}

} // namespace
} // namespace host
