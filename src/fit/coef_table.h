// The coefficient table of the library's own fitters.
#pragma once

#include <limits>

namespace kebo {

// The z and p of a coefficient without a standard error: not a number, which
// the result printers show as a missing result.
inline constexpr double MISSING_RESULT = std::numeric_limits<double>::quiet_NaN();

// The two-sided p-value of a z value as the coefficient table holds it:
// 2 x (1 - A) with A = ANORDF(|z| rounded to single precision), the
// arithmetic done in single precision, so the value is a multiple of 2^-23
// and exactly 0 once A rounds to 1 (|z| above about 5.42).
double two_sided_p(double z);

// FIXTORVEL(DEV, LL, IFAULT, IERR, NCOEF, COEF, BTORVEL, SEB, NCOEFEST,
//           BSAVE, MODEL, LDC, WARN)
// Turns a fit of the grouped logistic regression (MODEL 3), the negative
// binomial fitter (11) or the Poisson fitter (13) into the coefficient table
// COEF (out; LDC x 4: estimate, standard error, z = estimate / standard
// error, two_sided_p(z); z and p are MISSING_RESULT when the standard
// error is not a positive number: the missing code -99, zero, negative or
// not a number) and keeps the estimates in BSAVE (out) for the
// "last fit" start method. BTORVEL and SEB (in) are the estimates and
// standard errors, and BSAVE is laid out like them: element 0 first, elements
// 1..NCOEF for the design's columns, element 0 the logistic intercept or the
// negative binomial fitter's extra parameter.
// - MODEL 3: LL (in/out) = -0.5 x DEV (in) first, whatever the fit's outcome;
//   for the other models LL is passed through.
// - IFAULT (in) of 0 or below, or 8 (the iteration limit), is a result: rows
//   1..NCOEF are filled from elements 1..NCOEF; then, unless MODEL is 13,
//   NCOEF (in/out) rises by one, the last row is filled from element 0,
//   BSAVE(0) = BTORVEL(0) and NCOEFEST (out) = NCOEF. MODEL 13 leaves BSAVE(0),
//   NCOEF and NCOEFEST alone.
// - Any other positive IFAULT is a failed fit: IERR (in/out) is set and COEF,
//   BSAVE, NCOEF and NCOEFEST are not written. With WARN (in) it is reported:
//   1 error 154, 5 error 158, 6 error 159, 7 warning 63, 10 (complete
//   separation) the free-form line "Estimates diverge (complete separation);
//   the fit is not used." on the screen and in the log, any other error 157.
//   Code 7 (a coefficient tending to infinity) sets IERR as well, so that no
//   table of an earlier fit is read as its result.
// IERR is never cleared here.
void FIXTORVEL(double DEV, double& LL, int IFAULT, bool& IERR, int& NCOEF, double* COEF, const double* BTORVEL,
               const double* SEB, int& NCOEFEST, double* BSAVE, int MODEL, int LDC, bool WARN);

}  // namespace kebo
