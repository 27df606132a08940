#include "status/prob_rows.h"

#include <algorithm>
#include <cstddef>

#include "matrix/view.h"
#include "status/status_internal.h"
#include "status/stores.h"

namespace kebo {

void DFUNC2(double* PARAM, double* DERIV, double* PROB, int LD, int NCOLD, int& NOBS, PairOdds& ODDS,
            const ThirdRows* THIRD) {
  (void)NCOLD;  // the columns used are 1..NFREE
  using status_detail::Term;
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NFREE = pc.NFREE;

  MatrixView<double> D(DERIV, LD, LD, NFREE);
  for (int k = 1; k <= NFREE; ++k) std::fill(&D(1, k), &D(1, k) + LD, 0.0);
  std::fill(PROB, PROB + std::max(LD, 0), 0.0);
  if (THIRD != nullptr) {
    MatrixView<double> D3(THIRD->DERIV3, THIRD->LD3, THIRD->LD3, NFREE);
    for (int k = 1; k <= NFREE; ++k) std::fill(&D3(1, k), &D3(1, k) + THIRD->LD3, 0.0);
    std::fill(THIRD->PROB3, THIRD->PROB3 + std::max(THIRD->LD3, 0), 0.0);
  }

  pc.INFUNK = false;
  DOANCNS(PARAM, ODDS);
  StatusParams& P = ODDS.P;
  const StatusLayout L = status_layout();

  NOBS = 0;
  Term terms[4];
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j)) continue;
      const double AN = ODDS.an(i, j);
      const double CN = ODDS.cn(i, j);
      const double Q = ODDS.q(i, j);
      const int n = status_detail::pair_terms(L, P, pc, i, j, AN, CN, terms);
      const int above = ++NOBS;
      const int equal = ++NOBS;
      for (int t = 0; t < n; ++t) {
        D(above, terms[t].k) = status_detail::outcome_derivative(1, AN, CN, Q, terms[t]);
        D(equal, terms[t].k) = status_detail::outcome_derivative(2, AN, CN, Q, terms[t]);
      }
      PROB[above - 1] = AN / Q;
      PROB[equal - 1] = 1.0 / Q;
      if (THIRD != nullptr) {
        const int pair = equal / 2;
        MatrixView<double> D3(THIRD->DERIV3, THIRD->LD3, THIRD->LD3, NFREE);
        for (int t = 0; t < n; ++t) D3(pair, terms[t].k) = status_detail::outcome_derivative(3, AN, CN, Q, terms[t]);
        THIRD->PROB3[pair - 1] = CN / Q;
      }
    }
  }
}

}  // namespace kebo
