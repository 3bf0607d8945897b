#pragma once

#include "RoutingEditorPlace.h"

#include <functional>
#include <optional>

namespace db {
class AppDatabase;
}

namespace routing {

class EntryActions;
class SetActions;

// What the entry editors, set pages and set dialogs work with; all of it outlives them.
struct RoutingViewServices {
    db::AppDatabase& database;
    EntryActions& entries;
    SetActions& sets;
    // Asked at each use; none before the window has its views, and an editor then stays shut.
    std::function<std::optional<RoutingEditorPlace>()> place;
};

} // namespace routing
