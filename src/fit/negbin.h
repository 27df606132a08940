// Negative binomial (NB2) regression by Newton-Raphson on the exact observed
// information: count y with mean mu = exp(offset + x'b) and variance
// mu + alpha mu^2, alpha estimated with the coefficients.
#pragma once

#include "kebo_limits.h"

namespace kebo {

// NEGBI(CONVTOL, MAXIT, NCOL, NOBS, ITER, CONVERGED, KAPPA, LL, BETA, OFFSET,
// X, Y, SEB, WARN, IERR, DEBUG, LDX):
//   BETA (in/out, 0..NCOL): ln alpha and the coefficients of the columns of X;
//     start values in, estimates out.
//   OFFSET, Y (in, NOBS values each): offsets and counts (non-negative).
//   X (in, leading dimension LDX, columns 1..NCOL).
//   ITER (out): Newton steps taken (at least one); CONVERGED (out): every
//     parameter changed by at most CONVTOL in the last step; MAXIT: steps at
//     most.
//   KAPPA (out): alpha = exp(BETA(0)); SEB (out, 0..NCOL): standard errors of
//     ln alpha and the coefficients from the inverse observed information.
//   LL (out): the log-likelihood without its term -sum ln(y!).
// LL and SEB belong to the parameters at the start of the last step; BETA is
// one step further. IERR (out): a step failed (digamma or trigamma at 1/alpha,
// error 160 when the information is not positive definite, 218 when it is
// singular); BETA then keeps the last completed step and KAPPA, SEB are not
// set. At the iteration limit CONVERGED is false and IERR false. With DEBUG
// each step is traced in the log.
void NEGBI(double CONVTOL, int MAXIT, int NCOL, int NOBS, int& ITER, bool& CONVERGED, double& KAPPA, double& LL,
           double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN, bool& IERR,
           bool DEBUG, int LDX = MAXDYADS);

// NBNEWTRAPH(NCOL, NOBS, OLDBETA, OFFSET, ITER, COV, BETA, Y, X, WARN, LL,
// IERR, MU, DEBUG, LDX): one Newton step from OLDBETA (0..NCOL) to BETA; COV
// (leading dimension 101, indices 0..NCOL) receives the inverse information,
// MU (NOBS) the fitted means, LL the log-likelihood at OLDBETA. On failure
// BETA and COV are untouched.
void NBNEWTRAPH(int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG,
                int LDX = MAXDYADS);

// Leading dimension of the covariance and information matrices.
inline constexpr int NB_LD = MAXCOEF + 1;

}  // namespace kebo
