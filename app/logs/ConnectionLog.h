#pragma once

#include "ConnectionLogController.h"
#include "HandlerNames.h"
#include "QuickRules.h"

#include <memory>

namespace db {
class AppDatabase;
class OutboundRepository;
}

namespace logs {

// The connection log's parts as the program makes them once, at start: the node names, the
// quick rules and the log itself, which begins following the core at once.
class ConnectionLog {
public:
    ConnectionLog(settings::SettingsStore& settings, core::CoreController& core, db::AppDatabase& database,
                  engine::Clock& clock, core::MessageHost& messages);
    ~ConnectionLog();
    ConnectionLog(const ConnectionLog&) = delete;
    ConnectionLog& operator=(const ConnectionLog&) = delete;

    ConnectionLogController& controller() { return *m_controller; }
    HandlerNames& names() { return *m_names; }
    QuickRules& quickRules() { return *m_quickRules; }

private:
    std::unique_ptr<db::OutboundRepository> m_nodes;
    std::unique_ptr<HandlerNames> m_names;
    std::unique_ptr<QuickRules> m_quickRules;
    std::unique_ptr<ConnectionLogController> m_controller;
};

} // namespace logs
