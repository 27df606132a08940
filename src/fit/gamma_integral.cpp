/*
 * Computes ln Gamma and the incomplete gamma ratio with mostly single-precision intermediates, so
 * the casts are part of the method and changing them changes the last digits. The two functions do
 * not call each other: GAMAIN takes ln Gamma(P) from its caller, for which ALG can serve.
 */
#include "fit/gamma_integral.h"

#include <cmath>

namespace kebo {

namespace {

constexpr double STIRLING_FROM = 7.0;                  // recursion up to this argument
constexpr double LN_SQRT_TWO_PI = 0.9189385175704956;  // single-precision value of 0.918938533204673
constexpr float GAMAIN_ACCURACY = 1.0E-8f;
constexpr float GAMAIN_OVERFLOW = 1.0E30f;

}  // namespace

float ALG(float X, int& IFAULT) {
  IFAULT = 2;
  if (X <= 0.0f) return 0.0f;
  IFAULT = 0;
  double x = X;
  double f = 0.0;
  if (x < STIRLING_FROM) {
    f = 1.0;
    // Collects the factors that lift x to 7 or more. X = 4.5 gives f = 4.5 x 5.5 x 6.5 = 160.875
    // and x = 7.5, and subtracting ln f from ln Gamma(7.5) gives ln Gamma(4.5).
    float z = static_cast<float>(x - 1.0);
    for (;;) {
      z = z + 1.0f;
      if (z >= STIRLING_FROM) break;
      x = z;
      f = f * z;
    }
    x = x + 1.0;
    f = -std::log(f);
  }
  const float q = static_cast<float>(1.0 / (x * x));
  float s = static_cast<float>((x - 0.5) * std::log(x) + f - x + LN_SQRT_TWO_PI);
  s = static_cast<float>(s + 1.0 / (12.0 * x) - q / (360.0 * x));
  const double q2 = static_cast<double>(q) * q;
  const float q3 = q * q * q;
  s = static_cast<float>(s + q2 / (1260.0 * x) - q3 / (1680.0 * x));
  return s;
}

float GAMAIN(double X, float P, float G, int& IFAULT) {
  IFAULT = 0;
  if (P <= 0.0f) IFAULT = 1;
  if (X < 0.0) IFAULT = 2;
  if (IFAULT > 0 || X == 0.0) return 0.0f;

  // x^p e^-x / Gamma(p), shared by both branches; X = 0 has already returned, so the logarithm is
  // finite for finite X.
  const float factor = static_cast<float>(std::exp(P * std::log(X) - X - G));

  if (X <= 1.0 || X < P) {
    // Series.
    float sum = 1.0f;
    float term = 1.0f;
    float rn = P;
    // Here X is below each divisor rn, so the terms shrink from the start. As sum is at least 1,
    // the absolute stopping test is also a relative one.
    do {
      rn = rn + 1.0f;
      term = static_cast<float>(term * X / rn);
      sum = sum + term;
    } while (term > GAMAIN_ACCURACY);
    return sum * factor / P;
  }

  // Continued fraction.
  float a = 1.0f - P;
  float b = static_cast<float>(a + X + 1.0);
  float term = 0.0f;
  // Holds successive convergents as numerator and denominator pairs, oldest first; each step adds
  // a pair and shifts the rest down.
  float pn[6] = {1.0f, static_cast<float>(X), static_cast<float>(X + 1.0), static_cast<float>(X * b), 0.0f, 0.0f};
  float gin = pn[2] / pn[3];
  for (;;) {
    a = a + 1.0f;
    b = b + 2.0f;
    term = term + 1.0f;
    const float an = a * term;
    pn[4] = b * pn[2] - an * pn[0];
    pn[5] = b * pn[3] - an * pn[1];
    if (pn[5] != 0.0f) {
      const float rn = pn[4] / pn[5];
      // A ratio that is not a number (X or P not a finite number) would never
      // settle: give it back as the result instead of looping for ever.
      if (std::isnan(rn)) return rn;
      const float dif = std::fabs(gin - rn);
      // The fraction gives the upper tail, hence the complement. The change must be small both
      // absolutely and relative to rn.
      if (dif <= GAMAIN_ACCURACY && dif <= GAMAIN_ACCURACY * rn) return 1.0f - factor * gin;
      gin = rn;
    }
    for (int i = 0; i < 4; ++i) pn[i] = pn[i + 2];
    // Dividing both pairs by the same number leaves their ratios alone and keeps the floats from
    // overflowing.
    if (std::fabs(pn[4]) >= GAMAIN_OVERFLOW) {
      for (int i = 0; i < 4; ++i) pn[i] = pn[i] / GAMAIN_OVERFLOW;
    }
  }
}

}  // namespace kebo
