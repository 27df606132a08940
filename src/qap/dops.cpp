/*
 * Counts one permutation's coefficients and then, when debugging, logs them, so that the
 * p-numerators shown already include this permutation.
 */
#include "qap/dops.h"

#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/qap_internal.h"

namespace kebo {

void DOPS(const double* B, const double* BPERM, PValueCounts& COUNTS, int NCOEF, bool DEBUG, bool DROP_VAR,
          const VarFlags& IVFLAG, int NVARS, const VarFlags& IVDO, int BIN, bool TWO_TAIL, double MISSVAL,
          bool CONFIDENCE, PairCounts& PAIRS) {
  count_permutation(B, BPERM, COUNTS, NCOEF, DROP_VAR, IVFLAG, NVARS, IVDO, BIN, TWO_TAIL, MISSVAL, CONFIDENCE, PAIRS);
  if (!DEBUG) return;
  con().log(free_form("Coefficients: (last IV=const); p-numerator"));
  con().log(free_form());
  if (!DROP_VAR) {
    for (int i = 1; i <= NCOEF; ++i) {
      if (!countable(B[i - 1], MISSVAL) || !countable(BPERM[i - 1], MISSVAL)) continue;
      con().log(edit_line("(1X,'IV# ',I2,' coefficient=',A,' p-num=',F7.0)", i, field_F(BPERM[i - 1], 10, 5, MISSVAL),
                          COUNTS.PNUM(BIN, i)));
    }
    return;
  }
  // BPERM is packed without the flagged variables, so two counters are needed: with variables 2, 5
  // and 7 chosen and 5 flagged, the trace shows IV# 1 from BPERM[0] and IV# 3 from BPERM[1].
  int i = 0;
  int k = 0;
  for (int v = 1; v <= NVARS; ++v) {
    if (!IVDO[v]) continue;
    ++i;
    if (IVFLAG[v]) continue;
    ++k;
    con().log(edit_line("(1X,'IV# ',I2,' coefficient=',A,' p-num=')", i, field_F(BPERM[k - 1], 10, 5, MISSVAL)));
  }
}

}  // namespace kebo
