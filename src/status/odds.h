// The pair odds of the status models, with the overflow guard.
//
// For an ordered pair (i, j), i the row person: AN = exp(m(X(i) - X(j)) - b),
// CN = exp(c + m(X(j) - X(i)) - b), Q = 1 + AN + CN; the outcome
// probabilities are AN/Q (i above j), 1/Q (equal) and CN/Q (j above i).
// b, c and m are the row person's or its group's; X is the status A, or in
// model 4 for persons of different groups the between status B.
#pragma once

#include <cstddef>
#include <vector>

#include "status/paramvec.h"
#include "status/stores.h"

namespace kebo {

// The odds matrices of one caller (100 by 100 each, indexed (row person,
// column person), a row person's pairs side by side, as the pair loops take
// them) with its own copy of the named parameters.
// The objective, the gradient, the probability rows and the run each own one.
// The matrices are made (zeros) at the first DOANCNS into them, so an owner
// that never evaluates holds none.
struct PairOdds {
  std::vector<double> AN, CN, Q;
  StatusParams P;

  // Makes the three matrices when they are not there yet.
  void hold() {
    const auto cells = static_cast<std::size_t>(NETDIM) * NETDIM;
    if (AN.size() == cells) return;
    AN.assign(cells, 0.0);
    CN.assign(cells, 0.0);
    Q.assign(cells, 0.0);
  }

  double& an(int i, int j) { return AN[cell(i, j)]; }
  double& cn(int i, int j) { return CN[cell(i, j)]; }
  double& q(int i, int j) { return Q[cell(i, j)]; }

  static std::size_t cell(int i, int j) {
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * NETDIM;
  }
};

// DOANCNS(PARAM, ODDS)
// Unpacks PARAM(1..NFREE) (in/out) into ODDS.P and computes AN, CN and Q of
// every ordered pair i != j (under PORDFLG only those with CMAT(i,j) != 0),
// i outer, j inner; other cells are not written. Then packs ODDS.P back into
// PARAM, which changes only where a parameter was shrunk.
// The guard: t1 = c + m(A(i) - A(j)) - b and t2 = c + m(A(j) - A(i)) - b
// (model 4 also tests t3 = B(i) - B(j) - b). A magnitude above 70 sets
// PECKCOM.OVERFLOW and then
//   - INFUNK set, HANDLOVF clear: returns at once (PARAM not rewritten);
//   - INFUNK and HANDLOVF set: shrinks one parameter of the pair by
//     d = max(|70 - |m(A(i)-A(j)) - b||, |70 - |t2||) toward zero (b when its
//     magnitude is strictly the largest, else c likewise, else the status of
//     larger |mA|, a tie going to j; a status moves as the product mA does:
//     A = s(mA)(|mA| - d)/m; an exact 0 stays 0); model 3 never moves b.
//     Model 4's between guard moves b, B(i) or B(j) by |t3| - 70;
//   - INFUNK clear: nothing but the flag; the odds come from the exponents.
void DOANCNS(double* PARAM, PairOdds& ODDS);

}  // namespace kebo
