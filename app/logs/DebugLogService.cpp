/*
 * Switches the core's debug log on and off, uploads the debug folder and exports it to the
 * downloads folder. Upload and export share one pattern: gather the files, hand over their
 * content, and empty the originals only once that has succeeded, because the core may still be
 * writing there. Results are shown as a short message in the app's language. An upload's AppError
 * is caught, logged and explained to the user.
 */
#include "DebugLogService.h"

#include "AppError.h"
#include "DownloadsFolder.h"
#include "FailureText.h"
#include "Log.h"
#include "LogArchive.h"
#include "LogFolders.h"
#include "LogUploadRecord.h"
#include "LogUploadSender.h"
#include "PrivateFiles.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace logs {
namespace {
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kShortMessage = 4s;
constexpr std::chrono::milliseconds kExportMessage = 10s;

// An AppError is logged and goes no further, so a folder that cannot be deleted does not make the
// switch itself fail.
void removeFolder(const QString& path) {
    try {
        engine::removeOwnFolder(path);
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("Cannot delete the debug log folder: ") + e.text());
    }
}

} // namespace

DebugLogService::DebugLogService(Dependencies deps) : m_deps(std::move(deps)) {}

settings::AppLocalizations DebugLogService::texts() const {
    // Chinese is the fallback when no language source was given.
    return settings::AppLocalizations(m_deps.language ? m_deps.language() : settings::Language::zh);
}

void DebugLogService::show(const QString& zh, const QString& en, std::chrono::milliseconds shownFor) {
    // Both wordings are passed in finished and one is picked here; without a callback the message
    // is dropped.
    if (m_deps.showSnackBar) m_deps.showSnackBar(texts().text(zh, en), shownFor);
}

QCoro::Task<> DebugLogService::onDebugLogSwitch(bool on) {
    // Stored before the restart, so that the core comes back under the new setting. If the restart
    // throws, the folder is left as it is.
    m_deps.settings.setEnableDebugLog(on);
    co_await m_deps.restartCore();
    // The core runs without a debug file now, so nothing writes into the folder any more.
    if (!on) removeFolder(m_deps.folders.debugLogsDirectory());
}

QCoro::Task<> DebugLogService::uploadDebugLogs(std::optional<QString> reason) {
    // No value means there is nothing to do, while a blank text still uploads with the standard
    // reason. Other text is sent as given, surrounding spaces included: trimming serves only the
    // blank test.
    if (!reason) co_return;
    const QString given = reason->trimmed().isEmpty() ? QString::fromLatin1(kNoReason) : *reason;
    QString failure;
    try {
        const Outcome outcome = co_await uploadDebugLogFolder(given);
        if (outcome == Outcome::Sent)
            show(QString::fromUtf8("日志上传成功。谢谢您的反馈！"),
                 QStringLiteral("The logs were uploaded. Thank you for your feedback!"), kShortMessage);
        else show(QString::fromUtf8("没有需要上传的日志"), QStringLiteral("There are no logs to upload"), kShortMessage);
        co_return;
    } catch (const engine::AppError& e) {
        failure = e.text();
    }
    engine::logError(QStringLiteral("Debug log upload failed: ") + failure);
    // Our own reasons need no detail line; the service's and the core's keep theirs.
    const bool ownReason = !m_deps.sender.hasSigningKey() || failure == QLatin1String(kTooLarge);
    // Without a signing key a fixed cause goes to the explanation in place of the caught text,
    // which is already in the log.
    const QString cause = !m_deps.sender.hasSigningKey() ? QStringLiteral("no log collection service") : failure;
    // Built once per language, because show() chooses between two complete texts.
    const auto message = [&](settings::Language language, const QString& lead) {
        const settings::AppLocalizations texts(language);
        settings::FailureText explained = settings::explainFailure(texts, cause);
        if (ownReason) explained.detail.clear();
        return settings::failureMessage(texts, lead, explained);
    };
    show(message(settings::Language::zh, QString::fromUtf8("无法上传日志")),
         message(settings::Language::en, QStringLiteral("Cannot upload the logs")), kShortMessage);
}

QCoro::Task<DebugLogService::Outcome> DebugLogService::uploadDebugLogFolder(QString reason) {
    // Checked before the folder is packed, so no archive is made that could not be sent.
    if (!m_deps.sender.hasSigningKey()) throw engine::AppError(missingSigningKeyText());
    const QString folder = m_deps.folders.debugLogsDirectory();
    const PackedFolder packed = zipLogFiles(folder, QDateTime::currentMSecsSinceEpoch());
    // Tested before the missing archive, so that a folder over the limit is reported as too large
    // and not as nothing to send.
    if (packed.tooLarge) throw engine::AppError(QString::fromLatin1(kTooLarge));
    if (!packed.packed) co_return Outcome::NothingToSend;
    const LogUploadTarget& target = m_deps.sender.target();
    LogUploadPayload record{target.version,    sanitizedPlatformName(),           target.buildNumber, QString(),
                            *packed.packed,    windowsDeviceInfoMap(m_deps.device), reason};
    // An exception here skips the emptying below, so the logs are still there for another try.
    co_await m_deps.sender.sendLogUpload(std::move(record));
    // The running core may write into the newest file: emptied in place, not unlinked.
    removePackedFiles(packed, true, PackedFileRemoval::Truncate);
    co_return Outcome::Sent;
}

// Copies the non-empty debug files under their own names into the export folder, then empties the
// originals. The list is fixed before the copying starts, so a file the core creates meanwhile is
// neither copied nor emptied.
QCoro::Task<> DebugLogService::exportDebugLogs() {
    const std::optional<QString> downloads = m_deps.downloads.downloadsDirectory();
    if (!downloads) {
        show(QString::fromUtf8("找不到下载文件夹"), QStringLiteral("Cannot find the Downloads folder"), kShortMessage);
        co_return;
    }
    const QString source = m_deps.folders.debugLogsDirectory();
    QList<QFileInfo> files;
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // An emptied file has nothing to keep and must not replace an earlier copy. A link is no
        // log of ours: copying and then emptying it would empty whatever it points at.
        if (!entry.fileName().startsWith(QLatin1Char('.')) && entry.size() > 0 &&
            engine::isRegularFile(entry.absoluteFilePath()))
            files << entry;
    }
    // Returns before the export folder is made, so an export with nothing in it leaves no empty
    // folder behind.
    if (files.isEmpty()) {
        show(QString::fromUtf8("没有可导出的开发者日志"), QStringLiteral("There are no debug logs to export"),
             kShortMessage);
        co_return;
    }
    const QString target = QDir(*downloads).filePath(QString::fromLatin1(kExportFolder));
    // A link in place of the export folder would put the logs wherever it points.
    engine::makeOwnFolder(target);
    QStringList copied;
    // All files are copied before the first is emptied. If the second of three cannot be written,
    // the exception leaves all three originals whole, though one copy already exists.
    for (const QFileInfo& entry : files) {
        engine::writeNewFile(QDir(target).filePath(entry.fileName()), engine::readRegularFile(entry.absoluteFilePath()));
        copied.push_back(entry.absoluteFilePath());
    }
    show(QString::fromUtf8("开发者日志已保存至: ") + target, QStringLiteral("Debug logs saved to: ") + target,
         kExportMessage);
    // Carries just the list of files, so that export can use the same emptying step as upload; no
    // archive is involved.
    PackedFolder exported;
    exported.files = copied;
    removePackedFiles(exported, true, PackedFileRemoval::Truncate);
}

} // namespace logs
