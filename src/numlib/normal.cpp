/*
 * Counts the terms a Chebyshev series needs by adding coefficient magnitudes from its tail, and
 * evaluates the normal distribution function through the complementary error function.
 */
#include "numlib/normal.h"

#include <cmath>
#include <numbers>

namespace kebo {

int INITDS(const double* OS, int NOS, float ETA) {
  if (NOS < 1) return 0;
  const double eta = static_cast<double>(ETA);
  double err = 0.0;
  int i = NOS;
  for (; i >= 1; --i) {
    err += std::fabs(OS[i - 1]);
    if (err > eta) return i;
  }
  return 1;
}

float ANORDF(float X) {
  const double x = static_cast<double>(X);
  return static_cast<float>(0.5 * std::erfc(-x / std::numbers::sqrt2));
}

}  // namespace kebo
