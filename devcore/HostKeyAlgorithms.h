#pragma once

#include <string>

namespace devcore {

// The host-key algorithms to offer for a pinned SSH public-key blob, comma-separated, so a
// server with several host keys shows the pinned one. Throws std::invalid_argument when the
// blob names no host-key type this core knows.
std::string hostKeyAlgorithmsFor(const std::string& blob);

} // namespace devcore
