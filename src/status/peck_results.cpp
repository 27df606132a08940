#include "status/peck_results.h"

#include <cmath>
#include <cstddef>

namespace kebo {

namespace {

std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld);
}

}  // namespace

void three_rows(int NOBS, const double* PROB, const double* DERIV2, int LD, const double* THIRD, const double* DERIV3,
                int LD3, int NCOL, ThreeRows& OUT) {
  const int pairs = NOBS / 2;
  OUT.NOBS3 = 3 * pairs;
  OUT.NCOL = NCOL;
  OUT.PROB3.assign(static_cast<std::size_t>(OUT.NOBS3), 0.0);
  OUT.DERIHOLD.assign(static_cast<std::size_t>(OUT.NOBS3) * static_cast<std::size_t>(NCOL), 0.0);
  const int L = OUT.NOBS3;
  for (int p = 1; p <= pairs; ++p) {
    const double p1 = PROB[2 * p - 2];
    const double p2 = PROB[2 * p - 1];
    OUT.PROB3[static_cast<std::size_t>(3 * p - 3)] = p1;
    OUT.PROB3[static_cast<std::size_t>(3 * p - 2)] = p2;
    OUT.PROB3[static_cast<std::size_t>(3 * p - 1)] = THIRD != nullptr ? THIRD[p - 1] : 1.0 - p1 - p2;
    for (int j = 1; j <= NCOL; ++j) {
      const double d1 = DERIV2[at(2 * p - 1, j, LD)];
      const double d2 = DERIV2[at(2 * p, j, LD)];
      OUT.DERIHOLD[at(3 * p - 2, j, L)] = d1;
      OUT.DERIHOLD[at(3 * p - 1, j, L)] = d2;
      OUT.DERIHOLD[at(3 * p, j, L)] = THIRD != nullptr ? DERIV3[at(p, j, LD3)] : -d1 - d2;
    }
  }
}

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
