/*
 * Adds one permuted fit to the running counts behind the p-values. beyond decides whether a
 * permuted value is more extreme than the observed one, and count_permutation applies it to the
 * coefficients and, on request, to their pairwise differences. Counts only grow here, so the
 * caller must reset them between analyses.
 */
#include "qap/pvalue_counts.h"

#include <cmath>

namespace kebo {

bool beyond(double o, double p, bool TWO_TAIL) {
  if (TWO_TAIL) return std::fabs(p) > std::fabs(o);
  return o <= 0.0 ? p < o : p > o;
}

void count_permutation(const double* B, const double* BPERM, PValueCounts& COUNTS, int NCOEF, bool DROP_VAR,
                       const VarFlags& IVFLAG, int NVARS, const VarFlags& IVDO, int BIN, bool TWO_TAIL, double MISSVAL,
                       bool CONFIDENCE, PairCounts& PAIRS) {
  auto count = [&](int i, double o, double p) {
    if (!countable(o, MISSVAL) || !countable(p, MISSVAL)) return;
    if (beyond(o, p, TWO_TAIL)) COUNTS.PNUM(BIN, i) += 1.0;
    COUNTS.PDEN(BIN, i) += 1.0;
  };
  if (!DROP_VAR) {
    for (int i = 1; i <= NCOEF; ++i) count(i, B[i - 1], BPERM[i - 1]);
  } else {
    int i = 0;
    int k = 0;
    for (int v = 1; v <= NVARS; ++v) {
      if (!IVDO[v]) continue;
      ++i;
      if (IVFLAG[v]) continue;
      ++k;
      // With variables 2, 5 and 9 chosen and 5 eliminated, the first permuted coefficient meets
      // the first observed one and the second meets the third.
      count(i, B[i - 1], BPERM[k - 1]);
    }
  }
  if (CONFIDENCE) {
    for (int i = 1; i <= NCOEF; ++i) {
      for (int j = i + 1; j <= NCOEF; ++j) {
        const double d = BPERM[i - 1] - BPERM[j - 1];
        const double o = PAIRS.BDIF(i, j);
        // Only a NaN differs from itself.
        if (d != d || o != o) continue;
        PAIRS.CONFIDD(i, j) += 1.0;
        if (beyond(o, d, false)) PAIRS.CONFIDN(i, j) += 1.0;
      }
    }
  }
}

}  // namespace kebo
