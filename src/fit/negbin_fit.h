// Negative binomial (NB2) regression by Newton-Raphson on the exact observed
// information, without any message: the arithmetic of NEGBI and NBNEWTRAPH
// (fit/negbin.h). Count y with mean mu = exp(offset + x'b) and variance
// mu + alpha mu^2, alpha estimated with the coefficients.
#pragma once

#include <vector>

#include "fit/gamma_family.h"
#include "kebo_limits.h"

namespace kebo {

// Leading dimension of the covariance and information matrices (indices
// 0..NCOL, so element (i, m) lies at i + m*NB_LD).
inline constexpr int NB_LD = MAXCOEF + 1;

// The work storage of the fits: the caller owns one and passes it to each
// fit, so that refits allocate nothing (a refit loop keeps one per analysis,
// and two analyses can fit side by side).
struct NegbinWork {
  std::vector<double> oldbeta = std::vector<double>(NB_LD, 0.0);  // the accepted parameters
  std::vector<double> next = std::vector<double>(NB_LD, 0.0);     // their full Newton step's end
  std::vector<double> cov = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> trial = std::vector<double>(NB_LD, 0.0);       // a trial point of the line search
  std::vector<double> trial_next = std::vector<double>(NB_LD, 0.0);  // its Newton step's end
  std::vector<double> trial_cov = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> step = std::vector<double>(NB_LD, 0.0);
  std::vector<double> covtemp = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> betatemp = std::vector<double>(NB_LD, 0.0);
  std::vector<double> g = std::vector<double>(NB_LD, 0.0);
  std::vector<double> mu = std::vector<double>(MAXDYADS, 0.0);  // grows to NOBS when that is more
  DigammaSaved digamma;                                         // the digamma term counts
};

enum class NegbinStatus {
  CONVERGED = 0,     // the full Newton step moved no parameter by more than CONVTOL
  ITERATION_LIMIT,   // MAXIT steps taken: the last iterate is returned (not a failure)
  SPECIAL_FUNCTION,  // digamma or trigamma failed at 1/alpha of the start (their messages)
  NOT_CONCAVE,       // the information is not positive definite (errors 216 and 160)
  SINGULAR,          // its factor is singular (errors 217 and 218)
  NO_ASCENT,         // 30 halvings found no step that does not lower the log-likelihood (error 160)
  ALLOC_FAILED,      // the work matrix of the covariance (tri_self_mult) could not be had
};

// What a fit did. `messages` are the numbered messages its printing routine
// gives, in order (the special functions' warnings 64 and 65 only with WARN).
struct NegbinReport {
  NegbinStatus status = NegbinStatus::CONVERGED;
  int iterations = 0;           // Newton steps taken (NEGBI's ITER)
  bool restarted = false;       // the start was not concave: restarted from the Poisson fit
  bool at_start = false;        // the failure came at the start values (BETA keeps them)
  int halvings = 0;             // step halvings over the whole fit
  bool special_failed = false;  // NBNEWTRAPH's IERR from the special functions of its last call
  std::vector<int> messages;
};

// The DEBUG trace of a fit, called as the fit runs (the printing routine
// writes its log lines from these). Parameter vectors are indexed 0..K.
class NegbinTrace {
 public:
  enum class Params { START, RESTART, STEP_START, SUMS, STEP_END };
  enum class Matrix { INFORMATION, CHOLESKY, INVERSE, COVARIANCE };
  virtual ~NegbinTrace() = default;
  virtual void params(Params point, int ITER, const double* values, int K) = 0;
  virtual void mean(int row, double MU) = 0;
  virtual void matrix(Matrix point, const double* values, int n, int ld) = 0;
  // A numbered message at the moment it arises (also kept in the report).
  virtual void message(int number) = 0;
};

// The fit of NEGBI (fit/negbin.h gives the method and the arguments' roles);
// WORK (in/out) the caller's work storage. ITER is the report's iterations.
// BETA, KAPPA, LL and SEB are written as NEGBI writes them.
NegbinStatus negbin_fit(NegbinWork& WORK, double CONVTOL, int MAXIT, int NCOL, int NOBS, double& KAPPA, double& LL,
                        double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN,
                        int LDX, NegbinReport& report, NegbinTrace* trace = nullptr);

// One full Newton step of NBNEWTRAPH: CONVERGED stands for a step made;
// SPECIAL_FUNCTION, NOT_CONCAVE, SINGULAR and ALLOC_FAILED as above (BETA
// and COV then untouched). report.special_failed mirrors NBNEWTRAPH's flag from the
// special functions.
NegbinStatus negbin_newton_step(NegbinWork& WORK, int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET,
                                int ITER, double* COV, double* BETA, const double* Y, const double* X, bool WARN,
                                double& LL, double* MU, int LDX, NegbinReport& report, NegbinTrace* trace = nullptr);

}  // namespace kebo
