#pragma once

#include "CoreLoggerSettings.h"
#include "LogFolders.h"
#include "PeriodicLogUpload.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Clock;
}

namespace logging {

class FileLogOutput;
class FileLogTimers;

// Switches the application's file logging and the periodic log upload on and off with the
// log-sharing preference, and tells the core how to log.
class LoggingService {
public:
    struct Dependencies {
        QString supportDirectory;
        // A stored boolean preference, or nothing when unset.
        std::function<std::optional<bool>(const QString& key)> readBool;
        // Makes the upload service over the application and tunnel log folders; may be empty.
        std::function<std::unique_ptr<PeriodicLogUpload>(const QString&, const QString&)> makeUpload;
        engine::Clock& clock;
    };

    explicit LoggingService(Dependencies deps);
    ~LoggingService();
    LoggingService(const LoggingService&) = delete;
    LoggingService& operator=(const LoggingService&) = delete;

    QCoro::Task<> configureLogging();
    QCoro::Task<> initLogging();
    QCoro::Task<> disableLogging();
    QCoro::Task<> createFileLogger();
    // Writes out and closes the file logger so its folder can be packed.
    QCoro::Task<> flushFileLogger();
    QCoro::Task<CoreLoggerSettings> buildCoreLoggerConfig();

    const LogFolders& folders() const { return m_folders; }
    bool isFileLoggingOn() const;
    PeriodicLogUpload* uploadService() const { return m_upload.get(); }
    // The open file output, for the size check and flush that its timers drive.
    FileLogOutput* fileOutput() const { return m_output.get(); }

private:
    void installOffLogger();

    Dependencies m_deps;
    LogFolders m_folders;
    std::shared_ptr<FileLogOutput> m_output;
    std::unique_ptr<FileLogTimers> m_timers;
    std::unique_ptr<PeriodicLogUpload> m_upload;
};

// Creates the general logger "app": console output, level off, as the application keeps it.
void createAppLogger();

// The toolkit's error hook: "<type>: <exception>. line: <library>. summary: <summary>." to
// both loggers, with the details as error and stack.
void logToolkitError(const QString& typeName, const QString& exception, const QString& library,
                     const QString& summary, const QString& stack = {});

// Routes Qt's critical and fatal messages and uncaught exceptions to the file logger.
void installUncaughtErrorListener();
void logUncaughtError(const QString& error, const QString& stack);

} // namespace logging
