#include "fit/logistic_fit.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "fit/lsq.h"
#include "matrix/view.h"
#include "platform/work_storage.h"

namespace kebo::LOGISTIC_REGRESSION {

namespace {

using kebo::work_array;

// The derivative factor of the first iteration: P(1-P) at P = 1/2.
constexpr double FIRST_FACTOR = 0.25;
// A predictor whose range exceeds this may have its coefficient limited.
constexpr double LIMIT_RANGE = 100.0;

// The logistic function, kept inside [P_FLOOR, 1 - P_FLOOR].
double fitted_probability(double eta) {
  const double e = std::exp(eta);
  double p = e / (e + 1.0);
  if (p < P_FLOOR) p = P_FLOOR;
  if (p > 1.0 - P_FLOOR) p = 1.0 - P_FLOOR;
  return p;
}

class Fit {
 public:
  Fit(LogisticWork& w, double bigbeta, int ldx, bool quiet, int maxit, double devtol, bool debug, bool verbose,
      int nrow, const double* x, int k, const int* s, const int* n, double& pearson, double& dev, int& ndf,
      double* beta, double* sebeta, double* cov_beta, double* fit, double* stdres, LogisticReport& report)
      : bigbeta_(bigbeta),
        quiet_(quiet),
        maxit_(maxit),
        devtol_(devtol),
        debug_(debug),
        verbose_(verbose),
        nrow_(nrow),
        x_(x, ldx, nrow, k),
        k_(k),
        s_(s),
        n_(n),
        pearson_(pearson),
        dev_(dev),
        ndf_(ndf),
        beta_(beta),
        sebeta_(sebeta),
        ifault_(report.ifault),
        cov_beta_(cov_beta),
        fit_(fit),
        stdres_(stdres),
        notes_(debug || verbose),
        report_(report),
        w_(w) {}

  // Steps from the constant-predictor test on; the argument checks are done.
  void run(const double* startvals);

 private:
  bool guard(double& eta);
  bool trial(int it);
  void final_computations();
  void row_of_reduction(int i, double q);
  bool separated() const;

  const double bigbeta_;
  const bool quiet_;
  const int maxit_;
  const double devtol_;
  const bool debug_, verbose_;
  const int nrow_;
  MatrixView<const double> x_;
  const int k_;
  const int* s_;
  const int* n_;
  double& pearson_;
  double& dev_;
  int& ndf_;
  double* beta_;
  double* sebeta_;
  int& ifault_;
  double* cov_beta_;
  double* fit_;
  double* stdres_;
  bool notes_;
  double devnew_ = 0.0;
  LogisticReport& report_;
  LogisticWork& w_;

  void note(LogisticNote::Kind kind, int variable) { report_.notes.push_back(LogisticNote{kind, variable}); }
};

// The overflow guard of a linear predictor: false when the call must end.
bool Fit::guard(double& eta) {
  if (!(eta > ETA_LIMIT)) return true;
  if (!quiet_) {
    report_.status = LogisticStatus::OVERFLOW;
    return false;
  }
  eta = ETA_CLAMP;
  if (debug_ || notes_) note(LogisticNote::PREDICTIONS_TOO_LARGE, 0);
  return true;
}

// Row i of the least-squares step: (q, q X(i, 1..K)), weighted by WT(i),
// with the response PROPN(i) - P(i).
void Fit::row_of_reduction(int i, double q) {
  const std::size_t r = static_cast<std::size_t>(i - 1);
  const std::size_t n = static_cast<std::size_t>(nrow_);
  w_.design[r] = q;
  for (int j = 1; j <= k_; ++j) w_.design[r + static_cast<std::size_t>(j) * n] = q * x_(i, j);
  w_.resp[r] = w_.propn[r] - w_.p[r];
}

// Complete separation: every row with trials is all successes or all
// failures, and the current linear predictor is positive on the first and
// negative on the second, so the likelihood rises without end along BETA and
// no maximum exists. (A linear predictor that separates the rows exists only
// for separated data, so a fit with a maximum is never taken for one.)
bool Fit::separated() const {
  for (int i = 1; i <= nrow_; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    if (n_[r] == 0) continue;
    if (s_[r] != 0 && s_[r] != n_[r]) return false;
    double eta = beta_[0];
    for (int j = 1; j <= k_; ++j) eta = eta + beta_[j] * x_(i, j);
    if (s_[r] == n_[r] ? !(eta > 0.0) : !(eta < 0.0)) return false;
  }
  return true;
}

// Fitted values, weights and deviance of BNEW; false when the guard ended
// the call.
bool Fit::trial(int it) {
  double sum = 0.0;
  for (int i = 1; i <= nrow_; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    double eta = w_.bnew[0];
    for (int j = 1; j <= k_; ++j) eta = eta + w_.bnew[static_cast<std::size_t>(j)] * x_(i, j);
    if (!guard(eta)) return false;
    const double p = fitted_probability(eta);
    w_.pnew[r] = p;
    const double wnew = n_[r] / ((1.0 - p) * p);
    w_.wnew[r] = it == 1 ? std::sqrt(wnew) : wnew;
    const double propn = w_.propn[r];
    if (s_[r] > 0) sum = sum + s_[r] * std::log(propn / p);
    if (s_[r] < n_[r]) sum = sum + (n_[r] - s_[r]) * std::log((1.0 - propn) / (1.0 - p));
  }
  devnew_ = 2.0 * sum;
  return true;
}

void Fit::run(const double* startvals) {
  beta_[0] = startvals[0];
  const bool ranges_kept = w_.ranges_kept;  // the ranges of these predictors, none constant
  for (int j = 1; j <= k_; ++j) {
    beta_[j] = startvals[j];
    if (ranges_kept) continue;
    double xmax = XMAX_FLOOR;
    double xmin = 0.0;
    for (int i = 1; i <= nrow_; ++i) {
      const double v = x_(i, j);
      if (v > xmax) xmax = v;
      if (i == 1 || v < xmin) xmin = v;
    }
    const double range = xmax - xmin;
    w_.range[static_cast<std::size_t>(j - 1)] = range;
    if (range < (std::fabs(xmin) + std::fabs(xmax)) * CONSTANT_RANGE) {
      ifault_ = FAULT_CONSTANT;
      return;
    }
  }
  if (!ranges_kept) {
    w_.ranges_kept = true;
    w_.ranges_x = x_.data();
    w_.ranges_ldx = x_.ld();
    w_.ranges_rows = nrow_;
    w_.ranges_k = k_;
  }

  // Initial fitted values, without the intercept's start value.
  for (int i = 1; i <= nrow_; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    double eta = 0.0;
    for (int j = 1; j <= k_; ++j) eta = eta + beta_[j] * x_(i, j);
    if (!guard(eta)) return;
    const double p = fitted_probability(eta);
    w_.p[r] = p;
    w_.wt[r] = n_[r] / ((1.0 - p) * p);
    // A row without trials has no proportion; its weight is 0.
    w_.propn[r] = n_[r] > 0 ? static_cast<double>(s_[r]) / static_cast<double>(n_[r]) : 0.0;
  }

  const std::size_t ncoef = static_cast<std::size_t>(k_) + 1;
  int it = 1;
  for (;;) {
    report_.iterations = it;
    for (int i = 1; i <= nrow_; ++i) {
      const double p = w_.p[static_cast<std::size_t>(i - 1)];
      row_of_reduction(i, it == 1 ? FIRST_FACTOR : p * (1.0 - p));
    }
    const int rank = qr_factor(w_.qr, w_.design.data(), nrow_, nrow_, k_ + 1, w_.wt.data());
    if (rank < k_ + 1) {
      if (verbose_ || debug_) {
        // The collinear columns (by R's rank rule) in the order of the
        // design; the intercept, column 0, is never reported.
        std::vector<bool> dependent(ncoef, false);
        for (int pos = rank; pos <= k_; ++pos) {
          dependent[static_cast<std::size_t>(w_.qr.pivot[static_cast<std::size_t>(pos)] - 1)] = true;
        }
        for (int j = 1; j <= k_; ++j) {
          if (dependent[static_cast<std::size_t>(j)]) {
            note(LogisticNote::DEPENDENT, j);
          }
        }
      }
      ifault_ = FAULT_DEPENDENT;
      return;
    }
    w_.rss = qr_solve(w_.qr, w_.resp.data(), w_.step.data());

    for (;;) {
      for (std::size_t j = 0; j < ncoef; ++j) w_.bnew[j] = beta_[j] + w_.step[j];
      if (!trial(it)) {
        ifault_ = 0;
        return;
      }
      if (it >= 3 && devnew_ > HALVING_FACTOR * dev_) {
        for (std::size_t j = 0; j < ncoef; ++j) w_.step[j] = w_.step[j] / 2.0;
        continue;
      }
      break;
    }
    for (std::size_t j = 0; j < ncoef; ++j) beta_[j] = w_.bnew[j];
    std::swap(w_.wt, w_.wnew);
    std::swap(w_.p, w_.pnew);

    if (it > 2 && dev_ - devnew_ < devtol_) {
      if (separated()) {
        ifault_ = FAULT_SEPARATED;
        return;
      }
      ifault_ = 0;
      final_computations();
      return;
    }
    dev_ = devnew_;
    it = it + 1;
    if (it > maxit_) {
      if (separated()) {
        ifault_ = FAULT_SEPARATED;
        return;
      }
      // The iteration limit: the fit is a result all the same, with its
      // statistics from the last iteration's reduction.
      final_computations();
      ifault_ = FAULT_ITERATIONS;
      return;
    }

    for (int j = 1; j <= k_; ++j) {
      const double range = w_.range[static_cast<std::size_t>(j - 1)];
      if (!(range * std::fabs(beta_[j]) > bigbeta_)) continue;
      if (debug_ || notes_) {
        note(LogisticNote::TENDING_TO_INFINITY, j);
        notes_ = false;
      }
      if (separated()) {
        ifault_ = FAULT_SEPARATED;
        return;
      }
      if (!quiet_) {
        ifault_ = FAULT_INFINITE;
        return;
      }
      const double b = beta_[j];
      const double lim = range <= LIMIT_RANGE ? b : LIMIT_RANGE * std::fabs(b) / range;
      // Only a positive coefficient passes this test (lim is b itself or
      // smaller than |b|); it is limited to BIGBETA and keeps its sign.
      if (lim < beta_[j] && bigbeta_ < beta_[j]) beta_[j] = bigbeta_;
    }
  }
}

void Fit::final_computations() {
  const int ncoef = k_ + 1;
  double pearson = 0.0;
  for (int i = 1; i <= nrow_; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    if (n_[r] == 0) continue;
    // Both cells of the row, successes and failures:
    // (S-E)^2/E + (S-E)^2/(N-E) = (S-E)^2 / (E(1-P)).
    const double e = w_.p[r] * n_[r];
    const double diff = s_[r] - e;
    pearson = pearson + diff * diff / (e * (1.0 - w_.p[r]));
  }
  pearson_ = pearson;
  dev_ = devnew_;

  if (ndf_ > 0) {
    const int dim = ncoef * (ncoef + 1) / 2;
    std::vector<double>& covmat = w_.covmat;
    work_assign(covmat, dim);
    // The residual mean square of the last step's weighted fit (every row
    // counts, also one without trials), and VAR times (X'WX)^-1 from its
    // factor, packed by rows of the upper triangle.
    const double var = w_.rss / static_cast<double>(nrow_ - ncoef);
    std::vector<double>& full = w_.covfull;
    work_assign(full, static_cast<long long>(ncoef) * ncoef);
    qr_covariance(w_.qr, full.data(), ncoef);
    {
      int pos = 0;
      for (int i = 0; i < ncoef; ++i) {
        for (int j = i; j < ncoef; ++j) {
          covmat[static_cast<std::size_t>(pos++)] = var * full[static_cast<std::size_t>(i + j * ncoef)];
        }
        const double v = var * full[static_cast<std::size_t>(i + i * ncoef)];
        sebeta_[i] = v > 0.0 ? std::sqrt(v) : LSQ::NO_STANDARD_ERROR;
      }
    }
    if (var < 1.0) {
      for (int j = 0; j < ncoef; ++j) {
        if (var <= 0.0) {
          sebeta_[j] = LSQ::NO_STANDARD_ERROR;
        } else if (sebeta_[j] != LSQ::NO_STANDARD_ERROR) {
          sebeta_[j] = sebeta_[j] / std::sqrt(var);
        }
      }
      if (var > 0.0) {
        for (double& c : covmat) c = c / var;
      }
    }
    if (cov_beta_ != nullptr) {
      MatrixView<double> cov(cov_beta_, ncoef, ncoef, ncoef);
      int pos = 0;
      for (int i = 1; i <= ncoef; ++i) {
        for (int j = i; j <= ncoef; ++j) {
          const double c = covmat[static_cast<std::size_t>(pos++)];
          cov(i, j) = c;
          cov(j, i) = c;
        }
      }
    }
  } else {
    for (int j = 0; j < ncoef; ++j) sebeta_[j] = LSQ::NO_STANDARD_ERROR;
  }

  if (fit_ != nullptr) {
    for (int i = 1; i <= nrow_; ++i) fit_[i - 1] = w_.p[static_cast<std::size_t>(i - 1)];
  }
  if (stdres_ != nullptr) {
    for (int i = 1; i <= nrow_; ++i) {
      const std::size_t r = static_cast<std::size_t>(i - 1);
      if (n_[r] == 0) {
        stdres_[r] = 0.0;
        continue;
      }
      const double p = w_.p[r];
      const double q = p * (1.0 - p);
      w_.xrow[0] = q;
      for (int j = 1; j <= k_; ++j) w_.xrow[static_cast<std::size_t>(j)] = q * x_(i, j);
      // The leverage of the row at unit weight; in the fit the row has the
      // weight N/(P(1-P)), so its leverage is that times HII.
      const double hii = qr_leverage(w_.qr, w_.xrow.data());
      const double leverage = n_[r] / q * hii;
      stdres_[r] = (s_[r] - p * n_[r]) / std::sqrt((1.0 - leverage) * q * n_[r]);
    }
  }
}

}  // namespace

void LogisticWork::prepare(int NROW, int K, bool KEEP_RANGES) {
  // The storage of an earlier fit is reused: only growth allocates.
  for (auto* v : {&p, &wt, &propn, &pnew, &wnew, &resp}) work_assign(*v, NROW);
  work_assign(design, static_cast<long long>(NROW) * (K + 1));
  for (auto* v : {&xrow, &bnew, &step}) work_assign(*v, K + 1);
  if (!KEEP_RANGES) work_assign(range, K);
  rss = 0.0;
}

LogisticStatus logistic_fit(LogisticWork& WORK, double BIGBETA, int LDX, const double* STARTVALS, bool QUIET, int MAXIT,
                            double DEVTOL, bool DEBUG, bool VERBOSE, int NROW, const double* X, int NPRED, const int* S,
                            const int* N, double& PEARSON, double& DEV, int& NDF, double* BETA, double* SEBETA,
                            double* COV_BETA, double* FIT, double* STDRES, LogisticReport& report) {
  report = LogisticReport{};
  int& IFAULT = report.ifault;
  auto finish = [&report]() {
    if (report.status != LogisticStatus::OVERFLOW) report.status = static_cast<LogisticStatus>(report.ifault);
    return report.status;
  };
  const int k = NPRED;
  NDF = NROW - k - 1;
  if (NROW < 2 || NDF < 0) {
    IFAULT = FAULT_OBSERVATIONS;
    return finish();
  }
  for (int i = 0; i < NROW; ++i) {
    if (N[i] < 0) IFAULT = FAULT_TRIALS;
  }
  if (IFAULT != 0) return finish();
  for (int i = 0; i < NROW; ++i) {
    if (S[i] < 0) IFAULT = FAULT_SUCCESSES;
  }
  if (IFAULT != 0) return finish();
  for (int i = 0; i < NROW; ++i) {
    if (S[i] > N[i]) IFAULT = FAULT_EXCESS;
  }
  if (IFAULT != 0) return finish();

  try {
    const bool keep = WORK.same_design && WORK.ranges_kept && WORK.ranges_x == X && WORK.ranges_ldx == LDX &&
                      WORK.ranges_rows == NROW && WORK.ranges_k == k;
    if (!keep) WORK.ranges_kept = false;
    WORK.prepare(NROW, k, keep);
    Fit fit(WORK, BIGBETA, LDX, QUIET, MAXIT, DEVTOL, DEBUG, VERBOSE, NROW, X, k, S, N, PEARSON, DEV, NDF, BETA, SEBETA,
            COV_BETA, FIT, STDRES, report);
    fit.run(STARTVALS);
  } catch (const std::bad_alloc&) {
    IFAULT = FAULT_STORAGE;
  }
  return finish();
}

}  // namespace kebo::LOGISTIC_REGRESSION
