#pragma once

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace logging {
class LogFolders;
}
namespace platform {
class DeviceInformation;
class DownloadsFolder;
} // namespace platform
namespace settings {
class SettingsStore;
}

namespace logs {

class LogUploadSender;

// The core's debug logs: the switch, the upload with a reason and the copy to Downloads. Its
// messages are in the language the user reads.
class DebugLogService {
public:
    struct Dependencies {
        const logging::LogFolders& folders;
        settings::SettingsStore& settings;
        // Stops and starts a connected core, so its new logging takes effect.
        std::function<QCoro::Task<>()> restartCore;
        LogUploadSender& sender;
        const platform::DeviceInformation& device;
        const platform::DownloadsFolder& downloads;
        // Empty while no message can be shown.
        std::function<void(const QString& text, std::chrono::milliseconds shownFor)> showSnackBar;
        // The language of the messages; Chinese when empty.
        std::function<settings::Language()> language{};
    };

    explicit DebugLogService(Dependencies deps);

    QCoro::Task<> onDebugLogSwitch(bool on);
    // The reason the dialog gave; nothing when it was cancelled, and then nothing is sent.
    QCoro::Task<> uploadDebugLogs(std::optional<QString> reason);
    enum class Outcome { Sent, NothingToSend };
    // Packs the debug log folder and sends it once; the files go only after the send worked.
    // Throws AppError with the reason (an archive over the limit, no key, the RPC's error).
    QCoro::Task<Outcome> uploadDebugLogFolder(QString reason);
    // Copies the debug logs into "ombrix_debug_logs" of the Downloads folder; with no log to
    // copy it says so and makes no folder. Throws AppError when a copy fails.
    QCoro::Task<> exportDebugLogs();

    static constexpr const char* kExportFolder = "ombrix_debug_logs";
    static constexpr const char* kNoReason = "no reason provided";
    // The failure of an archive over the upload's limit.
    static constexpr const char* kTooLarge = "log archive too large";

private:
    void show(const QString& zh, const QString& en, std::chrono::milliseconds shownFor);
    settings::AppLocalizations texts() const;

    Dependencies m_deps;
};

} // namespace logs
