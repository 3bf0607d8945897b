/*
 * Forwards both logging switches to the logging service and returns its tasks.
 */
#include "LogSharing.h"

#include "LoggingService.h"

namespace shell {

QCoro::Task<> ServiceLogSharing::initLogging() { return m_logging.initLogging(); }

QCoro::Task<> ServiceLogSharing::disableLogging() { return m_logging.disableLogging(); }

} // namespace shell
