#pragma once

namespace core {

// How traffic enters the core (stored as its index).
enum class InboundMode { tun = 0, systemProxy = 1 };

} // namespace core
