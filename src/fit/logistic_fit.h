// The grouped logistic regression of LOGISTIC (fit/logistic.h) without any
// message: the arithmetic, its fault codes and the notes that LOGISTIC writes.
#pragma once

#include <vector>

#include "matrix/qr.h"

namespace kebo::LOGISTIC_REGRESSION {

// The bound of the overflow guard: a linear predictor above it is an
// overflow (the bound itself is not).
inline constexpr double ETA_LIMIT = 500.0;
// The value an overflowing linear predictor is clamped to under QUIET.
inline constexpr double ETA_CLAMP = 100.0;
// Fitted probabilities are kept inside [P_FLOOR, 1 - P_FLOOR], so that the
// weights N/(P(1-P)) and the deviance stay finite.
inline constexpr double P_FLOOR = 1e-10;
// A predictor is constant when its range is below this share of
// |min| + |max| (the machine epsilon of double precision).
inline constexpr double CONSTANT_RANGE = 2.220446049250313e-16;
// The largest value taken for a predictor is at least this.
inline constexpr double XMAX_FLOOR = -9999.0;
// Step halving sets in from iteration 3 when the trial deviance exceeds the
// last accepted one by this factor.
inline constexpr double HALVING_FACTOR = 1.0001;
// Fault codes.
inline constexpr int FAULT_OBSERVATIONS = 1;  // NROW < 2 or NROW - K - 1 < 0
inline constexpr int FAULT_TRIALS = 2;        // some N(i) < 0
inline constexpr int FAULT_SUCCESSES = 3;     // some S(i) < 0
inline constexpr int FAULT_EXCESS = 4;        // some S(i) > N(i)
inline constexpr int FAULT_CONSTANT = 5;      // a predictor is constant
inline constexpr int FAULT_DEPENDENT = 6;     // the predictors are linearly dependent
inline constexpr int FAULT_INFINITE = 7;      // a coefficient tends to infinity (QUIET clear)
inline constexpr int FAULT_ITERATIONS = 8;    // no convergence within MAXIT iterations
inline constexpr int FAULT_STORAGE = 9;       // the work storage could not be had
inline constexpr int FAULT_SEPARATED = 10;    // complete separation: the estimates diverge

// The work storage of a fit, sized by prepare(); the caller may keep one from
// one refit to the next. Vectors of rows from 0 (row i at [i-1]), vectors of
// coefficients from 0 (coefficient j at [j]).
struct LogisticWork {
  std::vector<double> p, wt, propn, pnew, wnew;  // NROW each
  std::vector<double> resp;                      // NROW: the response of the least-squares step
  std::vector<double> design;                    // NROW x (K+1): the rows of the least-squares step
  std::vector<double> xrow, bnew, step;          // K+1 each
  std::vector<double> range;                     // K, range of predictor j at [j-1]
  std::vector<double> covmat, covfull;           // the covariance, packed and full
  QrWork qr;                                     // the factor of the last step's weighted design
  double rss = 0.0;                              // its weighted residual sum of squares
  // Set by a caller that fits again with the predictors of the last fit on
  // this storage (the same X, LDX, NROW and NPRED, the same values): the
  // ranges of the predictors and their test for a constant one, which
  // depend on nothing else, are then kept from that fit.
  bool same_design = false;
  // range holds the ranges of these predictors, none of them constant.
  bool ranges_kept = false;
  const double* ranges_x = nullptr;
  int ranges_ldx = 0, ranges_rows = 0, ranges_k = 0;
  // Sizes the storage (zeroed), reusing what an earlier fit left: only growth
  // allocates; with KEEP_RANGES the ranges stay as they are. Throws
  // std::bad_alloc when the storage cannot be had.
  void prepare(int NROW, int K, bool KEEP_RANGES = false);
};

// The outcome of a fit: the fault codes, and the overflow guard's end.
enum class LogisticStatus {
  CONVERGED = 0,
  OBSERVATIONS = FAULT_OBSERVATIONS,
  TRIALS = FAULT_TRIALS,
  SUCCESSES = FAULT_SUCCESSES,
  EXCESS = FAULT_EXCESS,
  CONSTANT = FAULT_CONSTANT,
  DEPENDENT = FAULT_DEPENDENT,
  INFINITE = FAULT_INFINITE,
  ITERATIONS = FAULT_ITERATIONS,
  STORAGE = FAULT_STORAGE,
  SEPARATED = FAULT_SEPARATED,
  OVERFLOW = 100,  // a linear predictor above ETA_LIMIT without QUIET (error 225; IFAULT 0)
};

// A log note of the fit, in the order the fit made them.
struct LogisticNote {
  enum Kind { PREDICTIONS_TOO_LARGE, TENDING_TO_INFINITY, DEPENDENT } kind;
  int variable;  // the predictor (0 for PREDICTIONS_TOO_LARGE)
};

struct LogisticReport {
  LogisticStatus status = LogisticStatus::CONVERGED;
  int ifault = 0;                   // LOGISTIC's IFAULT
  int iterations = 0;               // iterations begun
  std::vector<LogisticNote> notes;  // those LOGISTIC writes under DEBUG and VERBOSE
};

// The fit of LOGISTIC with the same arguments (less IERR), on WORK; DEBUG and
// VERBOSE (in) only decide which notes the report keeps.
LogisticStatus logistic_fit(LogisticWork& WORK, double BIGBETA, int LDX, const double* STARTVALS, bool QUIET, int MAXIT,
                            double DEVTOL, bool DEBUG, bool VERBOSE, int NROW, const double* X, int NPRED, const int* S,
                            const int* N, double& PEARSON, double& DEV, int& NDF, double* BETA, double* SEBETA,
                            double* COV_BETA, double* FIT, double* STDRES, LogisticReport& report);

}  // namespace kebo::LOGISTIC_REGRESSION
