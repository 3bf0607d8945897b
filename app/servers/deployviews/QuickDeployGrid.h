#pragma once

namespace servers {

struct QuickDeployGrid {
    int columns = 2;
    int tileHeight = 120;
};

// Columns and tile height follow the window's width, not the section's.
QuickDeployGrid quickDeployGrid(double windowWidth);
// What is left of the section's width after its margins of 16 and gaps of 10, shared out.
int quickDeployTileWidth(int sectionWidth, int columns);

} // namespace servers
