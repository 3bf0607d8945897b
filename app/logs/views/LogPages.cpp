/*
 * Builds the log branch's page: whatever the location, a new ConnectionLogPage over the shared
 * log.
 */
#include "LogPages.h"

#include "ConnectionLogPage.h"

namespace logs {

std::unique_ptr<ui::Page> LogPages::page(const settings::AppLocalizations& texts) const {
    return std::make_unique<ConnectionLogPage>(*m_log, texts);
}

LogPages logPages(ConnectionLog& log) { return LogPages(log); }

} // namespace logs
