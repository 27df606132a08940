/*
 * Turns the pair odds into outcome probabilities and their derivatives by the free parameters.
 * DOANCNS first computes the odds of all pairs; then, for each counted pair, pair_terms lists the
 * parameters involved and outcome_derivative applies the quotient rule to each. A RowPattern links
 * one call to the next: it records the columns written, and the following call uses that record to
 * clear the tables. It must therefore stay with the same tables and the same LD.
 */
#include "status/prob_rows.h"

#include <algorithm>
#include <cstddef>

#include "matrix/view.h"
#include "status/status_internal.h"
#include "status/stores.h"

namespace kebo {

namespace {

// Clears the entries of DERIV (and THIRD's DERIV3) that PATTERN records.
void clear_recorded(const RowPattern& PATTERN, double* DERIV, int LD, const ThirdRows* THIRD) {
  for (int p = 1; p <= PATTERN.PAIRS; ++p) {
    const int* cols = PATTERN.pair(p);
    // A pair with fewer than ROW_TERMS columns ends at its first 0; a full one has no 0, hence the
    // double bound.
    for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t) {
      const std::size_t col = static_cast<std::size_t>(cols[t] - 1);
      DERIV[static_cast<std::size_t>(2 * p - 2) + col * static_cast<std::size_t>(LD)] = 0.0;
      DERIV[static_cast<std::size_t>(2 * p - 1) + col * static_cast<std::size_t>(LD)] = 0.0;
      if (THIRD != nullptr)
        THIRD->DERIV3[static_cast<std::size_t>(p - 1) + col * static_cast<std::size_t>(THIRD->LD3)] = 0.0;
    }
  }
}

}  // namespace

void DFUNC2(double* PARAM, double* DERIV, double* PROB, int LD, int NCOLD, int& NOBS, PairOdds& ODDS,
            const ThirdRows* THIRD, RowPattern* PATTERN) {
  using status_detail::Term;
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NFREE = pc.NFREE;

  MatrixView<double> D(DERIV, LD, LD, NFREE);
  // The old pattern has to be used up here, before PAIRS is reset below, or the entries of the
  // former fill would stay in the tables.
  if (PATTERN != nullptr && PATTERN->CLEAN) {
    clear_recorded(*PATTERN, DERIV, LD, THIRD);
  } else {
    // Without a pattern the columns used are 1..NFREE; with one that is not
    // clean every column a former fill may have written.
    const int clear = PATTERN != nullptr ? std::max(NCOLD, NFREE) : NFREE;
    for (int k = 1; k <= clear; ++k)
      std::fill(DERIV + static_cast<std::size_t>(k - 1) * LD, DERIV + static_cast<std::size_t>(k) * LD, 0.0);
    if (THIRD != nullptr) {
      for (int k = 1; k <= clear; ++k)
        std::fill(THIRD->DERIV3 + static_cast<std::size_t>(k - 1) * THIRD->LD3,
                  THIRD->DERIV3 + static_cast<std::size_t>(k) * THIRD->LD3, 0.0);
    }
  }
  std::fill(PROB, PROB + std::max(LD, 0), 0.0);
  if (THIRD != nullptr) std::fill(THIRD->PROB3, THIRD->PROB3 + std::max(THIRD->LD3, 0), 0.0);
  if (PATTERN != nullptr) {
    PATTERN->PAIRS = 0;
    PATTERN->CLEAN = true;
    // Each pair takes two rows, so LD = 12 needs room for 6 pairs, or 24 column numbers. The
    // vector grows but is not shrunk.
    const std::size_t most = static_cast<std::size_t>(std::max(LD, 0) / 2) * ROW_TERMS;
    if (PATTERN->COLS.size() < most) PATTERN->COLS.resize(most);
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
      // Pair 3 gets rows 5 and 6, so equal / 2 gives back the pair number 3.
      const int above = ++NOBS;
      const int equal = ++NOBS;
      for (int t = 0; t < n; ++t) {
        // For AN = 3, CN = 1, Q = 5 and slope 1, the status of i has dAN = 3 and dQ = 2: the
        // derivatives are (15 - 6) / 25 = 0.36 for above and -2 / 25 = -0.08 for equal.
        D(above, terms[t].k) = status_detail::outcome_derivative(1, AN, CN, Q, terms[t]);
        D(equal, terms[t].k) = status_detail::outcome_derivative(2, AN, CN, Q, terms[t]);
      }
      PROB[above - 1] = AN / Q;
      PROB[equal - 1] = 1.0 / Q;
      if (THIRD != nullptr) {
        const int pair = equal / 2;
        MatrixView<double> D3(THIRD->DERIV3, THIRD->LD3, THIRD->LD3, NFREE);
        // In the same example dCN = -1 gives (-5 - 2) / 25 = -0.28, so the three derivatives sum
        // to 0, as the probabilities sum to 1.
        for (int t = 0; t < n; ++t) D3(pair, terms[t].k) = status_detail::outcome_derivative(3, AN, CN, Q, terms[t]);
        THIRD->PROB3[pair - 1] = CN / Q;
      }
      if (PATTERN != nullptr) {
        // The distinct columns, in the order of the terms.
        int* cols = PATTERN->COLS.data() + static_cast<std::size_t>(equal / 2 - 1) * ROW_TERMS;
        int m = 0;
        for (int t = 0; t < n; ++t) {
          const int k = terms[t].k;
          // A column listed twice would make the information matrix count the row's entry twice.
          if (std::find(cols, cols + m, k) == cols + m) cols[m++] = k;
        }
        // The zeros end the list and also overwrite columns left here by an earlier fill.
        std::fill(cols + m, cols + ROW_TERMS, 0);
        PATTERN->PAIRS = equal / 2;
      }
    }
  }
}

}  // namespace kebo
