#pragma once

#include "RatioReporter.h"

namespace bench {

class NodeListRig;

// LoadNodes on a new node list until the first published state shows every stored node, beside
// the repository's read of the same rows. Expects `count` nodes stored.
void registerLoadNodesPair(NodeListRig& rig, int count, const PairSides& sides);

} // namespace bench
