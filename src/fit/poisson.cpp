#include "fit/poisson.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/messages.h"
#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/scaled_print.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr double COUNT_FLOOR = 1e-12;                        // least count and least mean
constexpr double WEIGHT_FLOOR = static_cast<double>(1e-9F);  // least mean in weights and deviance
constexpr double PARAM_OFFSET = static_cast<double>(1e-7F);  // added to a coefficient in the parameter test
constexpr double START_DEVIANCE = -99999999.0;
constexpr const char* TAG = "poisson wls";

// The work storage of one fit.
struct Work {
  int ncol;
  std::vector<double> b, g, ztwz, ztwy, ztwz1, varcov, se, y;
  std::vector<int> indx;
  Work(int nobs, int ncol, const double* Y)
      : ncol(ncol), b(ncol), g(ncol), ztwz(ncol * ncol), ztwy(ncol), ztwz1(ncol * ncol), varcov(ncol * ncol),
        se(ncol, 0.0), y(Y, Y + nobs), indx(ncol) {}
};

void trace(bool debug, const std::string& line) {
  if (debug) con().log(line);
}

// Inverts the information ZTWZ into ZTWZ1 (ZTWZ keeps its LU form) and
// forms G = ZTWZ1 * ZTWY; with DEBUG the matrices go to the log, the first
// under `heading`.
void solve_step(Work& w, const char* heading, bool WARN, bool DEBUG, bool& IERR) {
  const int n = w.ncol;
  if (DEBUG) {
    con().log(free_form(heading));
    REALMATDUMP(w.ztwz.data(), n, n, n);
    con().log(free_form("ZTWY:"));
    REALVECDUMP(w.ztwy.data(), n);
  }
  INVERT(w.ztwz.data(), w.ztwz1.data(), w.indx.data(), n, n, IERR, WARN, /*QUIET=*/false);
  MATMULT(w.ztwz1.data(), n, n, n, w.ztwy.data(), 1, n, w.g.data());
  if (DEBUG) {
    con().log(free_form("ZTWZ1:"));
    REALMATDUMP(w.ztwz1.data(), n, n, n);
    con().log(free_form("G:"));
    REALVECDUMP(w.g.data(), n);
  }
}

// Start values: least squares of the log counts on X. Rows before the first
// positive count have no working response and are left out; a later zero
// count takes the working response of the row before it.
void init(int NOBS, const double* X, int LDX, bool WARN, bool DEBUG, Work& w, bool& IERR) {
  const int n = w.ncol;
  MatrixView<const double> x(X, LDX);
  if (DEBUG) {
    con().log(free_form("X:"));
    con().log(free_form(NOBS, " Rows; ", n, " Columns."));
    REALMATDUMP(X, NOBS, n, LDX);
    con().log(free_form("Y"));
    REALVECDUMP(w.y.data(), NOBS);
  }
  std::fill(w.ztwz.begin(), w.ztwz.end(), 0.0);
  std::fill(w.ztwy.begin(), w.ztwy.end(), 0.0);
  MatrixView<double> ztwz(w.ztwz.data(), n);
  bool have_response = false;
  double t = 0.0;
  for (int k = 1; k <= NOBS; ++k) {
    if (w.y[k - 1] > 0) {
      t = std::log(w.y[k - 1]);
      have_response = true;
    }
    if (!have_response) continue;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) ztwz(i, j) += x(k, i) * x(k, j);
      w.ztwy[i - 1] += x(k, i) * t;
    }
  }
  solve_step(w, "ZTWZ:", WARN, DEBUG, IERR);
  if (IERR) return;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    w.b[j] = w.g[j];
    sum += std::fabs(w.b[j]);
  }
  if (sum == 0.0) ERRMESS(222, IERR);
}

// One scoring pass at the coefficients in G: the deviance, LL, the
// information matrix and its inverse, and the step (into G).
void pred(int NOBS, const double* X, int LDX, bool WARN, bool DEBUG, Work& w, double& DEV, double& LL,
          bool& IERR) {
  const int n = w.ncol;
  MatrixView<const double> x(X, LDX);
  MatrixView<double> ztwz(w.ztwz.data(), n);
  LL = 0.0;
  if (DEBUG) {
    con().log(free_form("entering pred, g:"));
    for (int j = 1; j <= n; ++j) con().log(free_form(j, w.g[j - 1]));
  }
  std::fill(w.ztwz.begin(), w.ztwz.end(), 0.0);
  std::fill(w.ztwy.begin(), w.ztwy.end(), 0.0);
  DEV = 0.0;
  std::vector<double> deriv(static_cast<std::size_t>(n));  // a row's derivatives of the mean
  for (int s = 1; s <= NOBS; ++s) {
    double eta = 0.0;
    for (int j = 1; j <= n; ++j) eta += x(s, j) * w.g[j - 1];
    const double mu = std::exp(eta);
    const double m = mu > COUNT_FLOOR ? mu : COUNT_FLOOR;  // a mean that is not a number too
    double& ys = w.y[s - 1];
    if (!(ys > COUNT_FLOOR)) ys = COUNT_FLOOR;
    const double y = ys;
    const double r = static_cast<double>(static_cast<float>(y - m));
    const double mw = m > WEIGHT_FLOOR ? m : WEIGHT_FLOOR;
    const double wt = 1.0 / mw;
    DEV += y * std::log(y) - y * std::log(mw) + (m - y);
    for (int j = 1; j <= n; ++j) deriv[j - 1] = x(s, j) * mu;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) ztwz(i, j) += deriv[i - 1] * wt * deriv[j - 1];
      w.ztwy[i - 1] += deriv[i - 1] * wt * r;
    }
    LL += y * std::log(y / m);
  }
  solve_step(w, "IN Pred, ZTWZ:", WARN, DEBUG, IERR);
  DEV = 2.0 * DEV;
  double sum = 0.0;
  for (double v : w.g) sum += std::fabs(v);
  if (sum == 0.0) ERRMESS(221, IERR);
}

// Standard errors from the inverse of the last pass; a variance that is not
// positive keeps the previous value.
void standard_errors(Work& w) {
  const int n = w.ncol;
  w.varcov = w.ztwz1;
  MatrixView<double> v(w.varcov.data(), n);
  for (int j = 1; j <= n; ++j) {
    if (v(j, j) > 0) w.se[j - 1] = std::sqrt(v(j, j));
  }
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
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, TAG);
    return;
  }
  Work& w = *work;
  init(NOBS, X, LDX, WARN, DEBUG, w, IERR);
  if (IERR) return;

  if (MAXIT < 1) {
    // No iteration: the table at the start values.
    pred(NOBS, X, LDX, WARN, DEBUG, w, DEV, LL, IERR);
    standard_errors(w);
  }
  double previous = START_DEVIANCE;
  for (int iter = 1; iter <= MAXIT; ++iter) {
    trace(DEBUG, free_form("\tat outer we are at iter,", iter));
    pred(NOBS, X, LDX, WARN, DEBUG, w, DEV, LL, IERR);
    standard_errors(w);
    if (DEBUG) {
      con().log(free_form("Iter:", iter));
      con().log(free_form("Covariance matrix:"));
      REALMATDUMP(w.varcov.data(), NCOL, NCOL, NCOL);
    }
    int passed = 0;
    for (int j = 0; j < NCOL; ++j) {
      if (std::fabs(w.g[j]) <= CONVTOL * std::fabs(w.b[j] + PARAM_OFFSET)) ++passed;
    }
    for (int j = 0; j < NCOL; ++j) w.b[j] += w.g[j];
    if (PARMCONV && passed == NCOL) {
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
  for (int j = 1; j <= NCOL; ++j) {
    BTORVEL[j] = w.b[j - 1];
    SEB[j] = w.se[j - 1];
  }
}

}  // namespace kebo
