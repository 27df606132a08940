/*
 * Holds the status models' shared stores at namespace scope; all but the derivative array have
 * fixed size, and that one grows on request until a reset.
 */
#include "status/stores.h"

#include <algorithm>

#include "status/peck_state.h"

namespace kebo {

PeckCom PECKCOM;
PeckWork PECKWORK;
PeckRes PECKRES;
LineCom LINECOM;

void PeckCom::clear_model_switches() {
  ASYMFLG = false;
  BFIXFLG = false;
  INDBFLG = false;
  WBFLG = false;
  PORDFLG = false;
  GSLPFLG = false;
  GPBFLG = false;
  GPBCFLG = false;
  WBGPBFLG = false;
}

double* PeckWork::deriv(int planes) {
  const std::size_t want = static_cast<std::size_t>(std::clamp(planes, 1, PARAM_DIM)) * NETDIM * NETDIM;
  // Growth may move the array, so pointers from earlier calls go stale; old planes keep their
  // values, uncleared.
  if (DERIV.size() < want) DERIV.resize(want, 0.0);
  return DERIV.data();
}

void PeckWork::reset() {
  PARAM.fill(0.0);
  STARTLLS.fill(0.0);
  PARAMV.fill(0.0);
  GRAD.fill(0.0);
  PROB.fill(0.0);
  // Swapping with an empty temporary frees the memory, which clear() would keep.
  std::vector<double>().swap(DERIV);
}

void reset_status_stores() {
  PECKCOM.reset();
  PECKWORK.reset();
  PECKRES.reset();
  LINECOM.reset();
  PECKRUN.reset();
}

}  // namespace kebo
