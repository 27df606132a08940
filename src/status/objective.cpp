/*
 * Sums minus the log-likelihood over the counted pairs once DOANCNS has filled ODDS; INFUNK must
 * be set before that call, as DOANCNS shrinks parameters only under it.
 */
#include "status/objective.h"

#include <cmath>

#include "status/stores.h"

namespace kebo {

double FUNK1(double* PARAM, PairOdds& ODDS) {
  PeckCom& pc = PECKCOM;
  pc.OVERFLOW = false;
  pc.INFUNK = true;
  DOANCNS(PARAM, ODDS);
  if (pc.OVERFLOW && !pc.HANDLOVF) return 0.0;

  const int N = pc.NPERS;
  double L = 0.0;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      const double Q = ODDS.q(i, j);
      // With AN = 2, CN = 1 and Q = 4, code 1 adds 0.693 and code 2 adds 1.386.
      switch (pc.matrix(i, j)) {
        case 1:
          L = L - std::log(ODDS.an(i, j) / Q);
          break;
        case 2:
          L = L - std::log(1.0 / Q);
          break;
        default:
          L = L - std::log(ODDS.cn(i, j) / Q);
          break;
      }
    }
  }
  pc.INFUNK = false;
  return L;
}

}  // namespace kebo
