#include "options.h"

namespace kebo {

ModOpts MODOPTS;

void reset_all_options() { MODOPTS.reset(); }

}  // namespace kebo
