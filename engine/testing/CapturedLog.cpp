#include "CapturedLog.h"

#include "Log.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace engine::testing {

CapturedLog::CapturedLog() : m_previous(spdlog::get(kAppLoggerName)) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
    sink->set_pattern("%l %v");
    m_logger = std::make_shared<spdlog::logger>(kAppLoggerName, sink);
    m_logger->set_level(spdlog::level::trace);
    spdlog::drop(kAppLoggerName);
    spdlog::register_logger(m_logger);
}

CapturedLog::~CapturedLog() {
    spdlog::drop(kAppLoggerName);
    if (m_previous) spdlog::register_logger(m_previous);
}

} // namespace engine::testing
