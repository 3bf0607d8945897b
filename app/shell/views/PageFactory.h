#pragma once

#include "HomeLayout.h"
#include "RouteTable.h"
#include "SettingsPageServices.h"

#include <array>
#include <functional>
#include <memory>

namespace settings {
class AppLocalizations;
}

namespace ui {
class Page;
}

namespace shell {

// The pages of one branch for a matched location in a table; null for a location the branch's
// module has no page for yet.
using BranchPages = std::function<std::unique_ptr<ui::Page>(const RouteMatch& match, RouteTableKind table,
                                                             const settings::AppLocalizations& texts)>;

// The root's pages: each feature module gives the pages of its branch through one function, and
// the program fills this once. A branch with no pages yet shows its placeholder.
class PageFactory {
public:
    void setBranch(NaviDestination branch, BranchPages pages);
    std::unique_ptr<ui::Page> operator()(const RouteMatch& match, RouteTableKind table,
                                         const settings::AppLocalizations& texts) const;

private:
    std::array<BranchPages, kBranchCount> m_branches;
};

// The settings branch: the list and the entry pages of both tables. The services must outlive
// the pages.
BranchPages settingsPages(SettingsPageServices services);
// The settings branch of a program that gives the pages no services: each a placeholder with
// its title.
BranchPages settingsPages();

} // namespace shell
