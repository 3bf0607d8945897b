#pragma once

class QDialog;
class QString;
class QWidget;

namespace settings {
class AppLocalizations;
}

namespace ui {

// Gives a dialog over `window` the program's own frame, as the window has: no frame of the
// window manager, a border in the theme's colours, a close button in its top right corner and
// the window dimmed behind it for as long as it shows (a click there reaches nothing). The
// dialog is window-modal and named `title` for the desktop's task lists; its heading is its own.
// It stays centred on the window, also as it grows, and inside the window and its screen.
// With OutsideTap::closes a click on the dimmed window cancels the dialog (a details view that
// asks nothing); Escape cancels it either way. Enter presses its default button, else its filled
// one (laid out by then), and no other.
enum class OutsideTap { ignored, closes };
void frameDialog(QDialog& dialog, QWidget& window, const QString& title, const settings::AppLocalizations& texts,
                 OutsideTap outside = OutsideTap::ignored);

} // namespace ui
