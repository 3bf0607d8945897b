/*
 * Makes a new OutboundPage for each request, passing on the stored services and the caller's
 * texts.
 */
#include "NodePages.h"

#include "OutboundPage.h"

namespace nodes {

std::unique_ptr<ui::Page> NodePages::page(const settings::AppLocalizations& texts) const {
    return std::make_unique<OutboundPage>(m_services, texts);
}

NodePages nodePages(NodesPageServices services) { return NodePages(std::move(services)); }

} // namespace nodes
