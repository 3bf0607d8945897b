#include "NodeTexts.h"

namespace nodes {

// Filled in with the display texts.
QString nodeProtocolText(const db::OutboundHandler&) { return {}; }

} // namespace nodes
