/*
 * Defines two shared option groups and restores both to their built-in values.
 */
#include "options.h"

namespace kebo {

ModOpts MODOPTS;
SimpOpts SIMPOPTS;

void reset_all_options() {
  MODOPTS.reset();
  SIMPOPTS.reset();
}

}  // namespace kebo
