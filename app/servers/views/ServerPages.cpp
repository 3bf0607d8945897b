/*
 * Builds a new servers page for each call, from one stored set of services and the given texts.
 */
#include "ServerPages.h"

#include "ServersPage.h"

namespace servers {

std::unique_ptr<ui::Page> ServerPages::page(const settings::AppLocalizations& texts) const {
    return std::make_unique<ServersPage>(m_services, texts);
}

ServerPages serverPages(ServersPageServices services) { return ServerPages(std::move(services)); }

} // namespace servers
