#pragma once

#include "ServersPageServices.h"

#include "Page.h"

#include <memory>

namespace servers {

// The servers branch's pages for the root's page factory: every location of the branch shows
// the servers page. Callable as the factory calls a branch (location, route table, texts).
class ServerPages {
public:
    explicit ServerPages(ServersPageServices services) : m_services(std::move(services)) {}

    template <typename Match, typename Table>
    std::unique_ptr<ui::Page> operator()(const Match&, Table, const settings::AppLocalizations& texts) const {
        return page(texts);
    }
    std::unique_ptr<ui::Page> page(const settings::AppLocalizations& texts) const;

private:
    ServersPageServices m_services;
};

ServerPages serverPages(ServersPageServices services);

} // namespace servers
