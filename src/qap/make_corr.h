// MAKECORX: the association models' paired matrix with its messages and dumps.
#pragma once

#include "qap/corr_input.h"

namespace kebo {

// MAKECORX(VARS, IVDO, X, LDX, PERMKEY, NDYADS, DEBUG, NCOL, NOBS, DOGROUP,
//          GPID, NVARS, MISSVAL, VARSTACK, LISTWISE, IERR)
// Builds the paired matrix (corr_rows; the caller passes the identity map for
// the observed data and DOPERM's PERMKEY for each permutation), then with
// LISTWISE drops the rows holding a missing value (NOMISS over 2 x NCOL
// columns). IERR (in/out) is never cleared.
// Messages: more than 14 chosen variables, before anything is written, the
// line "At most 14 variables can be analysed together in these models; nn
// were chosen." (screen, log) and IERR; a group outside 1..100, error 231.
// With DEBUG, to the log: "Matrix constructed by MAKEXCOR" with X (MATDUMP),
// then "Matrix constructed by NOMISS" with X again (also without LISTWISE).
void MAKECORX(const double* VARS, const VarFlags& IVDO, double* X, int LDX, const int* PERMKEY, int NDYADS, bool DEBUG,
              int& NCOL, int& NOBS, const GroupFlags& DOGROUP, const int* GPID, int NVARS, double MISSVAL,
              std::array<int, MAXCOEF + 1>& VARSTACK, bool LISTWISE, bool& IERR);

}  // namespace kebo
