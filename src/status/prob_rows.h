// The probability rows of the status models and their derivatives: the raw
// material of the information matrix of a fit.
#pragma once

#include "status/odds.h"

namespace kebo {

// Optional third rows of DFUNC2: the probability that the column person is
// above, CN/Q, and its derivative row, one row p per counted pair p. Formed
// from the odds, since 1 - p1 - p2 cancels to zero or below for lopsided pairs.
struct ThirdRows {
  double* PROB3;   // (LD3): CN/Q of pair p
  double* DERIV3;  // (LD3, NCOLD): the derivative of CN/Q by PARAM(k)
  int LD3;         // rows of PROB3 and DERIV3; rows 1..LD3 are cleared
};

// DFUNC2(PARAM, DERIV, PROB, LD, NCOLD, NOBS, ODDS, THIRD)
// For every counted pair (i outer, j inner; an off-diagonal cell holding 1, 2
// or 3, under PORDFLG with CMAT(i,j) != 0) the p-th pair fills row 2p-1 with
// the probability AN/Q of i above j and row 2p with 1/Q of equal, whatever
// the pair's observed code, and their derivatives by PARAM(1..NFREE):
//   PARAM (in; unchanged: the odds are computed with INFUNK cleared);
//   DERIV (out, LD x NCOLD, NCOLD >= NFREE): DERIV(r,k); rows 1..LD of
//     columns 1..NFREE are cleared first;
//   PROB (out, LD): PROB(r), rows 1..LD cleared first;
//   NOBS (out): 2 x the counted pairs (LD must be at least that);
//   ODDS: the routine's own odds work;
//   THIRD (optional): also the third outcome of each pair, as above.
// A row has at most four nonzero entries (the two statuses, the b, the c or
// slope of the pair).
void DFUNC2(double* PARAM, double* DERIV, double* PROB, int LD, int NCOLD, int& NOBS, PairOdds& ODDS,
            const ThirdRows* THIRD = nullptr);

}  // namespace kebo
