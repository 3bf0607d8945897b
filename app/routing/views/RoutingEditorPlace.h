#pragma once

class QWidget;

namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace routing {

// Where the routing views open their editors: a dialog over the window when it is wide, a page
// of its own when it is narrow.
struct RoutingEditorPlace {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
};

} // namespace routing
