#pragma once

namespace servers {

// The server grid: tiles of 230 x 64 in columns of 240 (10 between tiles), at least one column.
struct ServerGridGeometry {
    static constexpr int kTileWidth = 230;
    static constexpr int kTileHeight = 64;
    static constexpr int kGap = 10;

    int columns = 1;
    int width = kTileWidth;  // the widest the grid gets, from the leading edge
    bool operator==(const ServerGridGeometry&) const = default;
};

// A width below one column still shows one.
ServerGridGeometry serverGridGeometry(int availableWidth);

} // namespace servers
