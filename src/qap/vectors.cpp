/*
 * Plain loops over caller-owned arrays, with no state kept between calls.
 */
#include "qap/vectors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kebo {

void LOWHI(const double* VECTOR, int N, double& LOW, double& HIGH) {
  LOW = INFINITY;
  HIGH = -INFINITY;
  // Both comparisons are false for a NaN, which is how such values are passed over.
  for (int i = 0; i < N; ++i) {
    if (VECTOR[i] < LOW) LOW = VECTOR[i];
    if (VECTOR[i] > HIGH) HIGH = VECTOR[i];
  }
  if (LOW == INFINITY) LOW = LOWHI_LOW_START;
  if (HIGH == -INFINITY) HIGH = LOWHI_HIGH_START;
}

void DBLE2SING(const double* A, float LDA, float NROW, float NCOL, float* B) {
  const int ld = static_cast<int>(LDA);
  const int nrow = static_cast<int>(NROW);
  const int ncol = static_cast<int>(NCOL);
  for (int i = 0; i < nrow; ++i) {
    for (int j = 0; j < ncol; ++j) {
      const std::size_t at = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(ld);
      B[at] = static_cast<float>(A[at]);
    }
  }
}

void DUMPTODISK() {}

void CUMINTVEC(double* VEC, int N, double LOW, double HIGH) {
  if (N < 1) return;
  // VEC is both input and output, so the values are copied before it is cleared.
  std::vector<double> values(VEC, VEC + N);
  const int length = static_cast<int>(HIGH - LOW + 1.0);
  const int clear = std::max(N, length);
  std::fill(VEC, VEC + clear, 0.0);
  for (double v : values) {
    // Slot 1 belongs to LOW. The values 2, 2, 4 with LOW = 2 and HIGH = 4 fill slots 1, 1 and 3,
    // giving 2/3, 0, 1/3.
    const int p = static_cast<int>(std::trunc(v) - LOW + 1.0);
    if (p >= 1 && p <= length) VEC[p - 1] += 1.0;
  }
  for (int p = 0; p < length; ++p) {
    if (VEC[p] != 0.0) VEC[p] /= static_cast<double>(N);
  }
}

}  // namespace kebo
