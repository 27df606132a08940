// The probability rows of the status models and their derivatives: the raw
// material of the information matrix of a fit.
#pragma once

#include <vector>

#include "status/odds.h"

namespace kebo {

// The most parameters a pair's derivative rows involve.
inline constexpr int ROW_TERMS = 4;

// Which entries of the derivative tables DFUNC2 wrote: the distinct columns
// of each counted pair, so that the next fill of the same tables clears only
// those and the results step reads the rows by their nonzero entries.
struct RowPattern {
  std::vector<int> COLS;  // (ROW_TERMS, PAIRS): pair p's columns, then 0s
  int PAIRS = 0;          // counted pairs of the last fill
  // The tables hold zeros at every entry but those recorded (a fresh table
  // with no pairs recorded is clean); cleared by whoever writes elsewhere.
  bool CLEAN = false;
  // Pair p's columns (ROW_TERMS entries, 0 after the last).
  const int* pair(int p) const { return COLS.data() + static_cast<std::size_t>(p - 1) * ROW_TERMS; }
};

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
//   PATTERN (optional, in/out): when given, the columns each pair wrote are
//     recorded in it and it is left CLEAN; when it is CLEAN on entry, only
//     the entries it records (and rows 1..LD of PROB and 1..LD3 of PROB3) are
//     cleared in place of the whole tables, otherwise all NCOLD columns of
//     DERIV and of THIRD's DERIV3 are cleared.
// A row has at most four nonzero entries (the two statuses, the b, the c or
// slope of the pair).
void DFUNC2(double* PARAM, double* DERIV, double* PROB, int LD, int NCOLD, int& NOBS, PairOdds& ODDS,
            const ThirdRows* THIRD = nullptr, RowPattern* PATTERN = nullptr);

}  // namespace kebo
