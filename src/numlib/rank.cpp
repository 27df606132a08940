#include "numlib/rank.h"

#include <cmath>
#include <new>
#include <vector>

#include "matrix/view.h"
#include "platform/work_storage.h"

namespace kebo {

double DMXSP(const double* VECT1, const double* VECT2, int N) {
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += VECT1[i] * VECT2[i];
  return sum;
}

RankStatus gram_rank(double* A, int LD, int NROW, int NCOL, int& RANK) {
  std::vector<double> aflag_store;
  std::vector<double> atemp_store;
  try {
    aflag_store = work_array<double>(NCOL);
    atemp_store = work_array<double>(NCOL);
  } catch (const std::bad_alloc&) {
    return RankStatus::ALLOC_FAILED;
  }
  MatrixView<double> a(A, LD, NROW, NCOL);
  VectorView<double> aflag(aflag_store.data(), NCOL);
  VectorView<double> atemp(atemp_store.data(), NCOL);
  auto column = [&](int j) { return &a(1, j); };
  auto scale = [&](int j, double f) {
    for (int m = 1; m <= NROW; ++m) a(m, j) = a(m, j) * f;
  };

  for (int o = 1; o <= NCOL; ++o) {
    const double s0 = DMXSP(column(o), column(o), NROW);
    if (s0 == 0.0) return RankStatus::ZERO_COLUMN;
    if (o == 1) {
      // The first column is scaled to unit length, so that the projections of
      // the later columns on it are exact.
      aflag(1) = 1.0;
      scale(1, 1.0 / std::sqrt(s0));
      continue;
    }
    for (int pass = 1; pass <= 2; ++pass) {
      for (int h = 1; h < o; ++h) atemp(h) = DMXSP(column(o), column(h), NROW);
      for (int h = 1; h < o; ++h) {
        for (int m = 1; m <= NROW; ++m) a(m, o) = a(m, o) - (atemp(h) * a(m, h)) * aflag(h);
      }
    }
    const double s1 = DMXSP(column(o), column(o), NROW);
    if (std::isnan(s1)) return RankStatus::NOT_A_NUMBER;
    if (s1 / s0 - GRAM_TOLERANCE <= 0.0) {
      aflag(o) = 0.0;
    } else {
      aflag(o) = 1.0;
      scale(o, 1.0 / std::sqrt(s1));
    }
  }

  RANK = 0;
  for (int o = 1; o <= NCOL; ++o) {
    if (aflag(o) > 0.5) ++RANK;
    scale(o, aflag(o));
  }
  return RankStatus::OK;
}

}  // namespace kebo
