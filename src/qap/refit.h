// One regression-type model refitted by its model code on a given design:
// the effect description of the library fitter (SETNEFS), the silent refit
// kernel (all_mods_fit) with the work storage a permutation loop keeps, and
// residuals of a linear predictor (MAKE_RESID). ALL_MODS, the refit with the
// fitters' messages, is in qap/refit_dialogue.cpp.
#pragma once

#include <vector>

#include "fit/logistic_fit.h"
#include "fit/negbin_fit.h"
#include "fit/ols_fit.h"
#include "fit/poisson_fit.h"
#include "matrix/qr.h"
#include "numlib/glm.h"

namespace kebo {

// RESID(1) on return when the fit gave no residuals.
inline constexpr double NO_RESIDUALS = -9999.0;
// The refit's tolerance of the logistic module, the alternate Poisson fitter
// and the library fitter: the single-precision 0.001.
inline constexpr double REFIT_TOL = 0.0010000000474974513;

// SETNEFS(NEF, NCOL, WTVAR, OFFVAR, NVEF, INDEF, PARMCOL, COMPRESSDATA,
//         NCOLSAVE)
// NEF (out) = NCOL - 1, one less when OFFVAR > 0, one less when PARMCOL > 0;
// NCOLSAVE (out) = NCOL (in/out) on entry, the response column; then with
// COMPRESSDATA NCOL grows by 1 (the frequency column), otherwise NEF falls
// by 1 when WTVAR > 0. NVEF(i) = 1 and INDEF(i) = i for i = 1..NEF (indexed
// from 1: element i at [i-1]).
void SETNEFS(int& NEF, int& NCOL, int WTVAR, int OFFVAR, int* NVEF, int* INDEF, int PARMCOL, bool COMPRESSDATA,
             int& NCOLSAVE);

// MAKE_RESID(X, Y, LDX, MAXCOL, NOBS, NCOL, B, MODEL, CONSTLAST, RESID)
// RESID(i) = Y(i) - sum over j = 1..NCOL of B(j) X(i, j), i = 1..NOBS (X:
// leading dimension LDX). With CONSTLAST, B(NCOL+1) is the constant's
// coefficient and is added to every fitted value (NCOL + 1 must not exceed
// MAXCOL). MODEL is not read.
void MAKE_RESID(const double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL, const double* B, int MODEL,
                bool CONSTLAST, double* RESID);

// refit_start_values(QR, BSAVE, METHOD, X, Y, LDX, NOBS, NK, START)
// Start values of the first NK columns of X (leading dimension LDX, rows
// 1..NOBS) into START(1..NK) (at [0..NK-1]) as DOSTART makes them, without
// messages: 1 least squares of Y in QR (the caller's), 2 random, 4 the last
// fit's BSAVE(1..NK) (BSAVE: element 0 first), otherwise ones. False when the
// least-squares start fails.
bool refit_start_values(QrWork& QR, const double* BSAVE, int METHOD, const double* X, const double* Y, int LDX,
                        int NOBS, int NK, double* START);

// The work storage of the refits, owned by the caller: a permutation loop
// keeps one per analysis and, once it is prepared, all_mods_fit allocates
// nothing of its own. Coefficient vectors of the own fitters are indexed
// 0..MAXCOL (element 0 the logistic intercept or ln alpha).
struct AllModsWork {
  int ldx = 0, maxcol = 0;
  QrWork qr;  // least squares, also for start values
  LOGISTIC_REGRESSION::LogisticWork logistic;
  PoissonWork poisson;
  NegbinWork negbin;
  GlmWork glm;
  std::vector<int> miadd, onevec, inty;             // LDX each
  std::vector<int> nvef, indef;                     // MAXCOL + 1
  std::vector<double> bstart, btorvel, seb, bsave;  // MAXCOL + 1
  std::vector<double> coef;                         // MAXCOL x 4
  std::vector<double> cov;                          // MAXCOL x MAXCOL
  std::vector<double> xmean, gr;                    // MAXCOL
  std::vector<double> cases;                        // LDX x 5
  std::vector<double> offset_zero;                  // LDX zeros: the offset when none is given
  // Sizes the storage for LDX rows and MAXCOL columns (grows only). Throws
  // std::bad_alloc when it cannot be had.
  void prepare(int LDX, int MAXCOL);
};

// Which step of a refit failed.
enum class AllModsFailure {
  NONE = 0,
  STORAGE,   // the work storage could not be had
  OLS,       // model 6: the least-squares design is collinear
  START,     // the least-squares start values could not be computed
  LOGISTIC,  // the logistic module failed (fault code in ifault)
  POISSON,   // the alternate Poisson fit failed (its status in poisson_status)
  NEGBIN,    // the negative binomial fit failed
  GLM,       // the library fitter failed (its status in glm_status)
};

// What a refit did, for ALL_MODS's messages and for the permutation loop.
// The fitters' reports keep their storage from one refit to the next.
struct AllModsReport {
  AllModsFailure failure = AllModsFailure::NONE;
  int start_columns = 0;  // columns of the least-squares start (START)
  int npred = 0;          // predictors handed to the logistic module
  bool at_limit = false;  // the fit stopped at its iteration limit
  int ncoef = 0;          // coefficients copied into B
  int ifault = 0;         // the logistic module's fault code
  LOGISTIC_REGRESSION::LogisticStatus logistic_status = LOGISTIC_REGRESSION::LogisticStatus::CONVERGED;
  PoissonStatus poisson_status = PoissonStatus::CONVERGED;
  NegbinStatus negbin_status = NegbinStatus::CONVERGED;
  GlmStatus glm_status = GlmStatus::OK;
  LOGISTIC_REGRESSION::LogisticReport logistic;
  PoissonReport poisson;
  NegbinReport negbin;
  GlmReport glm;
};

// The arguments of a refit that stay the same through an analysis.
struct AllModsSettings {
  int WTVAR = 0, OFFVAR = 0, PARMCOL = 0;  // frequency, offset, parameter columns (0: none)
  bool COMPRESSDATA = false;
  bool ALTLOG = false;    // logit goes to the logistic module
  int STARTMETHOD = 1;    // start values: 1 least squares, 2 random, 4 the last fit, else ones
  bool FIRSTFIT = false;  // the observed fit (the logistic module's notes)
  double BIGBETA = 0.0;   // largest coefficient the logistic module allows
  int MAXIT = 30;
  bool PARMCONV = false;  // the alternate Poisson fitter's criterion
  bool WARN = false;
  bool DEBUG = false;              // the logistic module keeps its notes for the log
  double MISSVAL = -99.0;          // the library fitter's code for what cannot be estimated
  const double* OFFSET = nullptr;  // model 11: NOBS offsets (nullptr: none)
};

// all_mods_fit: ALL_MODS without any message. The design X (in; leading
// dimension LDX, rows 1..NOBS, columns 1..NCOL) and response Y (in) are
// fitted by MODEL:
// - 6: least squares of Y on the NCOL columns; B(1..NCOL).
// - otherwise SETNEFS first (NCOL may grow, NEF and NCOLSAVE set), then
// - 3 with ALTLOG: the logistic module on the effects 1..NEF. When effect NEF
//   is a constant column of ones (the design builder puts the constant last
//   for this model) it is the module's own intercept: NEF - 1 predictors, the
//   constant's coefficient last in B; otherwise NEF predictors and the
//   module's intercept as an extra last coefficient. Start values by
//   STARTMETHOD on the effects; successes = Y truncated, one trial per row;
//   quiet; deviance tolerance REFIT_TOL. LL = -0.5 x deviance.
// - 11: the negative binomial fitter with the offsets, start values by
//   STARTMETHOD on all NCOL columns and ln alpha 0; B(1..NCOL) the
//   coefficients and B(NCOL+1) ln alpha; LL its log-likelihood.
// - 13: the alternate Poisson fitter on the NCOL columns (after SETNEFS);
//   NEF = NCOL; LL = minus the fitter's sum.
// - 0 to 5 otherwise: the library fitter (DCTGLM's arithmetic) with response
//   column NCOLSAVE, the frequency, offset and parameter columns, infinite
//   estimates not removed, tolerance REFIT_TOL, the library's own start
//   values; B(1..NEF) and RESID(i) = the raw residual of row i.
// B (out; MAXCOL) and RESID (out; NOBS) are written on success only, with
// RESID(1) = NO_RESIDUALS unless the library gave residuals; NBFLAG1 (out)
// is set on the logistic path. Returns false, with REPORT.failure, when the
// fit failed (a coefficient table from a failed fit is never copied).
// The coefficients of the own fitters are kept in WORK.bsave for the "last
// fit" start method. WORK must have been prepared for LDX and MAXCOL.
bool all_mods_fit(AllModsWork& WORK, const double* X, const double* Y, int MODEL, int NOBS, int& NCOL, int LDX,
                  int MAXCOL, double* B, int& NEF, int& NCOLSAVE, bool& NBFLAG1, double& LL, double* RESID,
                  const AllModsSettings& SETTINGS, AllModsReport& REPORT);

// ALL_MODS(X, Y, MODEL, NOBS, NCOL, LDX, MAXCOL, B, DEBUG, IERR, NEF, WTVAR,
//          OFFVAR, NVEF, INDEF, PARMCOL, COMPRESSDATA, NCOLSAVE, ALTLOG,
//          STARTMETHOD, FIRSTFIT, NBFLAG1, NBFLAG2, BIGBETA, MAXIT, LL, WARN,
//          PARMCONV, RESID, MISSVAL, OFFSET, WORK)
// all_mods_fit with the fitters' messages: least squares as MULTREG gives
// them (WARN: error 159; DEBUG: error 221 and "Error inverting matrix"); a
// failed least-squares start as DOSTART (the rank test over the start
// columns: error 166 with WARN when they are dependent; error 152 with
// FIRSTFIT); the logistic module's notes (log; with DEBUG, or FIRSTFIT until
// the first coefficient tending to infinity) and, with WARN, the
// coefficient table's fault messages as FIXTORVEL gives them; the alternate
// Poisson and negative binomial fitters' numbered messages; the library
// fitter's failure line (log). Failed storage: ALLERR, tag "ALL_MODS".
// IERR (out) is cleared on entry and set when the fit failed. RESID(1) =
// NO_RESIDUALS whenever no residuals were produced. NVEF and INDEF (out,
// MAXCOL) receive the effect description. WORK (optional) is the caller's
// work storage; without it the call has its own.
void ALL_MODS(const double* X, const double* Y, int MODEL, int NOBS, int& NCOL, int LDX, int MAXCOL, double* B,
              bool DEBUG, bool& IERR, int& NEF, int WTVAR, int OFFVAR, int* NVEF, int* INDEF, int PARMCOL,
              bool COMPRESSDATA, int& NCOLSAVE, bool ALTLOG, int STARTMETHOD, bool FIRSTFIT, bool& NBFLAG1,
              bool NBFLAG2, double BIGBETA, int MAXIT, double& LL, bool WARN, bool PARMCONV, double* RESID,
              double MISSVAL, const double* OFFSET = nullptr, AllModsWork* WORK = nullptr);

}  // namespace kebo
