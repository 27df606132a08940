// DCTGLM, the numerical library's generalized linear model call: glm_fit
// (numlib/glm.h) with the log lines of the library's printing levels.
#pragma once

#include "numlib/glm.h"

namespace kebo {

// DCTGLM(NOBS, NCOL, X, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, INFIN, MAXIT, EPS,
//        NEF, NVEF, INDEF, INIT, IPRINT, NCOEF, COEF, LDCOEF, ALGL, COV, LDCOV,
//        XMEAN, CASE, LDCASE, GR, IADD, NRMISS, MISSVAL)
// Fits a generalized linear model by maximum likelihood and returns its status.
// The arguments keep the order of the numerical library's call; the library's
// lower-endpoint (ILT), censoring (ICEN), intercept (INTCEP) and classification
// arguments (NCLVAR, INDCL, MAXCL, NCLVAL, CLVAL) are not taken, because every
// caller passes none: responses are point observations, the design carries its
// own constant column, and every effect is one column. MISSVAL is added last.
//
// In:
//   NOBS, NCOL    rows and columns of X in use (NOBS >= 0, NCOL >= 1).
//   X             the data, column-major with leading dimension LDX >= NOBS,
//                 indexed from 1; never changed.
//   MODEL         0 Poisson, log link: mean = N exp(eta), N the exposure from
//                   column IPAR (1 when IPAR = 0);
//                 1 negative binomial with known shape theta from column IPAR
//                   (1 when IPAR = 0), log link, variance mu + mu^2/theta (the
//                   family of R's MASS::negative.binomial(theta));
//                 2 logarithmic series P(y) = -p^y / (y ln(1-p)), y = 1, 2, ...,
//                   logit(p) = eta; mean -p / ((1-p) ln(1-p));
//                 3 logit, 4 probit, 5 complementary log-log (p = 1-exp(-exp(eta))):
//                   binomial with N trials from column IPAR (1 when IPAR = 0),
//                   the response being the number of successes.
//   IRT           the response column (1..NCOL).
//   IFRQ          the frequency column (0: every row counts once). A frequency
//                 f multiplies the row's log-likelihood; 0 leaves the row out of
//                 the fit without counting it as missing.
//   IFIX          the offset column, added to the linear predictor (0: none).
//   IPAR          the distribution-parameter column (0: none), read by models
//                 0, 1, 3, 4, 5 as told above and not read by model 2.
//   INFIN         0: infinite estimates are removed; otherwise they are not.
//                 Infinite estimates show as rows whose fitted value has come
//                 within 1e-10 of the end of the range where the row's response
//                 lies (a zero count, no successes, all successes, a series value
//                 of 1) and whose linear predictor keeps moving towards it, three
//                 iterations running, without slowing down (or when the
//                 information becomes singular, or the iteration limit is
//                 reached, with rows there). Such rows are left out and the rest
//                 fitted again, until no row diverges. A real infinite estimate
//                 leaves some effect inestimable on the rows left (its direction
//                 changes nothing there); when none does, the rows only lay far
//                 out at a finite maximum and are taken back, and all rows are
//                 fitted on without looking for divergence. With removal the
//                 rows stay out (IADD 0, counted in NRMISS, their limit
//                 log-likelihood 0 kept) and the effects the rows left cannot
//                 determine are reported as aliased (below); without removal
//                 the fit fails with INFINITE_ESTIMATES. Every row diverging
//                 (complete separation) fails either way.
//   MAXIT         iteration limit (>= 0) of each fit (a fit after rows were left
//                 out counts afresh). 0: no iteration; the table and the
//                 log-likelihood are evaluated at the start coefficients (those
//                 of COEF with INIT = 1, else zero).
//   EPS           convergence: every row's linear predictor changed in the last
//                 step by at most EPS * max(1, |eta|). Values below 1e-10 (zero,
//                 negative or not a number included) are taken as 1e-10.
//   NEF, NVEF, INDEF  the effects: NEF >= 0 of them, effect i being the single
//                 column INDEF(i) (NVEF(i) must be 1). INDEF may not name the
//                 response, frequency, offset or parameter column. A null NVEF
//                 means all 1, a null INDEF means effect i = column i.
//   INIT          1: COEF(i, 1), i = 1..NEF, are the start values (a value equal
//                 to MISSVAL or not finite starts at 0); otherwise our own start
//                 values (from the responses, as R's glm does). When a fit from
//                 given start values fails, it is repeated once from our own.
//   IPRINT        DCTGLM only: 0 nothing but failures in the log; 1 also notes on
//                 left-out rows, aliased effects and the coefficient table; 2 also
//                 the iterations.
//   MISSVAL       the missing code written for what cannot be estimated.
// Out (pointers may be null where said):
//   NCOEF         the number of estimated coefficients: NEF less the aliased
//                 effects (those whose column is a linear combination of earlier
//                 effects' columns over the rows in the fit); 0 on failure.
//   COEF          NEF rows by 4 columns, leading dimension LDCOEF >= NEF: per
//                 effect the estimate, its standard error (square root of the
//                 diagonal of the inverse Fisher information at the estimate),
//                 z = estimate / standard error and the two-sided normal p-value
//                 of z. An aliased effect, and every effect of a failed fit, has
//                 MISSVAL in all four.
//   ALGL          the log-likelihood with all its constant terms (-ln y!, the
//                 binomial coefficients, the negative binomial gamma terms, -ln y
//                 of the series), frequency-weighted; GLM_FAILED_LOGLIK on failure.
//   COV           (may be null) NEF x NEF, leading dimension LDCOV >= NEF: the
//                 inverse information; rows and columns of aliased effects MISSVAL.
//   XMEAN         (may be null) NEF: frequency-weighted means of the effects'
//                 columns over the rows in the fit; MISSVAL after a failure.
//   CASE          (may be null) NOBS x 5, leading dimension LDCASE >= NOBS, per
//                 row: 1 fitted mean mu (expected count or successes), 2 the raw
//                 residual y - mu, 3 the Pearson residual (y - mu)/sqrt(var),
//                 4 the linear predictor (offset included), 5 the variance of y
//                 at the fit. A row left out as missing, and every row of a failed
//                 fit, has MISSVAL in all five; a row left out for an infinite
//                 estimate has its limit: mu = y, residuals 0, variance 0, and
//                 MISSVAL as its linear predictor.
//   GR            (may be null) NEF: the last change of the estimates (0 after no
//                 iteration); MISSVAL for aliased effects and after a failure.
//   IADD          (may be null) NOBS: 1 for a row in the fit, 0 for a row left out
//                 (not written after BAD_ARGUMENTS or ALLOC_FAILED).
//   NRMISS        rows left out: those with a value that is not a finite number
//                 in a column the model reads, and those left out for infinite
//                 estimates.
// Failures (the status; each is written to the log as one line):
//   BAD_ARGUMENTS: MODEL outside 0..5, a column number outside its range or the
//     response, frequency, offset or parameter columns sharing a column, NVEF(i)
//     other than 1, an effect naming a non-effect column, an extent too small,
//     NOBS, NEF or MAXIT negative. Only NCOEF (0), ALGL and NRMISS (0) are written.
//   BAD_DATA: a negative frequency; a response below 0 (models 0, 1, 3-5), below
//     1 (model 2) or above the trials (3-5); trials, shape or exposure not above 0.
//   NO_ROWS, NO_CONVERGENCE, SINGULAR_INFORMATION, INFINITE_ESTIMATES: as named.
//   ALLOC_FAILED: also reported through ALLERR with the tag "DCTGLM".
//   After these the outputs hold the failure values told above.
// Method: the first step is iteratively reweighted least squares from the
// start values of R's glm; then Newton-Raphson steps with the observed
// information, Fisher scoring where that is not positive definite (McCullagh
// and Nelder, Generalized Linear Models, 2nd ed., sec. 2.5), each step halved
// while it lowers the log-likelihood; normal equations scaled to unit diagonal
// and solved by Cholesky. The standard errors come from the Fisher (expected)
// information, as R's summary.glm gives them.
GlmStatus DCTGLM(int NOBS, int NCOL, const double* X, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR,
                 int INFIN, int MAXIT, double EPS, int NEF, const int* NVEF, const int* INDEF, int INIT, int IPRINT,
                 int& NCOEF, double* COEF, int LDCOEF, double& ALGL, double* COV, int LDCOV, double* XMEAN,
                 double* CASE, int LDCASE, double* GR, int* IADD, int& NRMISS, double MISSVAL);

}  // namespace kebo
