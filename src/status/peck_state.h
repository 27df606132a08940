// What the status-model run keeps from one network to the next: the b and c
// parameters, the slope m of the last double normalisation, the between-group
// statuses of model 4 and the stored answer to the fitting-method question.
#pragma once

#include <array>

#include "status/stores.h"

namespace kebo {

struct PeckRunStore {
  double BINT = 0.0;                       // the b parameter (0.5 at the start of every fit)
  double CASYM = 0.0;                      // the c parameter of model 1
  double MSLOPE = 1.0;                     // slope m: the norm of the last double normalisation
  std::array<double, NETDIM> BTWNPARAM{};  // model 4: between-group statuses
  char METHODCH = ' ';                     // stored method answer: S simplex, anything else conjugate gradients
  double FIXEDB = 0.0;                     // model 3: the b last typed at "Fix to what number?"
  void reset() { *this = PeckRunStore{}; }
};
extern PeckRunStore PECKRUN;

}  // namespace kebo
