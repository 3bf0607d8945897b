#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace host {

// The main window's place as the program asks for it, in logical units (96 DPI).
inline constexpr QPoint kMainWindowOrigin{10, 10};
inline constexpr QSize kMainWindowSize{1280, 720};

// A logical rectangle in the pixels of a monitor with the given DPI: each of x, y, width and
// height times DPI / 96, truncated towards zero, as a window is created.
QRect scaleToDpi(const QRect& logical, int dpi);

} // namespace host
