#include "status/gradient.h"

#include <algorithm>

#include "status/status_internal.h"
#include "status/stores.h"

namespace kebo {

void DFUNC(double* PARAM, double* GRAD, double* DERIV, PairOdds& ODDS) {
  using status_detail::Term;
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NFREE = pc.NFREE;

  pc.INFUNK = false;
  DOANCNS(PARAM, ODDS);
  StatusParams& P = ODDS.P;
  const StatusLayout L = status_layout();

  std::fill(GRAD, GRAD + std::max(NFREE, 0), 0.0);
  if (DERIV != nullptr) {
    for (int k = 1; k <= NFREE; ++k) {
      for (int j = 1; j <= N; ++j) {
        double* col = DERIV + PeckWork::deriv_cell(1, j, k);
        std::fill(col, col + N, 0.0);
      }
    }
  }

  Term terms[4];
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      const int code = pc.matrix(i, j);
      const double AN = ODDS.an(i, j);
      const double CN = ODDS.cn(i, j);
      const double Q = ODDS.q(i, j);
      const double prob = code == 1 ? AN / Q : code == 2 ? 1.0 / Q : CN / Q;
      const int n = status_detail::pair_terms(L, P, pc, i, j, AN, CN, terms);
      for (int t = 0; t < n; ++t) {
        const double d = status_detail::outcome_derivative(code, AN, CN, Q, terms[t]);
        GRAD[terms[t].k - 1] = GRAD[terms[t].k - 1] - d / prob;
        if (DERIV != nullptr) DERIV[PeckWork::deriv_cell(i, j, terms[t].k)] = d;
      }
    }
  }
}

}  // namespace kebo
