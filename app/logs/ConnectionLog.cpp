/*
 * Builds the log's parts so that each one borrows only what already exists: the names use the
 * repository and the controller uses the names, so the header's member order must stay as it is.
 */
#include "ConnectionLog.h"

#include "OutboundRepository.h"

namespace logs {

ConnectionLog::ConnectionLog(settings::SettingsStore& settings, core::CoreController& core, db::AppDatabase& database,
                             engine::Clock& clock, core::MessageHost& messages)
    : m_nodes(std::make_unique<db::OutboundRepository>(database)),
      m_names(std::make_unique<HandlerNames>(*m_nodes)),
      m_quickRules(std::make_unique<QuickRules>(database, core, settings, messages)),
      m_controller(std::make_unique<ConnectionLogController>(ConnectionLogServices{settings, core, *m_names, clock})) {}

ConnectionLog::~ConnectionLog() = default;

} // namespace logs
