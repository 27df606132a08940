#include "fit/poisson_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "matrix/view.h"
#include "platform/work_storage.h"

namespace kebo {

namespace {

constexpr double COUNT_FLOOR = 1e-12;                        // least count and least mean
constexpr double WEIGHT_FLOOR = static_cast<double>(1e-9F);  // least mean in weights and deviance
constexpr double PARAM_OFFSET = static_cast<double>(1e-7F);  // added to a coefficient in the parameter test
constexpr double START_DEVIANCE = -99999999.0;

// How the fit speaks: the flag of error 159, the report that keeps the
// messages and the trace that sees them at once.
struct Voice {
  bool warn;
  PoissonReport& report;
  PoissonTrace* trace;
  void note(int number) const {
    report.messages.push_back(number);
    if (trace != nullptr) trace->message(number);
  }
};

// The singular path of a least-squares step, as a singular inversion
// reports it: error 159 with WARN, then error 221.
void singular(const Voice& v, bool& IERR) {
  if (v.warn) v.note(159);
  v.note(221);
  IERR = true;
}

// Solves the weighted least-squares step of the rows in w.design, responses
// w.resp and weights w.wt: G = the coefficients, ZTWZ1 = (D'WD)^-1. False
// when the design is collinear (the singular path is then taken). The trace
// sees ZTWZ and ZTWY, already formed, first, and ZTWZ1 and G after.
bool solve_step(PoissonWork& w, bool in_pass, const Voice& v, bool& IERR) {
  const int n = w.ncol;
  if (v.trace != nullptr) v.trace->normal_equations(in_pass, w.ztwz.data(), w.ztwy.data(), n);
  IERR = false;
  if (qr_factor(w.qr, w.design.data(), w.nobs, w.nobs, n, w.wt.data()) < n) {
    singular(v, IERR);
    return false;
  }
  qr_solve(w.qr, w.resp.data(), w.g.data());
  qr_covariance(w.qr, w.ztwz1.data(), n);
  if (v.trace != nullptr) v.trace->solution(w.ztwz1.data(), w.g.data(), n);
  return true;
}

// Start values: least squares of the log counts (less the offset) on X.
// Rows before the first positive count have no working response and are
// left out (weight 0); a later zero count takes the working response of the
// row before it.
void init(const double* X, int LDX, const double* offset, const Voice& v, PoissonWork& w, bool& IERR) {
  const int n = w.ncol;
  const int nobs = w.nobs;
  MatrixView<const double> x(X, LDX, nobs, n);
  if (v.trace != nullptr) v.trace->data(X, nobs, n, LDX, w.y.data());
  std::fill(w.ztwz.begin(), w.ztwz.end(), 0.0);
  std::fill(w.ztwy.begin(), w.ztwy.end(), 0.0);
  MatrixView<double> ztwz(w.ztwz.data(), n, n, n);
  MatrixView<double> design(w.design.data(), nobs, nobs, n);
  bool have_response = false;
  double t = 0.0;
  for (int k = 1; k <= nobs; ++k) {
    const std::size_t r = static_cast<std::size_t>(k - 1);
    if (w.y[r] > 0) {
      t = std::log(w.y[r]);
      have_response = true;
    }
    for (int i = 1; i <= n; ++i) design(k, i) = x(k, i);
    w.wt[r] = have_response ? 1.0 : 0.0;
    w.resp[r] = have_response ? t - (offset != nullptr ? offset[r] : 0.0) : 0.0;
    if (!have_response || v.trace == nullptr) continue;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) ztwz(i, j) += x(k, i) * x(k, j);
      w.ztwy[static_cast<std::size_t>(i - 1)] += x(k, i) * w.resp[r];
    }
  }
  if (!solve_step(w, false, v, IERR)) return;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    w.b[static_cast<std::size_t>(j)] = w.g[static_cast<std::size_t>(j)];
    sum += std::fabs(w.b[static_cast<std::size_t>(j)]);
  }
  if (sum == 0.0) {
    v.note(222);
    IERR = true;
  }
}

// One scoring pass at the coefficients in G: the deviance, LL, the inverse
// information and the step (into G). False when the step's design is
// collinear (the singular path taken, IERR set).
bool pred(const double* X, int LDX, const double* offset, const Voice& v, PoissonWork& w, double& DEV, double& LL,
          bool& IERR) {
  const int n = w.ncol;
  const int nobs = w.nobs;
  MatrixView<const double> x(X, LDX, nobs, n);
  MatrixView<double> ztwz(w.ztwz.data(), n, n, n);
  MatrixView<double> design(w.design.data(), nobs, nobs, n);
  LL = 0.0;
  if (v.trace != nullptr) v.trace->pass(w.g.data(), n);
  std::fill(w.ztwz.begin(), w.ztwz.end(), 0.0);
  std::fill(w.ztwy.begin(), w.ztwy.end(), 0.0);
  DEV = 0.0;
  for (int s = 1; s <= nobs; ++s) {
    const std::size_t r = static_cast<std::size_t>(s - 1);
    double eta = offset != nullptr ? offset[r] : 0.0;
    for (int j = 1; j <= n; ++j) eta += x(s, j) * w.g[static_cast<std::size_t>(j - 1)];
    const double mu = std::exp(eta);
    const double m = mu > COUNT_FLOOR ? mu : COUNT_FLOOR;  // a mean that is not a number too
    double& ys = w.y[r];
    if (!(ys > COUNT_FLOOR)) ys = COUNT_FLOOR;
    const double y = ys;
    const double res = static_cast<double>(static_cast<float>(y - m));
    const double mw = m > WEIGHT_FLOOR ? m : WEIGHT_FLOOR;
    const double wt = 1.0 / mw;
    DEV += y * std::log(y) - y * std::log(mw) + (m - y);
    // The row of derivatives of the mean, d(j) = X(s, j) mu.
    for (int j = 1; j <= n; ++j) design(s, j) = x(s, j) * mu;
    w.resp[r] = res;
    w.wt[r] = wt;
    if (v.trace != nullptr) {
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) ztwz(i, j) += design(s, i) * wt * design(s, j);
        w.ztwy[static_cast<std::size_t>(i - 1)] += design(s, i) * wt * res;
      }
    }
    LL += y * std::log(y / m);
  }
  const bool solved = solve_step(w, true, v, IERR);
  DEV = 2.0 * DEV;
  if (!solved) return false;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum += std::fabs(w.g[static_cast<std::size_t>(j)]);
  if (sum == 0.0) {
    v.note(221);
    IERR = true;
  }
  return true;
}

// Standard errors from the inverse of the last pass; a variance that is not
// positive keeps the previous value.
void standard_errors(PoissonWork& w) {
  const int n = w.ncol;
  w.varcov = w.ztwz1;
  MatrixView<double> v(w.varcov.data(), n, n, n);
  for (int j = 1; j <= n; ++j) {
    if (v(j, j) > 0) w.se[static_cast<std::size_t>(j - 1)] = std::sqrt(v(j, j));
  }
}

bool all_finite(const std::vector<double>& b) {
  return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

void PoissonWork::prepare(int NOBS, int NCOL, const double* Y) {
  nobs = NOBS;
  ncol = NCOL;
  const long long square = static_cast<long long>(NCOL) * NCOL;
  // The storage of an earlier fit is reused: only growth allocates.
  for (auto* v : {&b, &g, &ztwy, &se}) work_assign(*v, NCOL);
  for (auto* v : {&ztwz, &ztwz1, &varcov}) work_assign(*v, square);
  work_assign(y, NOBS);
  std::copy(Y, Y + NOBS, y.begin());
  work_assign(design, static_cast<long long>(NOBS) * NCOL);
  work_assign(resp, NOBS);
  work_assign(wt, NOBS);
}

PoissonStatus poisson_fit(PoissonWork& WORK, int NOBS, int NCOL, const double* X, int LDX, const double* Y,
                          const double* OFFSET, bool WARN, bool PARMCONV, int MAXIT, double CONVTOL, double& DEV,
                          double& LL, PoissonReport& report, PoissonTrace* trace) {
  report = PoissonReport{};
  auto finish = [&report](PoissonStatus status) {
    report.status = status;
    return status;
  };
  try {
    WORK.prepare(NOBS, NCOL, Y);
  } catch (const std::bad_alloc&) {
    return finish(PoissonStatus::ALLOC_FAILED);
  }
  PoissonWork& w = WORK;
  const Voice v{WARN, report, trace};
  const double* offset = OFFSET;
  const int ncol = NCOL;
  bool IERR = false;
  bool CONVERGED = false;
  try {
    init(X, LDX, offset, v, w, IERR);
    if (IERR) {
      return finish(report.messages.empty() || report.messages.back() != 222 ? PoissonStatus::START_SINGULAR
                                                                             : PoissonStatus::ZERO_START);
    }
    if (MAXIT < 1) {
      // No iteration: the table at the start values.
      if (!pred(X, LDX, offset, v, w, DEV, LL, IERR)) return finish(PoissonStatus::SINGULAR);
      standard_errors(w);
    }
    double previous = START_DEVIANCE;
    for (int iter = 1; iter <= MAXIT; ++iter) {
      report.iterations = iter;
      if (trace != nullptr) trace->iteration(iter);
      if (!pred(X, LDX, offset, v, w, DEV, LL, IERR)) return finish(PoissonStatus::SINGULAR);
      standard_errors(w);
      if (trace != nullptr) trace->covariance(iter, w.varcov.data(), ncol);
      int passed = 0;
      for (std::size_t j = 0; j < static_cast<std::size_t>(ncol); ++j) {
        if (std::fabs(w.g[j]) <= CONVTOL * std::fabs(w.b[j] + PARAM_OFFSET)) ++passed;
      }
      for (std::size_t j = 0; j < static_cast<std::size_t>(ncol); ++j) w.b[j] += w.g[j];
      if (!all_finite(w.b)) break;
      if (PARMCONV && passed == ncol) {
        CONVERGED = true;
        break;
      }
      w.g = w.b;
      if (!PARMCONV) {
        if (std::fabs(previous - DEV) < CONVTOL) {
          CONVERGED = true;
          break;
        }
        previous = DEV;
      }
    }
  } catch (const std::bad_alloc&) {
    return finish(PoissonStatus::ALLOC_FAILED);
  }
  // Diverged: no estimates, and never a converged fit.
  if (!all_finite(w.b)) return finish(PoissonStatus::NOT_FINITE);
  report.zero_step = IERR;
  return finish(CONVERGED ? PoissonStatus::CONVERGED : PoissonStatus::ITERATION_LIMIT);
}

bool poisson_estimates(int NOBS, int NCOL, const double* X, int LDX, const double* Y, const double* OFFSET, int MAXIT,
                       double CONVTOL, double* B) {
  PoissonWork w;
  PoissonReport report;
  double dev = 0.0, ll = 0.0;
  const PoissonStatus status =
      poisson_fit(w, NOBS, NCOL, X, LDX, Y, OFFSET, false, false, MAXIT, CONVTOL, dev, ll, report);
  if (status == PoissonStatus::ALLOC_FAILED) throw std::bad_alloc();
  if (status != PoissonStatus::CONVERGED && status != PoissonStatus::ITERATION_LIMIT) return false;
  std::copy(w.b.begin(), w.b.end(), B);
  return true;
}

}  // namespace kebo
