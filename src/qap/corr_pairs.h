// The correlation analysis of the chosen dyadic variables (model code 7) on
// the association design.
#pragma once

#include "describe/correlations.h"

namespace kebo {

// DOCORRS2(X, LDX, LISTWISE, NOBS, NCOL, CORR, CORVEC, MISSVAL, DEBUG, WORK)
// For each pair j < k of the NCOL variables, r(j, k): the correlation of
// variable j's observed column 2j-1 with variable k's permuted column 2k of
// X (in; leading dimension LDX, rows 1..NOBS), both sums and the cross
// products from those very columns (pearson_pairs with two columns per
// variable), over the rows without the missing code in any column of any
// variable (LISTWISE) or in either of the pair's two columns. CORR (out;
// 100 x 100) gets r in (j, k) and (k, j), its diagonal untouched; CORVEC
// (out) the pairs in pair order. An undefined correlation (no row, a
// variable without variance over the rows used) is MISSVAL: the result
// printer shows it as missing and the permutation counts pass it over.
// With DEBUG the trace goes to the log (correlation_trace). WORK: the
// caller's sums, one per analysis, so the permutation loop allocates nothing.
void DOCORRS2(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* CORR, double* CORVEC, double MISSVAL,
              bool DEBUG, CorrWork& WORK);

}  // namespace kebo
