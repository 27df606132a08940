/*
 * Does the arithmetic behind the standard errors. Both forms of information_matrix clear the
 * block, gather the nonzero columns of each row, let add_row add the weighted outer product and
 * scale the sum at the end; they differ in where the rows are stored. The caller inverts the
 * result and then passes the inverse to to_correlations. Matrices are stored by columns and
 * indexed from 1.
 */
#include "status/std_errors.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "status/prob_rows.h"

namespace kebo {

namespace {

// With ld = 10, entry (2,3) lies at offset 1 + 2 * 10 = 21.
std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld);
}

bool usable_variance(double v) { return std::isfinite(v) && v > 0.0; }

void zero_info(double* INFO, int N, int LD) {
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) INFO[at(i, j, LD)] = 0.0;
}

// Adds one row's outer product, weighted by FSTAR, over its nonzero columns
// NZ; ENTRY(j) is the row's entry in column j.
template <class Entry>
void add_row(const std::vector<int>& nz, double fstar, Entry entry, double* INFO, int LD) {
  for (int j : nz) {
    // A row with probability 0.6 and entries 0.36 and -0.36 adds 0.216 to the two diagonal cells
    // and -0.216 to the two others. Changing the order of these products could change the last
    // bits of INFO.
    const double weighted = fstar * entry(j);
    for (int i : nz) INFO[at(i, j, LD)] += entry(i) * weighted;
  }
}

void scale_info(double* INFO, int N, int LD, double SCALE) {
  const double s2 = SCALE * SCALE;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) INFO[at(i, j, LD)] *= s2;
}

}  // namespace

void STDDEV(const double* VEC, int N, double& SD) {
  if (N <= 0) {
    SD = 0.0;
    return;
  }
  double S = 0.0;
  double Q = 0.0;
  for (int i = 0; i < N; ++i) {
    S += VEC[i];
    Q += VEC[i] * VEC[i];
  }
  // For 1, 2, 3 this is 14/3 - 2 * 2 = 0.667, so SD is 0.816.
  const double variance = (1.0 / N) * Q - (S / N) * (S / N);
  SD = variance > 0.0 ? std::sqrt(variance) : 0.0;
}

void information_matrix(const double* A, int LDA, int NOBS, int N, const double* EXPECT, double SCALE, double* INFO,
                        int LD, const int* PAIRCOLS) {
  zero_info(INFO, N, LD);
  std::vector<int> nz;
  nz.reserve(static_cast<std::size_t>(N));
  for (int k = 1; k <= NOBS; ++k) {
    const double e = EXPECT[k - 1];
    // Without this test a zero probability would give an infinite weight and spoil the whole
    // matrix.
    if (!std::isfinite(e) || e <= 0.0) continue;
    const double fstar = 1.0 / e;
    nz.clear();
    if (PAIRCOLS != nullptr) {
      // Rows come in threes, so k = 4, 5 and 6 all map to the second pair's columns.
      const int* cols = PAIRCOLS + static_cast<std::size_t>((k - 1) / 3) * ROW_TERMS;
      for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t)
        if (cols[t] <= N && A[at(k, cols[t], LDA)] != 0.0) nz.push_back(cols[t]);
    } else {
      for (int j = 1; j <= N; ++j)
        if (A[at(k, j, LDA)] != 0.0) nz.push_back(j);
    }
    add_row(nz, fstar, [&](int j) { return A[at(k, j, LDA)]; }, INFO, LD);
  }
  scale_info(INFO, N, LD, SCALE);
}

void information_matrix(const PairRowTables& R, int N, double SCALE, double* INFO, int LD) {
  zero_info(INFO, N, LD);
  std::vector<int> nz;
  nz.reserve(static_cast<std::size_t>(N));
  // Entries of earlier rows stay in this buffer, which does no harm because add_row reads just the
  // columns in nz, all set for the current row.
  std::vector<double> row(static_cast<std::size_t>(N) + 1, 0.0);  // the row's entries by column
  for (int p = 1; p <= R.PAIRS; ++p) {
    const int* cols = R.PAIRCOLS + static_cast<std::size_t>(p - 1) * ROW_TERMS;
    for (int r = 1; r <= 3; ++r) {
      // Row 3p-3+r of the three: its probability and its table row.
      const double e = r < 3 ? R.PROB[2 * p - 3 + r] : R.PROB3[p - 1];
      if (!std::isfinite(e) || e <= 0.0) continue;
      const double fstar = 1.0 / e;
      auto entry = [&](int j) { return r < 3 ? R.DERIV2[at(2 * p - 2 + r, j, R.LD)] : R.DERIV3[at(p, j, R.LD3)]; };
      nz.clear();
      for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t) {
        // The columns follow the order of the terms, not of size, so one beyond N is skipped and
        // the rest are still looked at.
        if (cols[t] > N) continue;
        const double a = entry(cols[t]);
        if (a == 0.0) continue;
        nz.push_back(cols[t]);
        row[static_cast<std::size_t>(cols[t])] = a;
      }
      add_row(nz, fstar, [&](int j) { return row[static_cast<std::size_t>(j)]; }, INFO, LD);
    }
  }
  scale_info(INFO, N, LD, SCALE);
}

bool to_correlations(double* COV, int LD, int N) {
  for (int i = 1; i <= N; ++i) {
    for (int j = i + 1; j <= N; ++j) {
      const double vj = COV[at(j, j, LD)];
      const double vi = COV[at(i, i, LD)];
      if (!usable_variance(vj) || !usable_variance(vi)) return false;
      // A covariance of 0.3 with variances 0.25 and 1 becomes 0.3 / 0.5 = 0.6. Since the diagonal
      // is left alone, later pairs still divide by true variances.
      COV[at(j, i, LD)] = COV[at(j, i, LD)] / std::sqrt(vj * vi);
    }
  }
  return true;
}

}  // namespace kebo
