/*
 * Turns the two probability rows kept for each pair into the numbers a fit is judged by.
 * three_rows adds the third outcome, and can refill its output cheaply when the same ThreeRows
 * object comes back with its record of the last fill. nonzero_columns picks the columns worth
 * testing, pattern_rank tries to find their rank from inner products alone, and fit_statistics
 * turns a rank and the two objectives into chi-squares and BICs. Row and column numbers count from
 * 1, and the matrices are stored by column.
 */
#include "status/peck_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numlib/rank.h"
#include "status/prob_rows.h"

namespace kebo {

namespace {

// Zero-based offset of the 1-based entry (i, j) in column-major storage: at(2, 3, 10) = 1 + 2 * 10
// = 21.
std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld);
}

}  // namespace

void three_rows(int NOBS, const double* PROB, const double* DERIV2, int LD, const double* THIRD, const double* DERIV3,
                int LD3, int NCOL, const RowPattern* PATTERN, ThreeRows& OUT) {
  const int pairs = NOBS / 2;
  const int L = 3 * pairs;
  const std::size_t size = static_cast<std::size_t>(L) * static_cast<std::size_t>(NCOL);
  if (PATTERN != nullptr && OUT.CLEAN) {
    // Only the entries the last fill by a pattern wrote are cleared.
    for (int p = 1; p <= OUT.PAIRS; ++p) {
      const int* cols = OUT.COLS.data() + static_cast<std::size_t>(p - 1) * ROW_TERMS;
      for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t)
        for (int r = 3 * p - 2; r <= 3 * p; ++r) {
          // The old cells are found with the leading dimension of the last fill, so this has to
          // run before the resize and before COLS and LDH take the new fill's values.
          const std::size_t cell = at(r, cols[t], OUT.LDH);
          if (cell < OUT.DERIHOLD.size()) OUT.DERIHOLD[cell] = 0.0;
        }
    }
    // Shrinking keeps the storage; growing adds zeros.
    OUT.DERIHOLD.resize(size);
  } else {
    OUT.DERIHOLD.assign(size, 0.0);
  }
  // Unset until the fill is complete: if a resize below throws, the next call zeroes the whole
  // matrix instead of relying on a half-written record.
  OUT.CLEAN = false;
  OUT.PROB3.resize(static_cast<std::size_t>(L));
  if (PATTERN != nullptr) OUT.COLS.resize(static_cast<std::size_t>(pairs) * ROW_TERMS);
  OUT.NOBS3 = L;
  OUT.NCOL = NCOL;
  for (int p = 1; p <= pairs; ++p) {
    const double p1 = PROB[2 * p - 2];
    const double p2 = PROB[2 * p - 1];
    OUT.PROB3[static_cast<std::size_t>(3 * p - 3)] = p1;
    OUT.PROB3[static_cast<std::size_t>(3 * p - 2)] = p2;
    OUT.PROB3[static_cast<std::size_t>(3 * p - 1)] = THIRD != nullptr ? THIRD[p - 1] : 1.0 - p1 - p2;
    auto copy = [&](int j) {
      const double d1 = DERIV2[at(2 * p - 1, j, LD)];
      const double d2 = DERIV2[at(2 * p, j, LD)];
      OUT.DERIHOLD[at(3 * p - 2, j, L)] = d1;
      OUT.DERIHOLD[at(3 * p - 1, j, L)] = d2;
      // The three probabilities of a pair sum to 1, so their derivatives sum to 0: 0.2 and -0.05
      // give -0.15.
      OUT.DERIHOLD[at(3 * p, j, L)] = THIRD != nullptr ? DERIV3[at(p, j, LD3)] : -d1 - d2;
    };
    if (PATTERN == nullptr) {
      for (int j = 1; j <= NCOL; ++j) copy(j);
      continue;
    }
    const int* cols = PATTERN->pair(p);
    int* kept = OUT.COLS.data() + static_cast<std::size_t>(p - 1) * ROW_TERMS;
    int m = 0;
    for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t) {
      const int j = cols[t];
      if (j > NCOL) continue;
      kept[m++] = j;
      copy(j);
    }
    // COLS is reused between fills, so the unused places are zeroed; a 0 ends the pair's list.
    std::fill(kept + m, kept + ROW_TERMS, 0);
  }
  if (PATTERN != nullptr) {
    OUT.PAIRS = pairs;
    OUT.LDH = L;
    OUT.CLEAN = true;
  }
}

namespace {

// The magnitudes of a nonzero entry whose squares and products gram_rank
// forms without underflow or overflow over any number of rows the tables hold.
constexpr double SMALLEST_ENTRY = 1e-140;
constexpr double LARGEST_ENTRY = 1e140;

}  // namespace

bool pattern_rank(const double* DERIV2, int LD, int NOBS, const RowPattern& PATTERN, const std::vector<int>& COLS,
                  int& RANK) {
  const int n = static_cast<int>(COLS.size());
  if (n == 0) {
    RANK = 0;
    return true;
  }
  // Position of each column among COLS (0: not tested).
  const int widest = *std::max_element(COLS.begin(), COLS.end());
  std::vector<int> position(static_cast<std::size_t>(widest) + 1, 0);
  for (int a = 1; a <= n; ++a) position[static_cast<std::size_t>(COLS[static_cast<std::size_t>(a - 1)])] = a;
  std::vector<long double> G(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0L);
  std::vector<int> count(static_cast<std::size_t>(n), 0);
  const int pairs = std::min(NOBS / 2, PATTERN.PAIRS);
  int pos[ROW_TERMS];
  double val[ROW_TERMS];
  for (int p = 1; p <= pairs; ++p) {
    const int* cols = PATTERN.pair(p);
    for (int r = 2 * p - 1; r <= 2 * p; ++r) {
      int m = 0;
      for (int t = 0; t < ROW_TERMS && cols[t] > 0; ++t) {
        const int j = cols[t];
        if (j > widest || position[static_cast<std::size_t>(j)] == 0) continue;
        const double v = DERIV2[at(r, j, LD)];
        if (v == 0.0) continue;
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // too.
        if (!(std::fabs(v) >= SMALLEST_ENTRY && std::fabs(v) <= LARGEST_ENTRY)) return false;
        pos[m] = position[static_cast<std::size_t>(j)];
        val[m] = v;
        ++m;
      }
      for (int a = 0; a < m; ++a) {
        ++count[static_cast<std::size_t>(pos[a] - 1)];
        for (int b = 0; b < m; ++b) {
          // The test is on positions in COLS, not on the pattern's order, so each product lands
          // once, in the upper triangle or on the diagonal.
          if (pos[a] > pos[b]) continue;
          G[at(pos[a], pos[b], n)] += static_cast<long double>(val[a]) * static_cast<long double>(val[b]);
        }
      }
    }
  }
  // A product enters G only where both columns are nonzero, so the largest count bounds the terms
  // summed in any entry.
  const int terms = *std::max_element(count.begin(), count.end());
  return inner_product_rank(G.data(), n, n, NOBS, terms, RANK);
}

// A NaN differs from 0.0, so its column is kept.
std::vector<int> nonzero_columns(const double* A, int LD, int NROW, int NCOL) {
  std::vector<int> cols;
  for (int j = 1; j <= NCOL; ++j)
    for (int i = 1; i <= NROW; ++i)
      if (A[at(i, j, LD)] != 0.0) {
        cols.push_back(j);
        break;
      }
  return cols;
}

int null_parameters(int MODEL) { return MODEL == 1 || MODEL == 8 ? 2 : 1; }

// With NOBS = 90, P = 12, K0 = 1, full rank, LLNULL = -60 and FRET = 40: DFNS = 89, DFNULL = 11,
// DFSAT = 78, X2NS = 120, X2SAT = 80, X2NULL = 40 and PSEUDOR2 = 1/3.
FitStatistics fit_statistics(int NOBS, int P, int K0, int RANK, bool ADJDF, double LLNULL, double FRET) {
  FitStatistics s;
  const int p = RANK < P && ADJDF ? RANK : P;
  s.DFNS = NOBS - K0;
  s.DFNULL = p - K0;
  s.DFSAT = NOBS - p;
  s.X2NULL = -2.0 * (LLNULL + FRET);
  s.X2SAT = 2.0 * FRET;
  s.X2NS = -2.0 * LLNULL;
  s.LNPAIRS = std::log(0.5 * NOBS);
  s.BICNULL = s.X2NS - s.DFNS * s.LNPAIRS;
  s.BICTEST = s.X2SAT - s.DFSAT * s.LNPAIRS;
  s.PSEUDOR2 = s.X2NULL / s.X2NS;
  return s;
}

}  // namespace kebo
