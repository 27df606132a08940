/*
 * Turns a nonzero code from prediction_variance into one log line and hands the variance back
 * either way.
 */
#include "fit/lsq.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo::LSQ {

double VARPRD(Reduction& STATE, const double* X, int NREQ) {
  int fault = 0;
  const double variance = prediction_variance(STATE, X, NREQ, fault);
  if (fault != 0) con().log(edit("(1X,'Error in function VARPRD: ifault =',I4)", fault));
  return variance;
}

}  // namespace kebo::LSQ
