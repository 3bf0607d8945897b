#pragma once

#include "NodesPageServices.h"

#include "Page.h"

#include <memory>

namespace nodes {

// The nodes branch's pages for the root's page factory: every location of the branch shows the
// nodes page. Callable as the factory calls a branch (location, route table, texts).
class NodePages {
public:
    explicit NodePages(NodesPageServices services) : m_services(std::move(services)) {}

    template <typename Match, typename Table>
    std::unique_ptr<ui::Page> operator()(const Match&, Table, const settings::AppLocalizations& texts) const {
        return page(texts);
    }
    std::unique_ptr<ui::Page> page(const settings::AppLocalizations& texts) const;

private:
    NodesPageServices m_services;
};

NodePages nodePages(NodesPageServices services);

} // namespace nodes
