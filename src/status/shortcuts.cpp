/*
 * Holds the one set of switches that all callers share by reference.
 */
#include "status/shortcuts.h"

namespace kebo {

namespace {

StatusShortcuts SHORTCUTS;

}  // namespace

StatusShortcuts& status_shortcuts() { return SHORTCUTS; }

}  // namespace kebo
