#include "status/peck_state.h"

namespace kebo {

PeckRunStore PECKRUN;

}  // namespace kebo
