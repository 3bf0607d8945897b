/*
 * Maps the window's width to a column count and tile height, and the section's width to a tile
 * width.
 */
#include "QuickDeployGrid.h"

#include <algorithm>

namespace servers {

QuickDeployGrid quickDeployGrid(double windowWidth) {
    if (windowWidth < 600) return {2, 120};
    if (windowWidth < 840) return {3, 120};
    if (windowWidth < 1200) return {4, 120};
    return {5, 150};
}

int quickDeployTileWidth(int sectionWidth, int columns) {
    // For 600 and 3 columns, 600 - 32 - 20 = 548 gives 182, rounded down.
    return std::max(0, (sectionWidth - 32 - (columns - 1) * 10) / columns);
}

} // namespace servers
