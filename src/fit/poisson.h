// Poisson regression with a log link by Fisher scoring written as iteratively
// reweighted least squares: the fitter of the alternate Poisson model, with
// its messages and DEBUG trace (the arithmetic is fit/poisson_fit.h).
#pragma once

#include "fit/poisson_fit.h"

namespace kebo {

// DOPOISS(NOBS, NCOL, IERR, X, Y, BTORVEL, SEB, DEV, WARN, DEBUG, PARMCONV,
// LL, LDX, MAXCOL, MAXIT, CONVTOL, CONVERGED): fits mean exp(x'b) to the
// counts Y(1..NOBS) (in; counts below 1e-12 count as 1e-12, the caller's Y is
// not changed) on the columns 1..NCOL of X (in, leading dimension LDX; a
// constant column, where the model has one, is an ordinary column).
//   BTORVEL, SEB (out, elements 1..NCOL of arrays indexed 0..MAXCOL; element 0
//     untouched): the coefficients and their standard errors.
//   DEV (out): the deviance of the last scoring pass; LL (out): the sum of
//     y ln(y/m) of that pass (the callers negate it).
//   PARMCONV (in): converge when every coefficient's step is at most CONVTOL
//     times |b + 1e-7|; otherwise when the deviance changes by less than
//     CONVTOL. MAXIT (in): scoring passes at most.
//   CONVERGED (out): the stopping rule was met. At the iteration limit the
//     last iterate is returned with CONVERGED false (IERR stays false).
//   IERR (out): start values could not be computed (the least-squares start
//     matrix cannot be inverted, error 221; or the start vector is zero,
//     error 222), or the last scoring pass could not invert its information
//     matrix. Nothing is written when the start fails.
// The returned coefficients lie one step beyond the pass that gave DEV, LL
// and the standard errors. With DEBUG the passes are traced in the log.
// WORK (in/out, optional): the caller's work storage, kept from one fit to
// the next; without it the call has its own.
void DOPOISS(int NOBS, int NCOL, bool& IERR, const double* X, const double* Y, double* BTORVEL, double* SEB,
             double& DEV, bool WARN, bool DEBUG, bool PARMCONV, double& LL, int LDX, int MAXCOL, int MAXIT,
             double CONVTOL, bool& CONVERGED, PoissonWork* WORK = nullptr);

}  // namespace kebo
