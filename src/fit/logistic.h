// The module LOGISTIC_REGRESSION: logistic regression of grouped binomial
// data by iteratively reweighted least squares (after A. J. Miller's logistic
// regression on AS 274), each least-squares step solved by Householder QR.
// LOGISTIC writes the fit's notes and messages; the arithmetic is
// fit/logistic_fit.h.
#pragma once

#include "fit/logistic_fit.h"

namespace kebo::LOGISTIC_REGRESSION {

// LOGISTIC(BIGBETA, LDX, STARTVALS, QUIET, MAXIT, DEVTOL, DEBUG, VERBOSE,
//          NROW, X, IERR, NPRED, S, N, PEARSON, DEV, NDF, BETA, SEBETA,
//          IFAULT, COV_BETA, FIT, STDRES)
// Fits logit P(i) = BETA(0) + sum over j of BETA(j) X(i, j) to S(i) successes
// of N(i) trials (in; rows i = 1..NROW) by maximum likelihood. X (in; leading
// dimension LDX) holds the K = NPRED predictors in columns 1..K; the intercept
// is the procedure's own. BETA, SEBETA (out) and STARTVALS (in; may be BETA
// itself) are indexed 0..K, intercept first.
// Each iteration solves the weighted least-squares problem of the rows
// q (1, X(i, 1..K)), weights WT(i) and responses S/N - P, q = P(1-P), by the
// QR kernel (matrix/qr.h) for the step; a column collinear by its rank rule
// is a linear dependency (fault 6). Departures from textbook scoring, kept on
// purpose: the first iteration uses q = 0.25 and fitted values that leave out
// the intercept's start value; the weights carried into the second iteration
// are the square roots of N/(P(1-P)); from iteration 3 a trial whose deviance
// exceeds HALVING_FACTOR x the last one has its step halved (without limit;
// a NaN deviance is accepted); convergence needs iteration 3 at least and a
// deviance decrease below DEVTOL (in) (a rise within the factor counts too).
// Fitted probabilities are kept inside [P_FLOOR, 1 - P_FLOOR].
// After each iteration that has not converged, RANGE(j) |BETA(j)| > BIGBETA
// (in) means a coefficient tending to infinity: fault 10 when the data are
// completely separated (below), else fault 7 without QUIET (in); with QUIET a
// positive BETA(j) above BIGBETA whose predictor's range exceeds 100 is
// limited to BIGBETA.
// Complete separation: every row with trials is all successes or all
// failures and the current linear predictor is positive on the first and
// negative on the second. Then no maximum exists and the estimates diverge;
// that is fault 10 (FAULT_SEPARATED), tested where a coefficient tends to
// infinity and where the fit would otherwise end (convergence or the
// iteration limit), so that a separated fit is never reported as converged,
// with or without QUIET.
// At convergence (IFAULT 0) and at the iteration limit (IFAULT 8), from the
// factor of the last iteration: PEARSON (out), the Pearson chi-square over
// both cells of each row, sum (S - NP)^2 / (NP(1-P)); DEV (out) the deviance
// of the last accepted coefficients; when NDF > 0 the standard errors SEBETA
// and covariances COV_BETA of the dispersion max(VAR, 1), VAR the residual
// mean square of the weighted fit over NDF (the covariance VAR (X'WX)^-1 from
// the triangular factor, unscaled when VAR >= 1; SEBETA = -99.0
// (LSQ::NO_STANDARD_ERROR) where there is none, and all -99.0 when VAR <= 0);
// when NDF = 0, SEBETA = -99.0 throughout. COV_BETA (out, optional; (K+1) x (K+1), leading
// dimension K+1, indices from 0) gets the full symmetric matrix;
// FIT(1..NROW) (out, optional) the fitted probabilities; STDRES(1..NROW)
// (out, optional) the standardised residuals (S - NP)/sqrt((1 - h) NP(1-P)),
// h the row's leverage in the weighted fit (its weight N/(P(1-P)) times
// the unit-weight leverage qr_leverage of its row).
// NDF (out) = NROW - K - 1 is always set. IFAULT (out): 0 converged;
// 1 NROW < 2 or NDF < 0; 2 some N < 0; 3 some S < 0; 4 some S > N (each
// test over all rows before the next); 5 a constant predictor (BETA(0..j)
// copied from the start values; the largest value of a column is taken as at
// least XMAX_FLOOR); 6 a linear dependency found by the rank rule (coefficients of
// the last accepted iteration; with VERBOSE or DEBUG each dependent predictor
// j gets the log line (A,I6,A) " Variable number ", j, " is linearly
// dependent upon earlier variables"); 7 and 8 see above (coefficients and DEV
// of the last accepted iteration); 9 the work storage could not be had
// (reported by ALLERR with the tag "Logistic regression", which sets IERR);
// 10 complete separation (coefficients of the last accepted iteration, no
// standard errors).
// PEARSON and SEBETA are written at convergence and at fault 8 only.
// The overflow guard: a linear predictor above ETA_LIMIT ends the call
// without QUIET with error 225 (IERR set, IFAULT 0); with QUIET it becomes
// ETA_CLAMP, and the log gets "Predictions grew too large." while notes are
// on. Notes are on with DEBUG, and with VERBOSE until the first coefficient
// tending to infinity, which (like every later one with DEBUG) gets the log
// line (A,I4,A) " Coefficient for variable no.", j, " tending to infinity".
// IERR (in/out) is otherwise left as it was. Rows with N(i) = 0 carry no
// information: weight 0, no deviance or Pearson term, standardised residual
// 0 (they still count in NROW). LDX is the leading dimension of X.
void LOGISTIC(double BIGBETA, int LDX, const double* STARTVALS, bool QUIET, int MAXIT, double DEVTOL, bool DEBUG,
              bool VERBOSE, int NROW, const double* X, bool& IERR, int NPRED, const int* S, const int* N,
              double& PEARSON, double& DEV, int& NDF, double* BETA, double* SEBETA, int& IFAULT,
              double* COV_BETA = nullptr, double* FIT = nullptr, double* STDRES = nullptr);

}  // namespace kebo::LOGISTIC_REGRESSION
