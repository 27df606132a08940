// The objective of the status models: minus the log-likelihood of the
// observed pair outcomes.
#pragma once

#include "status/odds.h"

namespace kebo {

// FUNK1(PARAM, ODDS)
// Clears PECKCOM.OVERFLOW, sets INFUNK and computes the pair odds of
// PARAM(1..NFREE) (in/out: a handled overflow shrinks a parameter in place)
// into ODDS, the objective's own odds. Returns the sum over the counted pairs
// (i outer, j inner; an off-diagonal cell holding 1, 2 or 3, and under
// PORDFLG CMAT(i,j) != 0) of -log(AN/Q), -log(1/Q) or -log(CN/Q) by the
// code, then clears INFUNK. After an overflow without handling it returns
// 0.0 at once with OVERFLOW and INFUNK left set; callers judge an overflow by
// OVERFLOW, never by the value.
double FUNK1(double* PARAM, PairOdds& ODDS);

}  // namespace kebo
