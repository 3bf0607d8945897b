#pragma once

#include <functional>
#include <optional>

class QWidget;

namespace db {
class AppDatabase;
}
namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace routing {

class EntryActions;
class SetActions;

// Where the routing views open their editors: over the window as a dialog when it is wide, as
// a page of its own when it is narrow.
struct RoutingEditorPlace {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
};

// What the entry editors, set pages and set dialogs work with; all of it outlives them.
struct RoutingViewServices {
    db::AppDatabase& database;
    EntryActions& entries;
    SetActions& sets;
    // Asked at each use; none before the window has its views, and an editor then stays shut.
    std::function<std::optional<RoutingEditorPlace>()> place;
};

} // namespace routing
