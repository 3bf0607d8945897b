/*
 * Uploads the packed log folders once at start and then once per period, until the timer
 * generation changes. Each upload goes through uploadOnce, which checks the signing key and the
 * sender's flag, and then through LogUploadRun, which calls back into collect, the send and
 * removeSentFiles. They share one State, held by shared pointer, so a suspended coroutine keeps it
 * alive after the service is gone. collect records which files it packed, and removeSentFiles uses
 * up that record after a send that worked.
 */
#include "LogUploadService.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "Log.h"
#include "LogArchive.h"
#include "LogUploadRun.h"
#include "LogUploadSender.h"

#include <QFileInfo>

#include <chrono>

namespace logs {
namespace {
using namespace std::chrono_literals;
constexpr std::chrono::minutes kPeriod = 300min;

// Only the file name counts: a closed file inside a directory called "latest" is not taken for the
// open one.
bool isLatest(const QString& path) { return QFileInfo(path).fileName().contains(QLatin1String("latest")); }

// Our own file logger keeps "latest" open: it is emptied in place, the closed daily files go.
void removeAppLogFiles(const PackedFolder& folder) {
    PackedFolder open, closed;
    for (const QString& path : folder.files) (isLatest(path) ? open : closed).files.push_back(path);
    removePackedFiles(closed, true, PackedFileRemoval::Delete);
    removePackedFiles(open, true, PackedFileRemoval::Truncate);
}

// The running core writes into these files, so they are emptied, never unlinked.
void removeTunnelLogFiles(const PackedFolder& folder) {
    removePackedFiles(folder, false, PackedFileRemoval::Truncate);
}

} // namespace

struct LogUploadService::State {
    explicit State(Dependencies d) : deps(std::move(d)) {}

    QCoro::Task<std::optional<LogUploadPayload>> collect();
    void removeSentFiles();

    Dependencies deps;
    std::unique_ptr<LogUploadRun> run;
    // Raised by each start, each stop and the destructor; a tick loop ends when its own number no
    // longer matches. After start (1), stop (2) and start (3), the first loop wakes with 1, sees 3
    // and returns, so two loops never tick side by side.
    quint64 timerGeneration = 0;
    bool timerRunning = false;
    bool collecting = false;
    // What the latest collection packed. After a failed send the files stay on disk, and the next
    // collection packs the folders afresh.
    PackedFolder appPacked;
    PackedFolder tunnelPacked;
};

namespace {

QCoro::Task<> uploadOnce(std::shared_ptr<LogUploadService::State> state) {
    if (!state->deps.sender.hasSigningKey()) {
        engine::logError(missingSigningKeyText());
        co_return;
    }
    LogUploadSender& sender = state->deps.sender;
    // There is no suspension between this test and setting the flag, so another coroutine on the
    // same thread cannot slip in between.
    if (sender.isUploadRunning()) co_return;
    sender.setUploadRunning(true);
    struct Done {
        LogUploadSender& sender;
        ~Done() { sender.setUploadRunning(false); }
    } done{sender};
    co_await state->run->uploadLogs();
}

QCoro::Task<> periodicTicks(std::shared_ptr<LogUploadService::State> state, quint64 generation) {
    for (;;) {
        // The sleep comes first because startPeriodicUpload launches the first upload itself.
        co_await state->deps.clock.sleep(kPeriod);
        if (generation != state->timerGeneration) co_return;
        // Detached, so a slow upload with its retry does not delay the next tick.
        engine::detach(uploadOnce(state), QStringLiteral("uploadLogs"));
    }
}

} // namespace

LogUploadService::LogUploadService(Dependencies deps) : m_state(std::make_shared<State>(std::move(deps))) {
    // A raw pointer on purpose: a shared one captured by the steps would make State own itself
    // through run and never be freed. uploadOnce holds the shared pointer while the steps run.
    State* state = m_state.get();
    m_state->run = std::make_unique<LogUploadRun>(
        LogUploadRun::Steps{
            [state] { return state->collect(); },
            [state](LogUploadPayload record) { return state->deps.sender.sendLogUpload(std::move(record)); },
            [state] { state->removeSentFiles(); },
        },
        m_state->deps.clock);
}

LogUploadService::~LogUploadService() {
    // A tick still sleeping ends without uploading.
    ++m_state->timerGeneration;
}

void LogUploadService::startPeriodicUpload() {
    // This also ends the loop of an earlier start, so calling start twice leaves one loop.
    ++m_state->timerGeneration;
    m_state->timerRunning = false;
    if (!m_state->deps.sender.hasSigningKey()) {
        engine::logError(missingSigningKeyText());
        return;
    }
    m_state->timerRunning = true;
    engine::detach(uploadOnce(m_state), QStringLiteral("uploadLogs"));
    engine::detach(periodicTicks(m_state, m_state->timerGeneration), QStringLiteral("periodicLogUpload"));
    engine::logInfo(QStringLiteral("Periodic log upload started - interval: 300 minutes"));
}

void LogUploadService::stopPeriodicUpload() {
    ++m_state->timerGeneration;
    m_state->timerRunning = false;
    engine::logInfo(QStringLiteral("Periodic log upload stopped"));
}

bool LogUploadService::isPeriodicUploadRunning() const { return m_state->timerRunning; }

QCoro::Task<> LogUploadService::uploadLogs() { return uploadOnce(m_state); }

QCoro::Task<std::optional<LogUploadPayload>> LogUploadService::collectLogData() {
    // collect() is a member coroutine and holds only a plain this, so this copy keeps State alive
    // while it is suspended.
    std::shared_ptr<State> state = m_state;
    co_return co_await state->collect();
}

QCoro::Task<std::optional<LogUploadPayload>> LogUploadService::State::collect() {
    if (collecting) co_return std::nullopt;
    collecting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{collecting};
    appPacked = {};
    tunnelPacked = {};

    // The order matters: the file logger is flushed and closed before its files are packed, and a
    // new one is put in place afterwards.
    co_await deps.flushFileLogger();
    const qint64 now = deps.clock.now().toMSecsSinceEpoch();
    // The failure is kept as text because co_await is not allowed inside a catch block. The new
    // logger is thus created after a failed packing too, and the error line is written once it
    // exists.
    QString appFailure;
    try {
        appPacked = zipLogFiles(deps.appLogsDirectory, now);
    } catch (const engine::AppError& e) {
        appFailure = e.text();
    }
    co_await deps.createFileLogger();
    if (!appFailure.isEmpty()) engine::logError(QStringLiteral("Error packing the application log: ") + appFailure);

    // An AppError from here is not caught in collect; in an upload, LogUploadRun logs it and sends
    // nothing.
    tunnelPacked = zipLogFiles(deps.tunnelLogsDirectory, now);

    // An archive over the limit is never sent; dropping its files keeps the folder from growing.
    if (appPacked.tooLarge) {
        engine::logError(QStringLiteral("The application log is too large to upload; its files are dropped"));
        removeAppLogFiles(appPacked);
        // Forgotten once dropped, so removeSentFiles does not handle the same files again after
        // the other folder was sent.
        appPacked = {};
    }
    if (tunnelPacked.tooLarge) {
        engine::logError(QStringLiteral("The tunnel log is too large to upload; its files are dropped"));
        removeTunnelLogFiles(tunnelPacked);
        tunnelPacked = {};
    }
    // One packed folder is enough for a record; the other then goes as an empty text.
    const QString appLog = appPacked.packed.value_or(QString());
    const QString tunnelLog = tunnelPacked.packed.value_or(QString());
    if (appLog.isEmpty() && tunnelLog.isEmpty()) co_return std::nullopt;

    const LogUploadTarget& target = deps.sender.target();
    co_return LogUploadPayload{target.version, sanitizedPlatformName(), target.buildNumber, appLog, tunnelLog,
                               windowsDeviceInfoMap(deps.device), std::nullopt};
}

void LogUploadService::State::removeSentFiles() {
    // The members are emptied as they are handed over, so a second call finds no files to remove.
    removeAppLogFiles(std::exchange(appPacked, {}));
    removeTunnelLogFiles(std::exchange(tunnelPacked, {}));
}

} // namespace logs
