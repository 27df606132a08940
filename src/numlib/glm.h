// Maximum-likelihood generalized linear models: the numerical library's DCTGLM
// for the model codes 0 to 5 (Poisson, negative binomial with known shape,
// logarithmic series, and the binomial logit, probit and complementary log-log
// models), fitted by Fisher scoring (iteratively reweighted least squares).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kebo {

// The outcome of a fit. Everything but OK is a failure: the coefficient table
// then holds the missing code and the log-likelihood GLM_FAILED_LOGLIK.
enum class GlmStatus {
  OK = 0,
  NO_CONVERGENCE,        // the iteration limit was reached with the estimates still moving
  INFINITE_ESTIMATES,    // a diverging linear predictor with removal off, or no row left after removal
  SINGULAR_INFORMATION,  // the information of the estimable coefficients is singular
  BAD_ARGUMENTS,         // a model code, column number, effect or extent outside its range
  BAD_DATA,              // a value outside the range of the model (see DCTGLM)
  NO_ROWS,               // no row with every value present and a positive frequency
  ALLOC_FAILED,          // work storage could not be had
};

// The log-likelihood a failed fit returns.
inline constexpr double GLM_FAILED_LOGLIK = -9999.0;

// What a fit did, for the messages of DCTGLM and for tests.
struct GlmReport {
  GlmStatus status = GlmStatus::OK;
  std::string failure;       // the failure in words (empty on success)
  int iterations = 0;        // iterations of the final fit
  int missing_rows = 0;      // rows left out for a value that is not a finite number
  int infinite_rows = 0;     // rows left out for an infinite linear predictor
  std::vector<int> aliased;  // effects (1..NEF) not estimated, ascending
  bool own_start = false;    // start values given with INIT = 1 were abandoned for our own
  struct Step {
    int iteration;  // 1, 2, ... within one fit (a new fit starts after rows are left out)
    double loglik;  // log-likelihood after the step
    int halvings;   // times the step was halved to raise the log-likelihood
  };
  std::vector<Step> trace;
};

// The work storage of glm_fit, owned by a caller that fits again and again
// (a permutation run keeps one per analysis): its arrays keep their size
// from one fit to the next, so a fit of no more rows and effects than the
// last allocates none of them again. What it holds between fits is storage
// only: every fit gives the same results with it as without it.
class GlmWork {
 public:
  GlmWork();
  ~GlmWork();
  GlmWork(GlmWork&&) noexcept;
  GlmWork& operator=(GlmWork&&) noexcept;
  // Set by a caller that fits again on the same design: the same arguments
  // (X, its extent and leading dimension, the model, the columns and effects)
  // with every value X holds outside the response column as at the last fit
  // on this storage. The fit then reads only the response: it keeps its copy
  // of the rest and the checks of those values, the rows gathered for the
  // fit, their constants and the test of aliased effects while the rows in
  // the fit are the same. A fit with the switch set gives exactly what it
  // gives without it; the switch is a promise of the caller, checked only in
  // the arguments (a changed argument reads the design anew).
  bool same_design = false;
  // Set by a caller that reads of the report only the status, the failure
  // and the aliased effects, and not ALGL: the trace is then left empty; a
  // logit fit sums the log-likelihood of a step only where a bound on it
  // (formed without logarithms) cannot settle the step's test, and ALGL is
  // the log-likelihood where it was summed, otherwise not a number; a warm
  // logit fit takes p and q from the last fit's final evaluation where its
  // linear predictor is unchanged. Every estimate and every other output is
  // what a fit without it gives.
  bool lean = false;
  struct Fitter;
  std::unique_ptr<Fitter> fitter;
};

// glm_fit: the arithmetic of DCTGLM without any message; the arguments are
// those of DCTGLM (less IPRINT; numlib/glm_dialogue.h tells each one), and
// `report` (out) tells what happened. DCTGLM writes its log lines from the
// report.
GlmStatus glm_fit(int NOBS, int NCOL, const double* X, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR,
                  int INFIN, int MAXIT, double EPS, int NEF, const int* NVEF, const int* INDEF, int INIT, int& NCOEF,
                  double* COEF, int LDCOEF, double& ALGL, double* COV, int LDCOV, double* XMEAN, double* CASE,
                  int LDCASE, double* GR, int* IADD, int& NRMISS, double MISSVAL, GlmReport& report,
                  GlmWork* WORK = nullptr);

// The name of model code MODEL (0..5) in the log lines; empty for other codes.
const char* glm_model_name(int MODEL);

}  // namespace kebo
