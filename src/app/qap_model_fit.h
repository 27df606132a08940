// The fit of one QAP model with a dependent variable on a built design, by
// its model code: least squares (6), the logistic module (3 with ALTLOG),
// negative binomial (11), the alternate Poisson fitter (13) and the library
// fitter (0 to 5 otherwise). fit_observed is the observed fit with the
// fitters' messages; refit_model is a permutation's refit through the silent
// kernels, on work storage the run keeps, so the loop allocates nothing once
// the storage has its size.
#pragma once

#include <vector>

#include "app/qap_run.h"
#include "fit/logistic_fit.h"
#include "fit/negbin_fit.h"
#include "fit/poisson_fit.h"
#include "kebo_limits.h"
#include "matrix/qr.h"
#include "numlib/glm.h"

namespace kebo {

// Leading dimension of the coefficient table COEF (estimate, S.E., z, p).
inline constexpr int COEF_LD = MAXCOEF;

// A built design as the fits read it (qap/design.h gives the layout).
struct FitDesign {
  const double* X = nullptr;  // LDX x (NCOLBUILT + 1 when COMPRESSED), column-major
  int LDX = 0;
  int NOBS = 0;
  int NCOLBUILT = 0;               // columns built (the frequency column of compression not counted)
  int NIVCOL = 0;                  // independent-variable columns (the first ones)
  const double* Y = nullptr;       // response of each row (models 6, 11, 13 and the logistic module)
  const double* OFFSET = nullptr;  // model 11: the offset of each row (nullptr: zeros)
  int WTVAR = 0;                   // weight or frequency column (0: none)
  int OFFVAR = 0;                  // offset column (library fitter only; 0: none)
  int PARMCOL = 0;                 // trials or distribution-parameter column (0: none)
  bool COMPRESSED = false;         // rows merged; column NCOLBUILT + 1 holds the frequencies
};

// The settings of the fits, read once per analysis.
struct FitSettings {
  int MODEL = 6;
  bool ALTLOG = false;     // logit by the logistic module
  int STARTMETHOD = 1;     // start values: 1 least squares, 2 random, 4 the last fit, else ones
  double BIGBETA = 100.0;  // largest coefficient the logistic module allows
  bool HANDLE = false;     // the logistic module limits large coefficients (its QUIET switch)
  int MAXIT = 30;          // iteration limit
  double CONVTOL = 0.001;  // convergence criterion
  int INFOPT = 0;          // library fitter: 0 infinite estimates removed, else kept
  int IMSLLEV = 0;         // library fitter's print level (observed fit)
  bool WARN = false;       // the fitters' warnings (observed fit)
  bool PARMCONV = false;   // the alternate Poisson fitter's criterion
  bool DEBUGREG = false;   // least squares and start values trace (observed fit)
  bool DEBUGNB = false;    // negative binomial trace (observed fit)
  bool DEBUGPOIS = false;  // Poisson trace (observed fit)
  double MISSVAL = -99.0;  // the library fitter's code for what cannot be estimated
};

// What a fit gave.
struct FitOutcome {
  RefitTrouble trouble = RefitTrouble::NONE;
  int NEF = 0;            // coefficients in B
  int NCOEFSENT = 0;      // effects handed to the fitter
  int NCOEFEST = 0;       // coefficients estimated
  int NRMISS = 0;         // rows the library fitter left out
  double LL = 0.0;        // log-likelihood (not for least squares)
  bool converged = true;  // false: stopped at its iteration limit
};

// The work storage of the fits: one per analysis.
struct FitWork {
  QrWork qr;
  LOGISTIC_REGRESSION::LogisticWork logistic;
  PoissonWork poisson;
  NegbinWork negbin;
  GlmWork glm;
  std::vector<double> bstart, btorvel, seb, bsave;  // 0..MAXCOEF
  std::vector<double> coef;                         // COEF_LD x 4: the last fit's table
  std::vector<double> cov, xmean, gr, cases;        // the library fitter's further outputs
  std::vector<int> iadd, onevec, inty;              // per row
  std::vector<double> zeros;                        // per row: the offset when none is given
  std::vector<int> nvef, indef;                     // the effects of the library fitter
  // The kernels' reports, kept so that a refit allocates nothing once they have grown.
  GlmReport glm_report;
  LOGISTIC_REGRESSION::LogisticReport logistic_report;
  NegbinReport negbin_report;
  PoissonReport poisson_report;
  bool have_table = false;  // coef holds a fit (the library fitter starts from it)
  // Least squares: qr holds the factor of a design whose rows do not change
  // between refits, so a refit only solves for the new response.
  bool factored = false;
  // Set by the permutation run when every refit has the design of the last
  // one but for the response (the rows kept): the likelihood refits then
  // keep what depends only on the design (the library fitter's copy of it
  // with its checks, rows, row constants and aliasing test; the factor of
  // the least-squares start values of the logistic module and the negative
  // binomial fitter; the logistic module's ranges of the predictors).
  // fit_observed clears it.
  bool keep_design = false;
  bool design_read = false;     // with keep_design: a refit has read the design
  bool start_factored = false;  // with keep_design: qr holds the start values' factor
  // Set by the permutation run: the library fitter's refits leave out what
  // the run never reads (covariance, means, case statistics, gradient, rows
  // used, the iteration trace; a logit refit sums its log-likelihood only
  // where a step's test needs it: GlmWork::lean); the estimates and the
  // outcome are the same.
  bool lean_refits = false;
  // Sizes the storage for LDX rows; grows only. Throws std::bad_alloc.
  void prepare(int LDX);
  // Start method 4 starts a fit from the estimates of the last fit (bsave),
  // which may have been made in another analysis's storage: W's are taken
  // into this storage (sized as prepare sizes it).
  void carry_last_estimates(const FitWork& W);
  double COEF(int k, int c) const { return coef[static_cast<std::size_t>((k - 1) + (c - 1) * COEF_LD)]; }
};

// The effects of the library fitter: every column before the response except
// the offset, weight (or frequency) and parameter columns, in column order,
// so that the offset never becomes an ordinary column. INDEF (out, from
// element 0) receives their columns; returns their number. RESPONSE (out):
// the response column (the last built column, or the one before the
// distribution parameter of model 1).
int glm_effects(const FitDesign& D, int MODEL, int* INDEF, int& RESPONSE);

// The observed fit with the fitters' messages (MULTREG; DOSTART1, LOGISTIC
// and FIXTORVEL; DOSTART1, NEGBI and FIXTORVEL; DOPOISS and FIXTORVEL;
// DCTGLM with start values of its own). B (out, MAXCOEF) receives the
// coefficients and WORK.coef their table. Returns false when the fit failed.
bool fit_observed(FitWork& WORK, const FitDesign& D, const FitSettings& S, double* B, FitOutcome& OUT);

// A permutation's refit through the silent kernels with the same settings,
// the library fitter starting from the table of the previous fit; least
// squares on WORK's factor when WORK.factored is set. BPERM
// (out, MAXCOEF) receives the coefficients on success. The trouble says
// what failed (RefitTrouble::NONE for a result, one at its iteration limit
// included). With WORK.lean_refits the library fitter's OUT.LL is the
// log-likelihood only where the fitter summed it (otherwise not a number).
RefitTrouble refit_model(FitWork& WORK, const FitDesign& D, const FitSettings& S, double* BPERM, FitOutcome& OUT);

// After a refit that took the run's failure exit (RefitTrouble::FIT): the
// fitter's own messages, as its printing routine gives them (the numbered
// messages of the negative binomial and alternate Poisson fitters; the
// logistic module's fault as FIXTORVEL reports it with WARN, or error 225),
// then the line that the run ends without results.
void report_refit_failure(FitWork& WORK, const FitSettings& S);

}  // namespace kebo
