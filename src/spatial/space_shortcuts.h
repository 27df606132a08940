// The switches of the spatial model's shortcuts. Each gives every estimate,
// count and printed line as the plain road gives them; each can be turned off
// so that a test can run the same fit with and without it. The dialogue never
// changes them.
#pragma once

namespace kebo {

struct SpatialShortcuts {
  // The horizontal distance terms of a pair (the distance term, its 1/p-th
  // power, and the pieces of the gradient: the weight, the power of each
  // coordinate difference, the derivative by p) depend on the pair's
  // coordinate differences only through their absolute values, so they are
  // computed once for each unordered pair, by the same expressions in the
  // same order, and read for both orders.
  bool MIRRORED_DISTANCES = true;
  // Those terms are kept from one evaluation to the next while the
  // horizontal positions and p stay the same bit for bit (with
  // MIRRORED_DISTANCES).
  bool KEEP_DISTANCES = true;

  // Every shortcut off: the plain road.
  static SpatialShortcuts plain() { return {false, false}; }
};
SpatialShortcuts& spatial_shortcuts();

}  // namespace kebo
