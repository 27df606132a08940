// Poisson regression with a log link by Fisher scoring written as iteratively
// reweighted least squares, without any message: the arithmetic of DOPOISS
// (fit/poisson.h), and the silent fit the negative binomial restart uses.
#pragma once

#include <vector>

#include "matrix/qr.h"

namespace kebo {

// The work storage of a fit, sized by prepare(); the caller may keep one from
// one refit to the next. ZTWZ and ZTWY (the information and the score) are
// formed for the trace only; the steps are solved from the QR factor of the
// weighted derivatives, and ZTWZ1 is the inverse information from it.
struct PoissonWork {
  int nobs = 0, ncol = 0;
  std::vector<double> b, g, ztwz, ztwy, ztwz1, varcov, se, y;
  std::vector<double> design, resp, wt;  // the rows, responses and weights of a least-squares step
  QrWork qr;
  // Sizes the storage (zeroed) for NOBS rows and NCOL columns, reusing what an
  // earlier fit left (only growth allocates), and copies the counts Y(1..NOBS). Throws std::bad_alloc when the storage
  // cannot be had.
  void prepare(int NOBS, int NCOL, const double* Y);
};

enum class PoissonStatus {
  CONVERGED = 0,    // the stopping rule was met
  ITERATION_LIMIT,  // MAXIT passes without meeting it (or MAXIT < 1): the last iterate
  START_SINGULAR,   // the start's least-squares design is collinear (errors 159 with WARN, 221)
  ZERO_START,       // the start vector is zero (error 222)
  SINGULAR,         // a scoring pass met a collinear design (errors 159 with WARN, 221)
  NOT_FINITE,       // the coefficients are not all finite numbers (no message)
  ALLOC_FAILED,     // the work storage could not be had
};

// What a fit did; `messages` are the numbered messages of DOPOISS in order.
struct PoissonReport {
  PoissonStatus status = PoissonStatus::CONVERGED;
  int iterations = 0;      // scoring passes of the iteration loop
  bool zero_step = false;  // the last pass gave a zero step (error 221): results written, DOPOISS's IERR set
  std::vector<int> messages;
};

// The DEBUG trace of a fit, called as it runs (DOPOISS writes its log lines
// from these). Vectors are indexed from 1 as pointers to element 1; square
// matrices have leading dimension n.
class PoissonTrace {
 public:
  virtual ~PoissonTrace() = default;
  virtual void data(const double* X, int nobs, int n, int ldx, const double* y) = 0;
  // The information and score of a step, of the start (in_pass false) or of a pass.
  virtual void normal_equations(bool in_pass, const double* ztwz, const double* ztwy, int n) = 0;
  virtual void solution(const double* ztwz1, const double* g, int n) = 0;
  virtual void iteration(int iter) = 0;
  virtual void pass(const double* g, int n) = 0;
  virtual void covariance(int iter, const double* varcov, int n) = 0;
  // A numbered message at the moment it arises (also kept in the report).
  virtual void message(int number) = 0;
};

// The fit of DOPOISS (see fit/poisson.h for the method and the arguments'
// roles) on WORK, prepared here for NOBS x NCOL, with an optional OFFSET
// (NOBS values added to the linear predictor, or nullptr). WARN (in): note
// error 159 before 221. On CONVERGED and ITERATION_LIMIT, WORK.b
// and WORK.se hold the coefficients and standard errors, DEV and LL those of
// the last pass. The status is also the report's.
PoissonStatus poisson_fit(PoissonWork& WORK, int NOBS, int NCOL, const double* X, int LDX, const double* Y,
                          const double* OFFSET, bool WARN, bool PARMCONV, int MAXIT, double CONVTOL, double& DEV,
                          double& LL, PoissonReport& report, PoissonTrace* trace = nullptr);

// The Poisson fit with an offset (OFFSET: NOBS values added to the linear
// predictor, or nullptr), untraced, deviance criterion: B(1..NCOL) (out)
// receives the coefficients (the last iterate at the iteration limit).
// Returns false, B unchanged, when DOPOISS would fail. Throws std::bad_alloc
// when its work storage cannot be had.
bool poisson_estimates(int NOBS, int NCOL, const double* X, int LDX, const double* Y, const double* OFFSET, int MAXIT,
                       double CONVTOL, double* B);

}  // namespace kebo
