#pragma once

#include <QCoroTask>

namespace logging {
class LoggingService;
}

namespace shell {

// The application's file logging and periodic log upload, as the privacy page switches them.
class LogSharing {
public:
    virtual ~LogSharing() = default;
    virtual QCoro::Task<> initLogging() = 0;
    virtual QCoro::Task<> disableLogging() = 0;
};

// Log sharing through the program's logging service.
class ServiceLogSharing final : public LogSharing {
public:
    explicit ServiceLogSharing(logging::LoggingService& logging) : m_logging(logging) {}
    QCoro::Task<> initLogging() override;
    QCoro::Task<> disableLogging() override;

private:
    logging::LoggingService& m_logging;
};

} // namespace shell
