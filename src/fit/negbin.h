// Negative binomial (NB2) regression by Newton-Raphson on the exact observed
// information: count y with mean mu = exp(offset + x'b) and variance
// mu + alpha mu^2, alpha estimated with the coefficients. The routines here
// write the messages and the DEBUG trace; the arithmetic is fit/negbin_fit.h.
#pragma once

#include "fit/negbin_fit.h"
#include "kebo_limits.h"

namespace kebo {

// NEGBI(CONVTOL, MAXIT, NCOL, NOBS, ITER, CONVERGED, KAPPA, LL, BETA, OFFSET,
// X, Y, SEB, WARN, IERR, DEBUG, LDX):
//   BETA (in/out, 0..NCOL): ln alpha and the coefficients of the columns of X;
//     start values in, estimates out.
//   OFFSET, Y (in, NOBS values each): offsets and counts (non-negative).
//   X (in, leading dimension LDX, columns 1..NCOL).
//   ITER (out): Newton steps taken (at least one; the halvings of a step do
//     not count); CONVERGED (out): the full Newton step from the last
//     accepted parameters changes every parameter by at most CONVTOL;
//     MAXIT: steps at most.
//   KAPPA (out): alpha = exp(BETA(0)); SEB (out, 0..NCOL): standard errors of
//     ln alpha and the coefficients from the inverse observed information.
//   LL (out): the log-likelihood without its term -sum ln(y!).
// Each step is a Newton step from the last accepted parameters; when its end
// has a lower log-likelihood (beyond a rounding slack of 1e-10 relative), is
// not a finite number, or meets a surface that is not concave (the
// information there not positive definite, or its factor singular), the step
// is halved, up to 30 times, and the first trial that passes is accepted.
// When the start values themselves meet a surface that is not concave, the
// fit starts once more from the Poisson fit's estimates (poisson_estimates,
// with the offset) and ln alpha of its moment estimate alpha = sum((y -
// mu)^2 - mu) / sum(mu^2).
// On convergence or at the iteration limit BETA is the end of the last full
// Newton step, and LL and SEB belong to the accepted parameters it started
// from. IERR (out): the fit failed, KAPPA and SEB are not set:
// - the start (after the restart, or without one when the Poisson fit fails
//   or its moment estimate is not positive) is not concave: error 216 and
//   error 160, or singular: errors 217 and 218; BETA keeps the start values;
// - digamma or trigamma fail at 1/alpha of the start (their own messages);
// - 30 halvings of a step find no trial that passes: errors 216 and 160 (or
//   217 and 218) when the last trial was not concave (singular), else error
//   160; BETA keeps the last accepted parameters;
// - the work matrix of the covariance cannot be had: ALLERR with the tag
//   "triselfmult" (after the DEBUG trace); BETA keeps the start values, or
//   the last accepted parameters when a later step fails so.
// At the iteration limit CONVERGED is false and IERR false. With DEBUG each
// Newton step, trials included, is traced in the log.
// WORK (in/out, optional): the caller's work storage, kept from one fit to the
// next; without it the call has its own.
void NEGBI(double CONVTOL, int MAXIT, int NCOL, int NOBS, int& ITER, bool& CONVERGED, double& KAPPA, double& LL,
           double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN, bool& IERR,
           bool DEBUG, int LDX = MAXDYADS, NegbinWork* WORK = nullptr);

// NBNEWTRAPH(NCOL, NOBS, OLDBETA, OFFSET, ITER, COV, BETA, Y, X, WARN, LL,
// IERR, MU, DEBUG, LDX): one full Newton step from OLDBETA (0..NCOL) to BETA;
// COV (leading dimension 101, indices 0..NCOL) receives the inverse
// information, MU (NOBS) the fitted means, LL the log-likelihood at OLDBETA.
// IERR (out): digamma or trigamma failed at 1/alpha (their messages), the
// information is not positive definite (errors 216 and 160) or its factor
// is singular (errors 217 and 218), or the work matrix of the covariance
// cannot be had (ALLERR with the tag "triselfmult"); then BETA and COV are
// untouched.
void NBNEWTRAPH(int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG,
                int LDX = MAXDYADS, NegbinWork* WORK = nullptr);

}  // namespace kebo
