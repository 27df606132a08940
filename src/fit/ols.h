// Ordinary least squares by Householder QR of the design, as MULTREG reports
// it (the arithmetic is fit/ols_fit.h).
#pragma once

#include <vector>

#include "fit/ols_fit.h"

namespace kebo {

// MULTREG(X, Y, NOBS, NCOL, LDX, MAXCOL, B, DEBUG, IERR, WARN)
// The least-squares coefficients b = (X'X)^-1 X'y of the regression of
// Y(1..NOBS) (in) on columns 1..NCOL of X (in; leading dimension LDX, MAXCOL
// columns declared); neither is changed. A constant is whatever column the
// caller put in X. B(1..NCOL) (out) is written only when the fit succeeds.
// The fit is ols_fit's: Householder QR of X, so the condition of X is not
// squared as the normal equations would square it.
// IERR (out) is cleared on entry and set when the design is collinear (a
// column whose norm left after the columns before it is below QR_RANK_TOL
// times its own: an all-zero column, linearly dependent columns, fewer rows
// than columns): then with WARN error 159 is reported, with DEBUG error 221
// follows and the line "Error inverting matrix" is written to the log and
// then the screen; with neither the failure is silent. A failed allocation
// of the work storage is reported by ALLERR with the tag "Mult Regression"
// and sets IERR.
// DEBUG also dumps XT = X', X'X, (X'X)^-1 (from the factor) and the product
// (X'X)^-1 X' to the log (MATDUMP), each after its heading line; a collinear
// design stops after X'X.
void MULTREG(const double* X, const double* Y, int NOBS, int NCOL, int LDX, int MAXCOL, double* B, bool DEBUG,
             bool& IERR, bool WARN);

// The pieces of MULTREG's report, for a wrapper whose kernel fits through
// ols_fit itself (DOSTART). MULTREG is, in order: with DEBUG
// multreg_design_dumps; ols_fit; multreg_fit_report; B written when that
// returns true; any std::bad_alloc on the way reported by
// multreg_allocation_failed instead.
// multreg_design_dumps: the dumps of X' (kept in XT, out: NCOL x NOBS) and
// X'X before the fit. Throws std::bad_alloc when its storage cannot be had.
void multreg_design_dumps(const double* X, int NOBS, int NCOL, int LDX, std::vector<double>& XT);
// multreg_fit_report: the messages for ols_fit's STATUS (with WORK its
// factor, XT from multreg_design_dumps when DEBUG) and, with DEBUG after a
// fit, the dumps of (X'X)^-1 and (X'X)^-1 X'. False (IERR set) when the fit
// failed. Throws std::bad_alloc when the storage of the dumps cannot be had.
bool multreg_fit_report(OlsStatus STATUS, QrWork& WORK, const std::vector<double>& XT, int NOBS, int NCOL, bool DEBUG,
                        bool WARN, bool& IERR);
// multreg_allocation_failed: ALLERR with MULTREG's tag "Mult Regression".
void multreg_allocation_failed(bool& IERR);

}  // namespace kebo
