#include "PageFactory.h"

#include "BranchPlaceholderPage.h"

namespace shell {

void PageFactory::setBranch(NaviDestination branch, BranchPages pages) {
    m_branches[static_cast<std::size_t>(branch)] = std::move(pages);
}

std::unique_ptr<ui::Page> PageFactory::operator()(const RouteMatch& match, RouteTableKind table,
                                                  const settings::AppLocalizations& texts) const {
    const BranchPages& pages = m_branches.at(static_cast<std::size_t>(match.branch));
    if (pages) {
        if (std::unique_ptr<ui::Page> page = pages(match, table, texts)) return page;
    }
    return std::make_unique<BranchPlaceholderPage>(match.branch, match.coversWindow, texts);
}

BranchPages settingsPages() {
    return [](const RouteMatch& match, RouteTableKind, const settings::AppLocalizations& texts) {
        return std::make_unique<BranchPlaceholderPage>(match.branch, match.coversWindow, texts);
    };
}

} // namespace shell
