// The analytic gradient of the status-model objective.
#pragma once

#include "status/odds.h"

namespace kebo {

// DFUNC(PARAM, GRAD, DERIV, ODDS)
// Fills GRAD(1..NFREE) (out) with the gradient of FUNK1 at PARAM(1..NFREE)
// (in; the odds are computed with INFUNK cleared first, so nothing is shrunk
// and OVERFLOW only tells of exponents beyond the guard). ODDS is the
// gradient's own odds work. For each counted pair (as FUNK1 counts them) with
// observed outcome probability P, GRAD(k) -= dP/dPARAM(k) over the pair's at
// most four parameters (statuses of i and j, its b, its c or slope), adding
// pairs in the order i outer, j inner, so GRAD equals the plane-by-plane sum
// of the dense derivative array. Model 3 (BFIXFLG): the b entry is 0.
// DERIV (out, optional): when not null, the (100, 100, NFREE) array of
// PECKWORK's layout receives DERIV(i,j,k) = dP/dPARAM(k) for the persons
// 1..N, zeros elsewhere.
void DFUNC(double* PARAM, double* GRAD, double* DERIV, PairOdds& ODDS);

// DFUNC's work after its odds: GRAD (and DERIV) from the odds ODDS holds,
// which must be those DOANCNS computed at the point with no exponent past the
// guard (so that DFUNC's own DOANCNS there would write the same odds and
// change nothing else). Clears INFUNK as DFUNC does.
void gradient_from_odds(double* GRAD, double* DERIV, PairOdds& ODDS);

}  // namespace kebo
