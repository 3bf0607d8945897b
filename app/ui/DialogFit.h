#pragma once

class QDialog;
class QRect;
class QScrollArea;
class QWidget;

namespace ui {

// Sizes a dialog whose content scrolls in `scroll` to what the content needs: `preferredWidth`
// wide, or wider when the content cannot be narrower, and as tall as the content at that width;
// never larger than `window` (less a margin), centred over it. Fits again when the window is
// resized and when the content's layout changes, for as long as the dialog lives.
void fitDialogToContent(QDialog& dialog, QWidget& window, QScrollArea& scroll, int preferredWidth);

// Where a dialog over `window` may be, in global coordinates: inside the window as far as the
// window is on its screen, less a margin.
QRect dialogRoom(const QWidget& window);
// Brings `dialog` into the room, no larger than it, centred on the window as far as the room lets.
void keepDialogInRoom(QWidget& dialog, const QWidget& window);

} // namespace ui
