#pragma once

#include "AppLocalizations.h"

class QWidget;

namespace settings {
class SnackBarQueue;
}
namespace ui {
class EditorPageHost;
class WindowWidthModel;
} // namespace ui

namespace nodes {

// Where the node views open their editors: over the window as a dialog when it is wide, as a
// page of its own when it is narrow; and where they show their short messages.
struct EditorPlace {
    QWidget& window;
    const ui::WindowWidthModel& width;
    ui::EditorPageHost& pages;
    settings::SnackBarQueue& snackBars;
    settings::AppLocalizations texts;
};

} // namespace nodes
