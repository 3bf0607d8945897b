#pragma once

namespace core {

// How the proxy selector picks nodes (stored as its index).
enum class ProxySelectorMode { automatic = 0, manual = 1 };

// One or several manually selected nodes (stored as its index).
enum class ProxySelectorManualNodeSelectionMode { single = 0, multiple = 1 };

} // namespace core
