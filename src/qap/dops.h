// DOPS: one permutation counted into the p-value counts, with the debug trace.
#pragma once

#include "qap/pvalue_counts.h"

namespace kebo {

// DOPS(B, BPERM, COUNTS, NCOEF, DEBUG, DROP_VAR, IVFLAG, NVARS, IVDO, BIN,
//      TWO_TAIL, MISSVAL, CONFIDENCE, PAIRS)
// count_permutation (qap/pvalue_counts.h), the arguments as there. With DEBUG
// the log gets "Coefficients: (last IV=const); p-numerator", a line holding
// one blank, and one line per coefficient looked at:
//   without DROP_VAR, per counted coefficient i:
//     (1X,'IV# ',I2,' coefficient=',F10.5,' p-num=',F7.0) with BPERM(i), PNUM(BIN, i);
//   with DROP_VAR, per kept variable (observed index i, permuted index k):
//     (1X,'IV# ',I2,' coefficient=',F10.5,' p-num=') with BPERM(k).
// The trace is written only with DEBUG, so the permutation loop's calls
// print and allocate nothing.
void DOPS(const double* B, const double* BPERM, PValueCounts& COUNTS, int NCOEF, bool DEBUG, bool DROP_VAR,
          const VarFlags& IVFLAG, int NVARS, const VarFlags& IVDO, int BIN, bool TWO_TAIL, double MISSVAL,
          bool CONFIDENCE, PairCounts& PAIRS);

}  // namespace kebo
