/*
 * Correlates variables held as column pairs; the kernel works through WORK, so the optional trace,
 * which reads WORK, has to run after it.
 */
#include "qap/corr_pairs.h"

#include "describe/docorrs.h"

namespace kebo {

namespace {
constexpr int CORR_LD = 100;
}

void DOCORRS2(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* CORR, double* CORVEC, double MISSVAL,
              bool DEBUG, CorrWork& WORK) {
  pearson_pairs(WORK, X, LDX, /*STRIDE=*/2, NOBS, NCOL, LISTWISE, MISSVAL, MISSVAL, CORR, CORR_LD, CORVEC);
  if (DEBUG) correlation_trace(WORK, NOBS, NCOL, LISTWISE, CORVEC);
}

}  // namespace kebo
