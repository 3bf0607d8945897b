#include "LoggingService.h"

#include "AppError.h"
#include "BoxedLogFormatter.h"
#include "Clock.h"
#include "FileLogOutput.h"
#include "FileLogTimers.h"
#include "Log.h"
#include "LogFileNames.h"
#include "LogRecord.h"

#include <QDir>
#include <QtGlobal>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <exception>

namespace logging {
namespace {

void replaceFileLogger(std::shared_ptr<spdlog::logger> logger) {
    spdlog::drop(engine::kFileLoggerName);
    spdlog::register_logger(std::move(logger));
}

std::shared_ptr<spdlog::logger> fileLogger() { return spdlog::get(engine::kFileLoggerName); }

// Qt keeps one handler per process; the one we replace still prints to the console.
QtMessageHandler previousQtHandler = nullptr;

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousQtHandler) previousQtHandler(type, context, message);
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    logToolkitError(QStringLiteral("QtMessage"), message,
                    context.file ? QString::fromUtf8(context.file) : QStringLiteral("Qt"),
                    type == QtFatalMsg ? QStringLiteral("fatal") : QStringLiteral("critical"));
}

[[noreturn]] void onTerminate() {
    QString text = QStringLiteral("terminate without an active exception");
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = engine::errorText(e);
        } catch (...) {
            text = QStringLiteral("unknown exception");
        }
    }
    logUncaughtError(text, {});
    if (auto file = fileLogger()) file->flush();
    std::abort();
}

} // namespace

LoggingService::LoggingService(Dependencies deps)
    : m_deps(std::move(deps)), m_folders(m_deps.supportDirectory) {
    if (!fileLogger()) installOffLogger();
}

LoggingService::~LoggingService() {
    if (m_upload) m_upload->stopPeriodicUpload();
    m_timers.reset();
    if (m_output) installOffLogger();
}

void LoggingService::installOffLogger() {
    auto off = std::make_shared<spdlog::logger>(engine::kFileLoggerName, std::make_shared<spdlog::sinks::null_sink_mt>());
    off->set_level(spdlog::level::off);
    replaceFileLogger(std::move(off));
    m_timers.reset();
    if (m_output) m_output->close();
    m_output.reset();
}

bool LoggingService::isFileLoggingOn() const { return m_output != nullptr; }

QCoro::Task<> LoggingService::configureLogging() {
    const std::optional<bool> share = m_deps.readBool(QStringLiteral("shareLog"));
    if (share.value_or(true))
        co_await initLogging();
    else
        co_await disableLogging();
}

QCoro::Task<> LoggingService::initLogging() {
    co_await createFileLogger();
    installUncaughtErrorListener();
    const QString appLogs = m_folders.appLogsDirectory();
    const QString tunnelLogs = m_folders.tunnelLogsDirectory();
    // One service at a time: a second start must not leave an older timer uploading.
    if (m_upload) {
        m_upload->stopPeriodicUpload();
        m_upload.reset();
    }
    if (m_deps.makeUpload) m_upload = m_deps.makeUpload(appLogs, tunnelLogs);
    if (m_upload) {
        engine::logDebug(QStringLiteral("LogUploadService starts"));
        m_upload->startPeriodicUpload();
    }
}

QCoro::Task<> LoggingService::disableLogging() {
    installOffLogger();
    if (m_upload) {
        m_upload->stopPeriodicUpload();
        m_upload.reset();
    }
    co_return;
}

QCoro::Task<> LoggingService::createFileLogger() {
    const QString folder = m_folders.appLogsDirectory();
    engine::Clock& clock = m_deps.clock;
    auto output = std::make_shared<FileLogOutput>(folder, [&clock] { return clock.now().date(); });
    output->set_formatter(std::make_unique<BoxedLogFormatter>(std::chrono::system_clock::now()));
    auto logger = std::make_shared<spdlog::logger>(engine::kFileLoggerName, output);
    logger->set_level(spdlog::level::err);
    m_timers.reset();
    if (m_output) m_output->close();
    m_output = output;
    replaceFileLogger(std::move(logger));
    m_timers = std::make_unique<FileLogTimers>(m_output);
    co_return;
}

QCoro::Task<> LoggingService::flushFileLogger() {
    m_timers.reset();
    if (m_output) m_output->close();
    co_return;
}

QCoro::Task<CoreLoggerSettings> LoggingService::buildCoreLoggerConfig() {
    CoreLoggerSettings config;
    const bool debug = m_deps.readBool(QStringLiteral("enableDebugLog")).value_or(false);
    if (debug) {
        config.logLevel = CoreLoggerSettings::Level::Debug;
        const QDateTime now = m_deps.clock.now();
        config.filePath = QDir(m_folders.debugLogsDirectory()).filePath(debugLogFileName(now));
    }
    config.userLog = m_deps.readBool(QStringLiteral("enableLog")).value_or(false);
    config.logAppId = m_deps.readBool(QStringLiteral("showApp")).value_or(false);
    if (m_deps.readBool(QStringLiteral("shareLog")).value_or(true))
        config.uploadLogFilePath = QDir(m_folders.tunnelLogsDirectory()).filePath(QStringLiteral("upload.txt"));
    co_return config;
}

void createAppLogger() {
    if (spdlog::get(engine::kAppLoggerName)) return;
    auto logger = std::make_shared<spdlog::logger>(engine::kAppLoggerName,
                                                   std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_level(spdlog::level::off);
    spdlog::register_logger(std::move(logger));
}

void logToolkitError(const QString& typeName, const QString& exception, const QString& library,
                     const QString& summary, const QString& stack) {
    const QString text = typeName + QStringLiteral(": ") + exception + QStringLiteral(". line: ") + library +
                         QStringLiteral(". summary: ") + summary + QStringLiteral(".");
    if (auto app = spdlog::get(engine::kAppLoggerName)) writeRecord(*app, spdlog::level::err, text, exception, stack);
    if (auto file = fileLogger()) writeRecord(*file, spdlog::level::err, text, exception, stack);
}

void logUncaughtError(const QString& error, const QString& stack) {
    if (auto file = fileLogger())
        writeRecord(*file, spdlog::level::err, QStringLiteral("Uncaught error listener: ") + error, error, stack);
}

void installUncaughtErrorListener() {
    const QtMessageHandler previous = qInstallMessageHandler(qtMessageHandler);
    if (previous != qtMessageHandler) previousQtHandler = previous;
    std::set_terminate(onTerminate);
}

} // namespace logging
