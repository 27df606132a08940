/*
 * Regresses one design column on the others, files the residuals by record number, and builds
 * permuted designs from such a record vector. Arrays are column-major, with rows, columns and
 * records counted from 1. ROWREC and BREC link the two steps: one writes through row-to-record
 * numbers and the other reads through them, so both need the same numbering and the same missing
 * code.
 */
#include "app/qap_dsp.h"

#include <algorithm>
#include <cstddef>

#include "fit/ols_fit.h"

namespace kebo {

bool pivotal_residuals(const double* X, int LDX, int NOBS, int PIVOTCOL, const int* OTHERS, int NOTHER,
                       const int* ROWREC, int NDYADS, double MISSVAL, QrWork& WORK, std::vector<double>& AUX,
                       double* RESID_REC) {
  std::fill(RESID_REC + 1, RESID_REC + NDYADS + 1, MISSVAL);
  const auto n = static_cast<std::size_t>(NOBS);
  const auto k = static_cast<std::size_t>(NOTHER);
  // The other columns side by side, then the pivotal column, then the coefficients.
  AUX.assign(n * k + n + k + 1, 0.0);
  // One block holds three arrays: with NOBS 4 and NOTHER 2, others takes elements 0 to 7, y 8 to
  // 11 and b 12 to 13.
  double* others = AUX.data();
  double* y = others + n * k;
  double* b = y + n;
  auto at = [&](int r, int c) { return X[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * LDX]; };
  for (std::size_t j = 0; j < k; ++j) {
    for (int r = 1; r <= NOBS; ++r) others[j * n + static_cast<std::size_t>(r - 1)] = at(r, OTHERS[j]);
  }
  for (int r = 1; r <= NOBS; ++r) y[r - 1] = at(r, PIVOTCOL);
  // With no other columns the regression is skipped, fitted stays 0 and the residual is the
  // pivotal column itself. After a failed fit each record still holds MISSVAL, because the fill
  // came first.
  if (NOTHER > 0 && ols_fit(WORK, others, y, NOBS, NOTHER, std::max(NOBS, 1), b) != OlsStatus::OK) return false;
  for (int r = 1; r <= NOBS; ++r) {
    double fitted = 0.0;
    for (std::size_t j = 0; j < k; ++j) fitted += b[j] * others[j * n + static_cast<std::size_t>(r - 1)];
    RESID_REC[ROWREC[r - 1]] = y[r - 1] - fitted;
  }
  return true;
}

int permuted_pivot_rows(const double* BX, int LDB, int NBASE, int NCOL, const double* BY, const int* BGP,
                        const double* BOFF, const int* BREC, const double* MOVED, int PIVOTCOL, double MISSVAL,
                        double* X, int LDX, double* Y, int* GPLIST, double* OFFSET) {
  int n = 0;
  for (int r = 1; r <= NBASE; ++r) {
    const double v = MOVED[BREC[r - 1]];
    if (v == MISSVAL) continue;
    // Counts kept rows only, so the output closes up: if row 2 of 3 is dropped, base row 3 becomes
    // row 2.
    ++n;
    for (int c = 1; c <= NCOL; ++c) {
      X[static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(c - 1) * LDX] =
          c == PIVOTCOL ? v : BX[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * LDB];
    }
    Y[n - 1] = BY[r - 1];
    GPLIST[n - 1] = BGP[r - 1];
    OFFSET[n - 1] = BOFF[r - 1];
  }
  return n;
}

}  // namespace kebo
