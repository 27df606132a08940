/*
 * Computes the logarithm of the gamma function by a six-term Lanczos series, a beta-type ratio
 * from it, and binomial coefficients in wrapping int arithmetic. BETAFCTN combines logarithms and
 * exponentiates only at the end, so large gamma values do not overflow on the way.
 */
#include "fit/special.h"

#include <cmath>
#include <cstdint>

#include "console/messages.h"

namespace kebo {

namespace {

constexpr double GAMMLN_ZERO = 1.0E-10;  // stands in for an argument of 0
constexpr double COF[6] = {76.18009172947146,     -86.50532032941678,     24.01409824083091,
                           -1.231739572450155,    0.001208650973866179,  -5.395239384953E-06};
constexpr double SERIES_LEAD = 1.000000000190015;
constexpr double SQRT_TWO_PI = 2.5066282746310007;

// The product is exact in 64 bits and then cut to its low 32, so 65536 * 65536 gives 0.
int wrap_mul(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(a) * b)));
}

}  // namespace

double GAMMLN(double XIN, bool WARN) {
  double x = XIN;
  if (x == 0.0) {
    x = GAMMLN_ZERO;
    if (WARN) {
      bool own = false;
      ERRMESS(65, own);
    }
  }
  double t = x + 5.5;
  t = (x + 0.5) * std::log(t) - t;
  double s = SERIES_LEAD;
  for (int j = 1; j <= 6; ++j) {
    double y = x + j;
    s = s + COF[j - 1] / y;
  }
  return t + std::log(SQRT_TWO_PI * s / x);
}

double BETAFCTN(double ZVAL, double WVAL, double ADDLOG, bool WARN) {
  double first = GAMMLN(ZVAL, WARN);
  return std::exp(first + ADDLOG - GAMMLN(ZVAL + WVAL, WARN));
}

int COMB(int N, int K) {
  if (K <= 0) return 1;
  int num = 1;
  int den = 1;
  // COMB(5, 2) takes num through 5 and 20, den through 1 and 2, and returns 10.
  for (int i = 0; i < K; ++i) {
    num = wrap_mul(num, N - i);
    den = wrap_mul(den, i + 1);
  }
  if (den == 0) return 0;  // K! wrapped to 0: no quotient to give
  // Dividing in 64 bits keeps INT_MIN / -1 from overflowing.
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(num) / den)));
}

}  // namespace kebo
