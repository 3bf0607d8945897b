#pragma once

#include "AppSetsPage.h"
#include "RoutingViewServices.h"

#include "Page.h"

#include <functional>
#include <memory>
#include <optional>

namespace core {
class CoreController;
class MessageHost;
} // namespace core
namespace settings {
class SettingsStore;
}

namespace routing {

class RouteModeNotices;

// What the routing branch works with; all of it outlives its pages.
struct RoutingPageServices {
    db::AppDatabase& database;
    core::CoreController& coreController;
    core::MessageHost& messages;
    settings::SettingsStore& settings;
    // Where editors open and where the window's width is kept, asked at each use.
    std::function<std::optional<RoutingEditorPlace>()> place;
    // Asks for an app set's name; empty: the set name dialog over the page.
    AppSetsPage::AskName askName{};
    // Tells a running tunnel that a custom route mode changed or went; empty: nothing is told.
    RouteModeNotices* routeModeNotices = nullptr;
    // The Selector tab's view, which belongs to the nodes module; empty: a placeholder.
    std::function<QWidget*(QWidget& parent)> selectorsView{};
};

// The routing branch's pages for the root's page factory: every location of the branch shows
// the routing page. Callable as the factory calls a branch (location, route table, texts).
class RoutingPages {
public:
    explicit RoutingPages(RoutingPageServices services);

    template <typename Match, typename Table>
    std::unique_ptr<ui::Page> operator()(const Match&, Table, const settings::AppLocalizations& texts) const {
        return page(texts);
    }
    std::unique_ptr<ui::Page> page(const settings::AppLocalizations& texts) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;  // the actions, shared by every copy of the factory
};

RoutingPages routingPages(RoutingPageServices services);

} // namespace routing
