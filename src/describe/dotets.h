// The statistics library's tetrachoric correlation matrix of dichotomies.
#pragma once

namespace kebo {

// DOTETS(X, LDX, NVDIM, LISTWISE, NCASE, NVAR, CORR, CORVEC, XMISS)
// For columns 1..NVAR of X (in; LDX rows by NVDIM columns, cases 1..NCASE;
// a value exactly equal to XMISS is missing): CORR(v, v) = 1 first; then each
// variable's range, MIN and MAX starting at 0 and taking the values
// truncated toward zero. A variable is a dichotomy when MAX = MIN + 1; each
// one that is not gives error 134 and the log line " Offending variable: "
// with its number in three columns, and the routine returns with only the
// diagonal written (the result is false). Otherwise, per pair j < k in pair
// order, the 2 x 2 table over the cases (listwise: cases without a missing
// value in any variable; pairwise: without one in j or k), a value in the
// first category when it equals MIN exactly and in the second otherwise,
// every empty cell counted as 1; its tetrachoric correlation (DTETCC) goes to
// CORR(j, k), CORR(k, j) and the next CORVEC entry. Returns true when the
// coefficients were computed.
bool DOTETS(const double* X, int LDX, int NVDIM, bool LISTWISE, int NCASE, int NVAR, double* CORR, double* CORVEC,
            double XMISS);

}  // namespace kebo
