#include "status/std_errors.h"

#include <cmath>

namespace kebo {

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
  const double variance = (1.0 / N) * Q - (S / N) * (S / N);
  SD = variance > 0.0 ? std::sqrt(variance) : 0.0;
}

}  // namespace kebo
