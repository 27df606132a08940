#include "fit/poisson.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/messages.h"
#include "matrix/qr.h"
#include "matrix/scaled_print.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/work_storage.h"

namespace kebo {

namespace {

constexpr double COUNT_FLOOR = 1e-12;                        // least count and least mean
constexpr double WEIGHT_FLOOR = static_cast<double>(1e-9F);  // least mean in weights and deviance
constexpr double PARAM_OFFSET = static_cast<double>(1e-7F);  // added to a coefficient in the parameter test
constexpr double START_DEVIANCE = -99999999.0;
constexpr const char* TAG = "poisson wls";

// The work storage of one fit. ZTWZ and ZTWY (the information and the score)
// are formed for the trace only; the steps are solved from the QR factor of
// the weighted derivatives, and ZTWZ1 is the inverse information from it.
struct Work {
  int nobs, ncol;
  std::vector<double> b, g, ztwz, ztwy, ztwz1, varcov, se, y;
  std::vector<double> design, resp, wt;  // the rows, responses and weights of a least-squares step
  QrWork qr;
  Work(int nobs, int ncol, const double* Y)
      : nobs(nobs), ncol(ncol), b(work_array<double>(ncol)), g(work_array<double>(ncol)),
        ztwz(work_array<double>(static_cast<long long>(ncol) * ncol)), ztwy(work_array<double>(ncol)),
        ztwz1(work_array<double>(static_cast<long long>(ncol) * ncol)),
        varcov(work_array<double>(static_cast<long long>(ncol) * ncol)), se(work_array<double>(ncol)),
        y(Y, Y + nobs), design(work_array<double>(static_cast<long long>(nobs) * ncol)),
        resp(work_array<double>(nobs)), wt(work_array<double>(nobs)) {}
};

// How the fit speaks: DOPOISS reports and traces; the negative binomial
// fitter's restart runs silent.
struct Voice {
  bool warn, debug, talk;
};

void trace(bool debug, const std::string& line) {
  if (debug) con().log(line);
}

// The singular path of a least-squares step, as a singular inversion
// reports it: error 159 with WARN, then error 221.
void singular(const Voice& v, bool& IERR) {
  if (v.talk && v.warn) ERRMESS(159, IERR);
  if (v.talk) ERRMESS(221, IERR);
  IERR = true;
}

// Solves the weighted least-squares step of the rows in w.design, responses
// w.resp and weights w.wt: G = the coefficients, ZTWZ1 = (D'WD)^-1. False
// when the design is collinear (the singular path is then taken). With DEBUG
// ZTWZ and ZTWY, already formed, go to the log first under `heading`, and
// ZTWZ1 and G after.
bool solve_step(Work& w, const char* heading, const Voice& v, bool& IERR) {
  const int n = w.ncol;
  if (v.debug) {
    con().log(free_form(heading));
    REALMATDUMP(w.ztwz.data(), n, n, n);
    con().log(free_form("ZTWY:"));
    REALVECDUMP(w.ztwy.data(), n);
  }
  IERR = false;
  if (qr_factor(w.qr, w.design.data(), w.nobs, w.nobs, n, w.wt.data()) < n) {
    singular(v, IERR);
    return false;
  }
  qr_solve(w.qr, w.resp.data(), w.g.data());
  qr_covariance(w.qr, w.ztwz1.data(), n);
  if (v.debug) {
    con().log(free_form("ZTWZ1:"));
    REALMATDUMP(w.ztwz1.data(), n, n, n);
    con().log(free_form("G:"));
    REALVECDUMP(w.g.data(), n);
  }
  return true;
}

// Start values: least squares of the log counts (less the offset) on X.
// Rows before the first positive count have no working response and are
// left out (weight 0); a later zero count takes the working response of the
// row before it.
void init(const double* X, int LDX, const double* offset, const Voice& v, Work& w, bool& IERR) {
  const int n = w.ncol;
  const int nobs = w.nobs;
  MatrixView<const double> x(X, LDX);
  if (v.debug) {
    con().log(free_form("X:"));
    con().log(free_form(nobs, " Rows; ", n, " Columns."));
    REALMATDUMP(X, nobs, n, LDX);
    con().log(free_form("Y"));
    REALVECDUMP(w.y.data(), nobs);
  }
  std::fill(w.ztwz.begin(), w.ztwz.end(), 0.0);
  std::fill(w.ztwy.begin(), w.ztwy.end(), 0.0);
  MatrixView<double> ztwz(w.ztwz.data(), n);
  MatrixView<double> design(w.design.data(), nobs);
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
    if (!have_response || !v.debug) continue;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) ztwz(i, j) += x(k, i) * x(k, j);
      w.ztwy[static_cast<std::size_t>(i - 1)] += x(k, i) * w.resp[r];
    }
  }
  if (!solve_step(w, "ZTWZ:", v, IERR)) return;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    w.b[static_cast<std::size_t>(j)] = w.g[static_cast<std::size_t>(j)];
    sum += std::fabs(w.b[static_cast<std::size_t>(j)]);
  }
  if (sum == 0.0) {
    if (v.talk) ERRMESS(222, IERR);
    IERR = true;
  }
}

// One scoring pass at the coefficients in G: the deviance, LL, the inverse
// information and the step (into G). False when the step's design is
// collinear (the singular path taken, IERR set).
bool pred(const double* X, int LDX, const double* offset, const Voice& v, Work& w, double& DEV, double& LL,
          bool& IERR) {
  const int n = w.ncol;
  const int nobs = w.nobs;
  MatrixView<const double> x(X, LDX);
  MatrixView<double> ztwz(w.ztwz.data(), n);
  MatrixView<double> design(w.design.data(), nobs);
  LL = 0.0;
  if (v.debug) {
    con().log(free_form("entering pred, g:"));
    for (int j = 1; j <= n; ++j) con().log(free_form(j, w.g[static_cast<std::size_t>(j - 1)]));
  }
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
    if (v.debug) {
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) ztwz(i, j) += design(s, i) * wt * design(s, j);
        w.ztwy[static_cast<std::size_t>(i - 1)] += design(s, i) * wt * res;
      }
    }
    LL += y * std::log(y / m);
  }
  const bool solved = solve_step(w, "IN Pred, ZTWZ:", v, IERR);
  DEV = 2.0 * DEV;
  if (!solved) return false;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum += std::fabs(w.g[static_cast<std::size_t>(j)]);
  if (sum == 0.0) {
    if (v.talk) ERRMESS(221, IERR);
    IERR = true;
  }
  return true;
}

// Standard errors from the inverse of the last pass; a variance that is not
// positive keeps the previous value.
void standard_errors(Work& w) {
  const int n = w.ncol;
  w.varcov = w.ztwz1;
  MatrixView<double> v(w.varcov.data(), n);
  for (int j = 1; j <= n; ++j) {
    if (v(j, j) > 0) w.se[static_cast<std::size_t>(j - 1)] = std::sqrt(v(j, j));
  }
}

bool all_finite(const std::vector<double>& b) {
  return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

// The fit of DOPOISS on the work storage `w`, with an optional offset
// (nullptr: none). Returns false when it failed (IERR set): the start values
// could not be had, a scoring pass met a collinear design, or the
// coefficients are not all finite numbers. Otherwise w.b and w.se hold the
// results.
bool fit(Work& w, const double* X, int LDX, const double* offset, const Voice& v, bool PARMCONV, int MAXIT,
         double CONVTOL, double& DEV, double& LL, bool& IERR, bool& CONVERGED) {
  const int ncol = w.ncol;
  init(X, LDX, offset, v, w, IERR);
  if (IERR) return false;

  if (MAXIT < 1) {
    // No iteration: the table at the start values.
    if (!pred(X, LDX, offset, v, w, DEV, LL, IERR)) return false;
    standard_errors(w);
  }
  double previous = START_DEVIANCE;
  for (int iter = 1; iter <= MAXIT; ++iter) {
    trace(v.debug, free_form("\tat outer we are at iter,", iter));
    if (!pred(X, LDX, offset, v, w, DEV, LL, IERR)) return false;
    standard_errors(w);
    if (v.debug) {
      con().log(free_form("Iter:", iter));
      con().log(free_form("Covariance matrix:"));
      REALMATDUMP(w.varcov.data(), ncol, ncol, ncol);
    }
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
  if (!all_finite(w.b)) {
    // Diverged: no estimates, and never a converged fit.
    CONVERGED = false;
    IERR = true;
    return false;
  }
  return true;
}

}  // namespace

void DOPOISS(int NOBS, int NCOL, bool& IERR, const double* X, const double* Y, double* BTORVEL, double* SEB,
             double& DEV, bool WARN, bool DEBUG, bool PARMCONV, double& LL, int LDX, int /*MAXCOL*/, int MAXIT,
             double CONVTOL, bool& CONVERGED) {
  IERR = false;
  CONVERGED = false;
  std::unique_ptr<Work> work;
  try {
    work = std::make_unique<Work>(NOBS, NCOL, Y);
    if (!fit(*work, X, LDX, nullptr, Voice{WARN, DEBUG, true}, PARMCONV, MAXIT, CONVTOL, DEV, LL, IERR, CONVERGED)) {
      return;
    }
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, TAG);
    return;
  }
  for (int j = 1; j <= NCOL; ++j) {
    BTORVEL[j] = work->b[static_cast<std::size_t>(j - 1)];
    SEB[j] = work->se[static_cast<std::size_t>(j - 1)];
  }
}

bool poisson_estimates(int NOBS, int NCOL, const double* X, int LDX, const double* Y, const double* OFFSET, int MAXIT,
                       double CONVTOL, double* B) {
  Work w(NOBS, NCOL, Y);
  double dev = 0.0, ll = 0.0;
  bool ierr = false, converged = false;
  if (!fit(w, X, LDX, OFFSET, Voice{false, false, false}, false, MAXIT, CONVTOL, dev, ll, ierr, converged)) {
    return false;
  }
  std::copy(w.b.begin(), w.b.end(), B);
  return true;
}

}  // namespace kebo
