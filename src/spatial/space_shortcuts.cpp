/*
 * Hands every caller the same mutable switches, so a change lasts until undone.
 */
#include "spatial/space_shortcuts.h"

namespace kebo {

namespace {

SpatialShortcuts SHORTCUTS;

}  // namespace

SpatialShortcuts& spatial_shortcuts() { return SHORTCUTS; }

}  // namespace kebo
