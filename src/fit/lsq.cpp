#include "fit/lsq.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/work_storage.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo::LSQ {

Reduction STATE;

namespace {

using kebo::work_array;

// 1-based views of the state's vectors.
double& d(int i) { return STATE.D[static_cast<std::size_t>(i - 1)]; }
double& rhs(int i) { return STATE.RHS[static_cast<std::size_t>(i - 1)]; }
double& tol(int i) { return STATE.TOL[static_cast<std::size_t>(i - 1)]; }
double& rss(int i) { return STATE.RSS[static_cast<std::size_t>(i - 1)]; }
int& vorder(int i) { return STATE.VORDER[static_cast<std::size_t>(i - 1)]; }
double& r(int i, int j) { return STATE.r(i, j); }

// Position (from 1) of element (i, j), j > i, of a unit triangle of order n
// stored by rows above its diagonal.
int packed_pos(int n, int i, int j) { return (i - 1) * n - (i - 1) * i / 2 + (j - i); }

void tolset_with(double eps1) {
  const int ncol = STATE.NCOL;
  std::vector<double> work(static_cast<std::size_t>(ncol));
  for (int i = 1; i <= ncol; ++i) work[static_cast<std::size_t>(i - 1)] = std::sqrt(d(i));
  for (int col = 1; col <= ncol; ++col) {
    double sum = work[static_cast<std::size_t>(col - 1)];
    for (int row = 1; row < col; ++row) sum += std::fabs(r(row, col)) * work[static_cast<std::size_t>(row - 1)];
    tol(col) = eps1 * sum;
  }
  STATE.TOL_SET = true;
}

}  // namespace

void STARTUP(int NVAR, bool FIT_CONST) {
  int ncol = FIT_CONST ? NVAR + 1 : NVAR;
  if (ncol < 0) ncol = 0;
  const long long r_dim = static_cast<long long>(ncol - 1) * ncol / 2;
  Reduction fresh;
  fresh.D = work_array<double>(ncol);
  fresh.RHS = work_array<double>(ncol);
  fresh.TOL = work_array<double>(ncol);
  fresh.RSS = work_array<double>(ncol);
  fresh.VORDER = work_array<int>(ncol);
  fresh.ROW_PTR = work_array<int>(ncol);
  fresh.R = work_array<double>(r_dim);
  fresh.NOBS = 0;
  fresh.NCOL = ncol;
  fresh.R_DIM = r_dim > 0 ? static_cast<int>(r_dim) : 0;
  fresh.SSERR = 0.0;
  for (int i = 1; i <= ncol; ++i) fresh.VORDER[static_cast<std::size_t>(i - 1)] = FIT_CONST ? i - 1 : i;
  if (ncol >= 1) {
    fresh.ROW_PTR[0] = 1;
    for (int i = 2; i <= ncol - 1; ++i) {
      fresh.ROW_PTR[static_cast<std::size_t>(i - 1)] = fresh.ROW_PTR[static_cast<std::size_t>(i - 2)] + ncol - i + 1;
    }
    fresh.ROW_PTR[static_cast<std::size_t>(ncol - 1)] = 0;
  }
  fresh.INITIALIZED = true;
  fresh.TOL_SET = false;
  fresh.RSS_SET = false;
  STATE = std::move(fresh);
}

void INCLUD(double WEIGHT, double* XROW, double YELEM) {
  const int ncol = STATE.NCOL;
  STATE.NOBS = STATE.NOBS + 1;
  double w = WEIGHT;
  double y = YELEM;
  STATE.RSS_SET = false;
  for (int i = 1; i <= ncol; ++i) {
    if (std::fabs(w) < VSMALL) return;
    const double xi = XROW[i - 1];
    if (std::fabs(xi) < VSMALL) continue;
    const double di = d(i);
    const double wxi = w * xi;
    const double dpi = di + wxi * xi;
    const double cbar = di / dpi;
    const double sbar = wxi / dpi;
    w = cbar * w;
    d(i) = dpi;
    for (int k = i + 1; k <= ncol; ++k) {
      const double xk = XROW[k - 1];
      double& rik = r(i, k);
      XROW[k - 1] = xk - xi * rik;
      rik = cbar * rik + sbar * xk;
    }
    const double yk = y;
    y = yk - xi * rhs(i);
    rhs(i) = cbar * rhs(i) + sbar * yk;
  }
  STATE.SSERR = STATE.SSERR + w * y * y;
}

void TOLSET() { tolset_with(DEFAULT_TOLERANCE); }

void TOLSET(double EPS) {
  double eps1 = DEFAULT_TOLERANCE;
  if (!std::isnan(EPS) && std::fabs(EPS) > eps1) eps1 = std::fabs(EPS);
  tolset_with(eps1);
}

void SING(bool* LINDEP, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  std::vector<double> work(static_cast<std::size_t>(ncol));
  for (int i = 1; i <= ncol; ++i) work[static_cast<std::size_t>(i - 1)] = std::sqrt(d(i));
  if (!STATE.TOL_SET) TOLSET();
  std::vector<double> x(static_cast<std::size_t>(ncol));
  for (int row = 1; row <= ncol; ++row) {
    LINDEP[row - 1] = false;
    if (!(work[static_cast<std::size_t>(row - 1)] <= tol(row))) continue;
    LINDEP[row - 1] = true;
    IFAULT = IFAULT - 1;
    if (row < ncol) {
      // Fold the row into the rows below it: re-include its part of U with its
      // multiplier as the weight; the row itself becomes empty.
      for (int k = 1; k <= row; ++k) x[static_cast<std::size_t>(k - 1)] = 0.0;
      for (int k = row + 1; k <= ncol; ++k) {
        x[static_cast<std::size_t>(k - 1)] = r(row, k);
        r(row, k) = 0.0;
      }
      const double y = rhs(row);
      const double weight = d(row);
      d(row) = 0.0;
      rhs(row) = 0.0;
      INCLUD(weight, x.data(), y);
      STATE.NOBS = STATE.NOBS - 1;
    } else {
      STATE.SSERR = STATE.SSERR + d(row) * rhs(row) * rhs(row);
    }
  }
}

void REGCF(double* BETA, int NREQ, int& IFAULT) {
  IFAULT = 0;
  if (NREQ < 1 || NREQ > STATE.NCOL) {
    IFAULT = 4;
    return;
  }
  if (!STATE.TOL_SET) TOLSET();
  for (int i = NREQ; i >= 1; --i) {
    if (std::sqrt(d(i)) < tol(i)) {
      BETA[i - 1] = 0.0;
      d(i) = 0.0;
      IFAULT = -i;
    } else {
      double b = rhs(i);
      for (int j = i + 1; j <= NREQ; ++j) b = b - r(i, j) * BETA[j - 1];
      BETA[i - 1] = b;
    }
  }
}

void SS() {
  const int ncol = STATE.NCOL;
  if (ncol >= 1) {
    rss(ncol) = STATE.SSERR;
    for (int i = ncol; i >= 2; --i) rss(i - 1) = rss(i) + d(i) * rhs(i) * rhs(i);
  }
  STATE.RSS_SET = true;
}

void COV(int NREQ, double& VAR, double* COVMAT, int DIMCOV, double* STERR, int& IFAULT) {
  const long long needed = static_cast<long long>(NREQ) * (NREQ + 1) / 2;
  if (DIMCOV < needed) {
    IFAULT = 1;
    return;
  }
  IFAULT = 0;
  for (int j = 1; j <= NREQ; ++j) {
    if (std::fabs(d(j)) < VSMALL) IFAULT = -j;
  }
  if (IFAULT != 0) return;
  if (STATE.NOBS <= NREQ) {
    IFAULT = 2;
    return;
  }
  if (!STATE.RSS_SET) SS();
  const double var = rss(NREQ) / (STATE.NOBS - NREQ);
  std::vector<double> rinv = work_array<double>(static_cast<long long>(NREQ) * (NREQ - 1) / 2);
  INV(NREQ, rinv.data());
  // Rinv(i, j) with its implicit unit diagonal.
  auto ri = [&](int i, int j) { return rinv[static_cast<std::size_t>(packed_pos(NREQ, i, j) - 1)]; };
  VAR = var;
  int pos = 0;
  for (int row = 1; row <= NREQ; ++row) {
    for (int col = row; col <= NREQ; ++col) {
      double total = row == col ? 1.0 / d(col) : ri(row, col) / d(col);
      for (int k = col + 1; k <= NREQ; ++k) total = total + ri(row, k) * ri(col, k) / d(k);
      const double element = total * var;
      COVMAT[pos++] = element;
      if (row == col) STERR[row - 1] = element > 0.0 ? std::sqrt(element) : NO_STANDARD_ERROR;
    }
  }
}

void INV(int NREQ, double* RINV) {
  for (int row = NREQ - 1; row >= 1; --row) {
    for (int col = NREQ; col >= row + 1; --col) {
      double total = 0.0;
      for (int k = row + 1; k <= col - 1; ++k) {
        total = total - r(row, k) * RINV[packed_pos(NREQ, k, col) - 1];
      }
      RINV[packed_pos(NREQ, row, col) - 1] = total - r(row, col);
    }
  }
}

void HDIAG(const double* XROW, int NREQ, double& HII, int& IFAULT) {
  IFAULT = 0;
  if (NREQ > STATE.NCOL) {
    IFAULT = 4;
    return;
  }
  HII = 0.0;
  std::vector<double> z(static_cast<std::size_t>(NREQ > 0 ? NREQ : 0));
  for (int col = 1; col <= NREQ; ++col) {
    double& zc = z[static_cast<std::size_t>(col - 1)];
    if (std::sqrt(d(col)) <= tol(col)) {
      zc = 0.0;
      continue;
    }
    double total = XROW[col - 1];
    for (int row = 1; row < col; ++row) total = total - z[static_cast<std::size_t>(row - 1)] * r(row, col);
    zc = total;
    HII = HII + total * total / d(col);
  }
}

void PARTIAL_CORR(int IN, double* CORMAT, int DIMC, double* YCORR, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  if (IN < 0 || IN > ncol - 1) IFAULT = IFAULT + 4;
  if (DIMC < static_cast<long long>(ncol - IN) * (ncol - IN - 1) / 2) IFAULT = IFAULT + 8;
  if (IFAULT != 0) return;

  std::vector<double> rms(static_cast<std::size_t>(ncol));
  std::vector<double> work(static_cast<std::size_t>(ncol));
  auto rm = [&](int i) -> double& { return rms[static_cast<std::size_t>(i - 1)]; };
  auto wk = [&](int i) -> double& { return work[static_cast<std::size_t>(i - 1)]; };

  // The scale of the first free column. Without a positive multiplier it has
  // no spread left: scale 0 (its correlations are 0) and reported like the
  // other columns without a positive sum of squares.
  if (d(IN + 1) > 0.0) {
    rm(IN + 1) = 1.0 / std::sqrt(d(IN + 1));
  } else {
    rm(IN + 1) = 0.0;
    IFAULT = -(IN + 1);
  }
  for (int col = IN + 2; col <= ncol; ++col) {
    double sumxx = d(col);
    for (int row = IN + 1; row <= col - 1; ++row) sumxx = sumxx + d(row) * r(row, col) * r(row, col);
    if (sumxx > 0.0) {
      rm(col) = 1.0 / std::sqrt(sumxx);
    } else {
      rm(col) = 0.0;
      IFAULT = -col;
    }
  }
  double sumyy = STATE.SSERR;
  for (int row = IN + 1; row <= ncol; ++row) sumyy = sumyy + d(row) * rhs(row) * rhs(row);
  if (sumyy > 0.0) sumyy = 1.0 / std::sqrt(sumyy);

  int pos = 0;
  for (int col1 = IN + 1; col1 <= ncol; ++col1) {
    double sumxy = 0.0;
    for (int col2 = col1 + 1; col2 <= ncol; ++col2) wk(col2) = 0.0;
    for (int row = IN + 1; row <= col1 - 1; ++row) {
      for (int col2 = col1 + 1; col2 <= ncol; ++col2) wk(col2) = wk(col2) + d(row) * r(row, col1) * r(row, col2);
      sumxy = sumxy + d(row) * r(row, col1) * rhs(row);
    }
    for (int col2 = col1 + 1; col2 <= ncol; ++col2) {
      wk(col2) = wk(col2) + d(col1) * r(col1, col2);
      CORMAT[pos++] = wk(col2) * rm(col1) * rm(col2);
    }
    sumxy = sumxy + d(col1) * rhs(col1);
    YCORR[col1 - 1] = sumxy * rm(col1) * sumyy;
  }
  for (int i = 1; i <= IN; ++i) YCORR[i - 1] = 0.0;
}

void VMOVE(int FROM, int TO, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  if (FROM < 1 || FROM > ncol) IFAULT = IFAULT + 4;
  if (TO < 1 || TO > ncol) IFAULT = IFAULT + 8;
  if (IFAULT != 0) return;
  if (FROM == TO) return;
  if (!STATE.RSS_SET) SS();

  const int step = FROM < TO ? 1 : -1;
  const int first = FROM < TO ? FROM : FROM - 1;
  const int last = FROM < TO ? TO - 1 : TO;
  for (int m = first;; m += step) {
    const int mp1 = m + 1;
    const double d1 = d(m);
    const double d2 = d(mp1);
    if (!(d1 < VSMALL && d2 < VSMALL)) {
      double x = r(m, mp1);
      if (std::fabs(x) * std::sqrt(d1) < tol(mp1)) x = 0.0;
      if (d1 < VSMALL || std::fabs(x) < VSMALL) {
        d(m) = d2;
        d(mp1) = d1;
        r(m, mp1) = 0.0;
        for (int k = m + 2; k <= ncol; ++k) std::swap(r(m, k), r(mp1, k));
        std::swap(rhs(m), rhs(mp1));
      } else if (d2 < VSMALL) {
        d(m) = d1 * x * x;
        r(m, mp1) = 1.0 / x;
        for (int k = m + 2; k <= ncol; ++k) r(m, k) = r(m, k) / x;
        rhs(m) = rhs(m) / x;
      } else {
        const double d1new = d2 + d1 * x * x;
        const double cbar = d2 / d1new;
        const double sbar = x * d1 / d1new;
        const double d2new = d1 * cbar;
        d(m) = d1new;
        d(mp1) = d2new;
        r(m, mp1) = sbar;
        for (int k = m + 2; k <= ncol; ++k) {
          const double y = r(m, k);
          r(m, k) = cbar * r(mp1, k) + sbar * y;
          r(mp1, k) = y - x * r(mp1, k);
        }
        const double y = rhs(m);
        rhs(m) = cbar * rhs(mp1) + sbar * y;
        rhs(mp1) = y - x * rhs(mp1);
      }
    }
    for (int i = 1; i <= m - 1; ++i) std::swap(r(i, m), r(i, mp1));
    std::swap(vorder(m), vorder(mp1));
    std::swap(tol(m), tol(mp1));
    rss(m) = rss(mp1) + d(mp1) * rhs(mp1) * rhs(mp1);
    if (m == last) break;
  }
}

void REORDR(const int* LIST, int N, int POS1, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  if (N < 1 || N > ncol + 1 - POS1) {
    IFAULT = 4;
    return;
  }
  int next = POS1;
  for (int i = POS1; i <= ncol; ++i) {
    bool listed = false;
    for (int j = 0; j < N; ++j) {
      if (vorder(i) == LIST[j]) listed = true;
    }
    if (!listed) continue;
    if (i > next) VMOVE(i, next, IFAULT);
    next = next + 1;
    if (next >= N + POS1) return;
  }
  IFAULT = 8;
}

double VARPRD(const double* X, int NREQ) {
  int fault = 0;
  if (NREQ < 1 || NREQ > STATE.NCOL) fault = fault + 4;
  if (STATE.NOBS <= NREQ) fault = fault + 8;
  if (fault != 0) {
    con().log(edit("(1X,'Error in function VARPRD: ifault =',I4)", fault));
    return 0.0;
  }
  const double var = STATE.SSERR / (STATE.NOBS - NREQ);
  std::vector<double> wk(static_cast<std::size_t>(NREQ));
  BKSUB2(X, wk.data(), NREQ);
  double fn = 0.0;
  for (int row = 1; row <= NREQ; ++row) {
    if (d(row) > tol(row)) fn = fn + wk[static_cast<std::size_t>(row - 1)] * wk[static_cast<std::size_t>(row - 1)] / d(row);
  }
  return fn * var;
}

void BKSUB2(const double* X, double* B, int NREQ) {
  for (int row = 1; row <= NREQ; ++row) {
    double temp = X[row - 1];
    for (int col = 1; col <= row - 1; ++col) temp = temp - r(col, row) * B[col - 1];
    B[row - 1] = temp;
  }
}

}  // namespace kebo::LSQ
