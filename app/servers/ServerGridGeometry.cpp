#include "ServerGridGeometry.h"

#include <algorithm>

namespace servers {

ServerGridGeometry serverGridGeometry(int availableWidth) {
    constexpr int column = ServerGridGeometry::kTileWidth + ServerGridGeometry::kGap;
    const int columns = std::max(1, availableWidth / column);
    return {columns, columns * ServerGridGeometry::kTileWidth + (columns - 1) * ServerGridGeometry::kGap};
}

} // namespace servers
