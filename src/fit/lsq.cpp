/*
 * Solves weighted least squares from a triangular reduction that takes in one row at a time, so
 * the data rows themselves are never stored. STATE holds a unit upper triangular R, row
 * multipliers D, the projected response RHS and the residual sum SSERR, with X'WX = R'DR. STARTUP
 * comes first, then one INCLUD per row; the other routines read or rearrange that state. REGCF and
 * SING set the tolerances if nobody has, while HDIAG and VMOVE use them as they stand, so TOLSET
 * must run before those two. Columns are addressed by position from 1, and VORDER tells which
 * variable sits at each position.
 */
#include "fit/lsq.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/work_storage.h"

namespace kebo::LSQ {

namespace {

using kebo::work_array;

// Position (from 1) of element (i, j), j > i, of a unit triangle of order n
// stored by rows above its diagonal.
int packed_pos(int n, int i, int j) { return (i - 1) * n - (i - 1) * i / 2 + (j - i); }

// The tolerance of a column is eps1 times the sum of |R(row, col)| sqrt(D(row)) down to its own
// diagonal, where R is 1. It is therefore on the scale of sqrt(D), and it grows with the size of
// the column, so rescaling a predictor does not change whether it counts as dependent.
void tolset_with(Reduction& STATE, double eps1) {
  const int ncol = STATE.NCOL;
  std::vector<double> work(static_cast<std::size_t>(ncol));
  for (int i = 1; i <= ncol; ++i) work[static_cast<std::size_t>(i - 1)] = std::sqrt(STATE.d(i));
  for (int col = 1; col <= ncol; ++col) {
    double sum = work[static_cast<std::size_t>(col - 1)];
    for (int row = 1; row < col; ++row) sum += std::fabs(STATE.r(row, col)) * work[static_cast<std::size_t>(row - 1)];
    STATE.tol(col) = eps1 * sum;
  }
  // INCLUD does not clear this flag: after more rows the old tolerances stay in force until TOLSET
  // or STARTUP is called again.
  STATE.TOL_SET = true;
}

}  // namespace

// Builds the empty reduction in a local object and moves it into STATE at the end, so an
// allocation that throws leaves the earlier reduction intact. With FIT_CONST the constant is
// variable 0 at position 1, and the caller's rows must carry its value there.
void STARTUP(Reduction& STATE, int NVAR, bool FIT_CONST) {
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
      // Row i - 1 holds ncol - i + 1 elements right of its diagonal. For ncol = 4 the rows start
      // at 1, 4 and 6, and R has 6 elements.
      fresh.ROW_PTR[static_cast<std::size_t>(i - 1)] = fresh.ROW_PTR[static_cast<std::size_t>(i - 2)] + ncol - i + 1;
    }
    // The last row has nothing right of its diagonal, so its pointer is 0 rather than a position.
    fresh.ROW_PTR[static_cast<std::size_t>(ncol - 1)] = 0;
  }
  fresh.INITIALIZED = true;
  fresh.TOL_SET = false;
  fresh.RSS_SET = false;
  STATE = std::move(fresh);
}

// Rotates one row into the triangle by square-root-free Givens steps, one column at a time. XROW
// is overwritten, so a caller that still needs the row must pass a copy. On an empty reduction,
// weight 1, x = (1, 2) and y = 3 give D(1) = 1, R(1,2) = 2, RHS(1) = 3, and the weight drops to 0.
void INCLUD(Reduction& STATE, double WEIGHT, double* XROW, double YELEM) {
  const int ncol = STATE.NCOL;
  STATE.NOBS = STATE.NOBS + 1;
  double w = WEIGHT;
  double y = YELEM;
  STATE.RSS_SET = false;
  for (int i = 1; i <= ncol; ++i) {
    // Once the weight is used up the row has nothing left to give, to SSERR either. It has still
    // been counted in NOBS, and so is a row that comes in with weight 0.
    if (std::fabs(w) < VSMALL) return;
    const double xi = XROW[i - 1];
    if (std::fabs(xi) < VSMALL) continue;
    const double di = STATE.d(i);
    const double wxi = w * xi;
    const double dpi = di + wxi * xi;
    const double cbar = di / dpi;
    const double sbar = wxi / dpi;
    w = cbar * w;
    STATE.d(i) = dpi;
    for (int k = i + 1; k <= ncol; ++k) {
      const double xk = XROW[k - 1];
      double& rik = STATE.r(i, k);
      // Both updates need the old values: XROW takes the old rik, and rik takes the old xk saved
      // above.
      XROW[k - 1] = xk - xi * rik;
      rik = cbar * rik + sbar * xk;
    }
    const double yk = y;
    y = yk - xi * STATE.rhs(i);
    STATE.rhs(i) = cbar * STATE.rhs(i) + sbar * yk;
  }
  // What is left of y after all columns is the part the predictors cannot explain.
  STATE.SSERR = STATE.SSERR + w * y * y;
}

void TOLSET(Reduction& STATE) { tolset_with(STATE, DEFAULT_TOLERANCE); }

// The sign of EPS is ignored, and a NaN or a magnitude not above DEFAULT_TOLERANCE falls back to
// that default, so a caller can loosen the test but not tighten it.
void TOLSET(Reduction& STATE, double EPS) {
  double eps1 = DEFAULT_TOLERANCE;
  if (!std::isnan(EPS) && std::fabs(EPS) > eps1) eps1 = std::fabs(EPS);
  tolset_with(STATE, eps1);
}

// Flags each position whose sqrt(D) does not exceed its tolerance, meaning the column is a
// combination of those before it; of two equal columns the later one is flagged. IFAULT ends as
// minus the number of flagged columns.
void SING(Reduction& STATE, bool* LINDEP, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  std::vector<double> work(static_cast<std::size_t>(ncol));
  for (int i = 1; i <= ncol; ++i) work[static_cast<std::size_t>(i - 1)] = std::sqrt(STATE.d(i));
  if (!STATE.TOL_SET) TOLSET(STATE);
  std::vector<double> x(static_cast<std::size_t>(ncol));
  for (int row = 1; row <= ncol; ++row) {
    LINDEP[row - 1] = false;
    if (!(work[static_cast<std::size_t>(row - 1)] <= STATE.tol(row))) continue;
    LINDEP[row - 1] = true;
    IFAULT = IFAULT - 1;
    if (row < ncol) {
      // Fold the row into the rows below it: re-include its part of U with its
      // multiplier as the weight; the row itself becomes empty.
      for (int k = 1; k <= row; ++k) x[static_cast<std::size_t>(k - 1)] = 0.0;
      for (int k = row + 1; k <= ncol; ++k) {
        x[static_cast<std::size_t>(k - 1)] = STATE.r(row, k);
        STATE.r(row, k) = 0.0;
      }
      const double y = STATE.rhs(row);
      const double weight = STATE.d(row);
      STATE.d(row) = 0.0;
      STATE.rhs(row) = 0.0;
      INCLUD(STATE, weight, x.data(), y);
      // INCLUD counted the folded row as a new observation, which it is not.
      STATE.NOBS = STATE.NOBS - 1;
    } else {
      STATE.SSERR = STATE.SSERR + STATE.d(row) * STATE.rhs(row) * STATE.rhs(row);
    }
  }
}

// Back-substitution for the first NREQ positions; R has a unit diagonal, so no division is needed.
// With R(1,2) = 2 and RHS = (3, 0.5), BETA(2) = 0.5 and BETA(1) = 3 - 2 * 0.5 = 2. BETA follows
// the current column order, not the variable numbers.
void REGCF(Reduction& STATE, double* BETA, int NREQ, int& IFAULT) {
  IFAULT = 0;
  if (NREQ < 1 || NREQ > STATE.NCOL) {
    IFAULT = 4;
    return;
  }
  if (!STATE.TOL_SET) TOLSET(STATE);
  for (int i = NREQ; i >= 1; --i) {
    if (std::sqrt(STATE.d(i)) < STATE.tol(i)) {
      BETA[i - 1] = 0.0;
      // This changes STATE, not just the result: the position stays empty for later calls. As the
      // loop runs downward, IFAULT ends as minus the lowest such position.
      STATE.d(i) = 0.0;
      IFAULT = -i;
    } else {
      double b = STATE.rhs(i);
      for (int j = i + 1; j <= NREQ; ++j) b = b - STATE.r(i, j) * BETA[j - 1];
      BETA[i - 1] = b;
    }
  }
}

// RSS(i) is the residual sum of squares with only the first i positions fitted, so dropping
// position i gives back D(i) RHS(i)^2. With SSERR = 1, D(2) = 4 and RHS(2) = 0.5, RSS(1) = 1 + 4 *
// 0.25 = 2.
void SS(Reduction& STATE) {
  const int ncol = STATE.NCOL;
  if (ncol >= 1) {
    STATE.rss(ncol) = STATE.SSERR;
    for (int i = ncol; i >= 2; --i) STATE.rss(i - 1) = STATE.rss(i) + STATE.d(i) * STATE.rhs(i) * STATE.rhs(i);
  }
  STATE.RSS_SET = true;
}

// Forms VAR times Rinv D^-1 Rinv' for the first NREQ positions, packed by rows of the upper
// triangle (6 elements for NREQ = 3). On a fault VAR, COVMAT and STERR are left untouched. A
// negative IFAULT names the highest position with an empty multiplier, 2 means no degrees of
// freedom are left.
void COV(Reduction& STATE, int NREQ, double& VAR, double* COVMAT, int DIMCOV, double* STERR, int& IFAULT) {
  const long long needed = static_cast<long long>(NREQ) * (NREQ + 1) / 2;
  if (DIMCOV < needed) {
    IFAULT = 1;
    return;
  }
  IFAULT = 0;
  for (int j = 1; j <= NREQ; ++j) {
    if (std::fabs(STATE.d(j)) < VSMALL) IFAULT = -j;
  }
  if (IFAULT != 0) return;
  if (STATE.NOBS <= NREQ) {
    IFAULT = 2;
    return;
  }
  if (!STATE.RSS_SET) SS(STATE);
  // Positions after NREQ count as error here, hence RSS(NREQ) and not SSERR.
  const double var = STATE.rss(NREQ) / (STATE.NOBS - NREQ);
  std::vector<double> rinv = work_array<double>(static_cast<long long>(NREQ) * (NREQ - 1) / 2);
  INV(STATE, NREQ, rinv.data());
  // Rinv(i, j) with its implicit unit diagonal.
  auto ri = [&](int i, int j) { return rinv[static_cast<std::size_t>(packed_pos(NREQ, i, j) - 1)]; };
  VAR = var;
  int pos = 0;
  for (int row = 1; row <= NREQ; ++row) {
    for (int col = row; col <= NREQ; ++col) {
      // Rinv is upper triangular, so the sum starts at k = col. The diagonal case is split off
      // because the packed array has no place for the unit diagonal.
      double total = row == col ? 1.0 / STATE.d(col) : ri(row, col) / STATE.d(col);
      for (int k = col + 1; k <= NREQ; ++k) total = total + ri(row, k) * ri(col, k) / STATE.d(k);
      const double element = total * var;
      COVMAT[pos++] = element;
      if (row == col) STERR[row - 1] = element > 0.0 ? std::sqrt(element) : NO_STANDARD_ERROR;
    }
  }
}

// Inverts the unit triangle from the bottom row up, since each row uses the inverse rows below it.
// For R(1,2) = 2, R(1,3) = 3, R(2,3) = 4 the packed result is (-2, 5, -4).
void INV(Reduction& STATE, int NREQ, double* RINV) {
  for (int row = NREQ - 1; row >= 1; --row) {
    for (int col = NREQ; col >= row + 1; --col) {
      double total = 0.0;
      for (int k = row + 1; k <= col - 1; ++k) {
        total = total - STATE.r(row, k) * RINV[packed_pos(NREQ, k, col) - 1];
      }
      RINV[packed_pos(NREQ, row, col) - 1] = total - STATE.r(row, col);
    }
  }
}

// Solves R'z = x forward and sums z^2/D, which is x'(X'WX)^-1 x, the leverage of the row at unit
// weight. Positions within tolerance of empty are left out instead of divided by. HII is not set
// when IFAULT is 4.
void HDIAG(Reduction& STATE, const double* XROW, int NREQ, double& HII, int& IFAULT) {
  IFAULT = 0;
  if (NREQ > STATE.NCOL) {
    IFAULT = 4;
    return;
  }
  HII = 0.0;
  std::vector<double> z(static_cast<std::size_t>(NREQ > 0 ? NREQ : 0));
  for (int col = 1; col <= NREQ; ++col) {
    double& zc = z[static_cast<std::size_t>(col - 1)];
    if (std::sqrt(STATE.d(col)) <= STATE.tol(col)) {
      zc = 0.0;
      continue;
    }
    double total = XROW[col - 1];
    for (int row = 1; row < col; ++row) total = total - z[static_cast<std::size_t>(row - 1)] * STATE.r(row, col);
    zc = total;
    HII = HII + total * total / STATE.d(col);
  }
}

// Correlations of the columns after position IN, and of each with the response, once the first IN
// are fitted. Leaving rows 1 to IN of the triangle out of every sum is what removes their effect.
// The argument faults 4 and 8 add up to 12 and end the call; a negative IFAULT only names the last
// column without spread, and the results are still filled in.
void PARTIAL_CORR(Reduction& STATE, int IN, double* CORMAT, int DIMC, double* YCORR, int& IFAULT) {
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
  if (STATE.d(IN + 1) > 0.0) {
    rm(IN + 1) = 1.0 / std::sqrt(STATE.d(IN + 1));
  } else {
    rm(IN + 1) = 0.0;
    IFAULT = -(IN + 1);
  }
  for (int col = IN + 2; col <= ncol; ++col) {
    double sumxx = STATE.d(col);
    for (int row = IN + 1; row <= col - 1; ++row) sumxx = sumxx + STATE.d(row) * STATE.r(row, col) * STATE.r(row, col);
    if (sumxx > 0.0) {
      rm(col) = 1.0 / std::sqrt(sumxx);
    } else {
      rm(col) = 0.0;
      IFAULT = -col;
    }
  }
  double sumyy = STATE.SSERR;
  for (int row = IN + 1; row <= ncol; ++row) sumyy = sumyy + STATE.d(row) * STATE.rhs(row) * STATE.rhs(row);
  // From here sumyy is a scale, not a sum; a response without spread keeps 0, which makes its
  // correlations 0.
  if (sumyy > 0.0) sumyy = 1.0 / std::sqrt(sumyy);

  int pos = 0;
  for (int col1 = IN + 1; col1 <= ncol; ++col1) {
    double sumxy = 0.0;
    for (int col2 = col1 + 1; col2 <= ncol; ++col2) wk(col2) = 0.0;
    for (int row = IN + 1; row <= col1 - 1; ++row) {
      for (int col2 = col1 + 1; col2 <= ncol; ++col2)
        wk(col2) = wk(col2) + STATE.d(row) * STATE.r(row, col1) * STATE.r(row, col2);
      sumxy = sumxy + STATE.d(row) * STATE.r(row, col1) * STATE.rhs(row);
    }
    for (int col2 = col1 + 1; col2 <= ncol; ++col2) {
      wk(col2) = wk(col2) + STATE.d(col1) * STATE.r(col1, col2);
      CORMAT[pos++] = wk(col2) * rm(col1) * rm(col2);
    }
    sumxy = sumxy + STATE.d(col1) * STATE.rhs(col1);
    YCORR[col1 - 1] = sumxy * rm(col1) * sumyy;
  }
  for (int i = 1; i <= IN; ++i) YCORR[i - 1] = 0.0;
}

// Moves a column by exchanging neighbours, restoring the triangle after each exchange, so no data
// row is needed again.
void VMOVE(Reduction& STATE, int FROM, int TO, int& IFAULT) {
  const int ncol = STATE.NCOL;
  IFAULT = 0;
  if (FROM < 1 || FROM > ncol) IFAULT = IFAULT + 4;
  if (TO < 1 || TO > ncol) IFAULT = IFAULT + 8;
  if (IFAULT != 0) return;
  if (FROM == TO) return;
  // Each exchange updates RSS(m) from RSS(mp1), so these must be valid before the first one.
  if (!STATE.RSS_SET) SS(STATE);

  const int step = FROM < TO ? 1 : -1;
  // m is the upper position of each exchanged pair: 2 to 4 takes m = 2, 3, and 4 to 2 takes m = 3,
  // 2.
  const int first = FROM < TO ? FROM : FROM - 1;
  const int last = FROM < TO ? TO - 1 : TO;
  for (int m = first;; m += step) {
    const int mp1 = m + 1;
    const double d1 = STATE.d(m);
    const double d2 = STATE.d(mp1);
    if (!(d1 < VSMALL && d2 < VSMALL)) {
      double x = STATE.r(m, mp1);
      if (std::fabs(x) * std::sqrt(d1) < STATE.tol(mp1)) x = 0.0;
      if (d1 < VSMALL || std::fabs(x) < VSMALL) {
        STATE.d(m) = d2;
        STATE.d(mp1) = d1;
        STATE.r(m, mp1) = 0.0;
        for (int k = m + 2; k <= ncol; ++k) std::swap(STATE.r(m, k), STATE.r(mp1, k));
        std::swap(STATE.rhs(m), STATE.rhs(mp1));
      } else if (d2 < VSMALL) {
        // With the second row empty, only the first needs rescaling so that its new leading
        // element is 1: it is divided by x, and its multiplier takes x^2.
        STATE.d(m) = d1 * x * x;
        STATE.r(m, mp1) = 1.0 / x;
        for (int k = m + 2; k <= ncol; ++k) STATE.r(m, k) = STATE.r(m, k) / x;
        STATE.rhs(m) = STATE.rhs(m) / x;
      } else {
        // The general rotation keeps the product of the two multipliers: d1 = 2, d2 = 1, x = 1
        // give 3 and 2/3, with cbar = 1/3 and sbar = 2/3.
        const double d1new = d2 + d1 * x * x;
        const double cbar = d2 / d1new;
        const double sbar = x * d1 / d1new;
        const double d2new = d1 * cbar;
        STATE.d(m) = d1new;
        STATE.d(mp1) = d2new;
        STATE.r(m, mp1) = sbar;
        for (int k = m + 2; k <= ncol; ++k) {
          const double y = STATE.r(m, k);
          STATE.r(m, k) = cbar * STATE.r(mp1, k) + sbar * y;
          STATE.r(mp1, k) = y - x * STATE.r(mp1, k);
        }
        const double y = STATE.rhs(m);
        STATE.rhs(m) = cbar * STATE.rhs(mp1) + sbar * y;
        STATE.rhs(mp1) = y - x * STATE.rhs(mp1);
      }
    }
    for (int i = 1; i <= m - 1; ++i) std::swap(STATE.r(i, m), STATE.r(i, mp1));
    std::swap(STATE.vorder(m), STATE.vorder(mp1));
    std::swap(STATE.tol(m), STATE.tol(mp1));
    // Only RSS(m) changes, because the first mp1 positions still hold the same set of variables.
    STATE.rss(m) = STATE.rss(mp1) + STATE.d(mp1) * STATE.rhs(mp1) * STATE.rhs(mp1);
    if (m == last) break;
  }
}

// Brings the variables in LIST to positions POS1 to POS1 + N - 1. LIST holds variable numbers as
// in VORDER, and the variables keep their current relative order, not that of LIST: from 1 2 3 4 5
// with LIST = {5, 3} and POS1 = 1 the result is 3 5 1 2 4. With IFAULT 8 some were not found, but
// those found have already been moved.
void REORDR(Reduction& STATE, const int* LIST, int N, int POS1, int& IFAULT) {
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
      if (STATE.vorder(i) == LIST[j]) listed = true;
    }
    if (!listed) continue;
    if (i > next) VMOVE(STATE, i, next, IFAULT);
    next = next + 1;
    if (next >= N + POS1) return;
  }
  IFAULT = 8;
}

// Faults 4 and 8 add up, and the 0.0 returned with them is not a variance, so IFAULT must be
// checked first.
double prediction_variance(Reduction& STATE, const double* X, int NREQ, int& IFAULT) {
  IFAULT = 0;
  if (NREQ < 1 || NREQ > STATE.NCOL) IFAULT = IFAULT + 4;
  if (STATE.NOBS <= NREQ) IFAULT = IFAULT + 8;
  if (IFAULT != 0) return 0.0;
  const double var = STATE.SSERR / (STATE.NOBS - NREQ);
  std::vector<double> wk(static_cast<std::size_t>(NREQ));
  BKSUB2(STATE, X, wk.data(), NREQ);
  double fn = 0.0;
  for (int row = 1; row <= NREQ; ++row) {
    const double w = wk[static_cast<std::size_t>(row - 1)];
    if (STATE.d(row) > STATE.tol(row)) fn = fn + w * w / STATE.d(row);
  }
  return fn * var;
}

// Solves R'B = X from the top, each element using those already found. X[row - 1] is not read
// again once B[row - 1] is written, so both may be the same array.
void BKSUB2(Reduction& STATE, const double* X, double* B, int NREQ) {
  for (int row = 1; row <= NREQ; ++row) {
    double temp = X[row - 1];
    for (int col = 1; col <= row - 1; ++col) temp = temp - STATE.r(col, row) * B[col - 1];
    B[row - 1] = temp;
  }
}

}  // namespace kebo::LSQ
