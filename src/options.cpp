#include "options.h"

namespace kebo {

ModOpts MODOPTS;
GlmOpts GLMOPTS;
InvOpts INVOPTS;
PeckOpts PECKOPTS;
SimpOpts SIMPOPTS;
LayoutOpts LAYOUT;
MainOpts MAINOPTS;

void reset_all_options() {
  MODOPTS.reset();
  GLMOPTS.reset();
  INVOPTS.reset();
  PECKOPTS.reset();
  SIMPOPTS.reset();
  LAYOUT.reset();
  MAINOPTS.reset();
}

}  // namespace kebo
