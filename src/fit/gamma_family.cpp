/*
 * Computes ln Gamma, digamma and trigamma in double precision and hands back a status instead of
 * printing. digamma reduces its argument to one of two Chebyshev tables and has chebyshev_sum add
 * it up, while log_gamma and trigamma use short closed formulas. The only state is the caller's
 * DigammaSaved, which digamma fills on its first call and then relies on. On a failure the result
 * is left at 0, except that a Chebyshev argument out of range still gives its sum.
 */
#include "fit/gamma_family.h"

#include <cmath>

#include "numlib/normal.h"

namespace kebo {

namespace {

// Entry j - 1 is divided by x + j in log_gamma, so the order of the values matters.
constexpr double COF[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                           -1.231739572450155, 0.001208650973866179, -5.395239384953E-06};
constexpr double SERIES_LEAD = 1.000000000190015;
constexpr double SQRT_TWO_PI = 2.5066282746310007;

// Chebyshev coefficients of psi(1 + t), 0 <= t < 1, in the variable 2t - 1:
// the table PSICS of the FNLIB/SLATEC routine DPSI, as doubles (recomputed
// from the definition to 60 digits; the leading values and the last agree
// with the published table).
constexpr double PSICS[42] = {
    -0.03805708083521792,    0.49141539302938714,    -0.05681574782124473,    0.008357821225914313,
    -0.0013332328579943426,  0.00022031328706930824, -3.704023817845688e-05,  6.28379365485499e-06,
    -1.071263908506185e-06,  1.8312839465484164e-07, -3.135350936180851e-08,  5.372808776200777e-09,
    -9.211681415978428e-10,  1.5798126521481822e-10, -2.7098646132380443e-11, 4.6487228599096836e-12,
    -7.975272563830369e-13,  1.3682723857476993e-13, -2.3475156060658973e-14, 4.027630715560354e-15,
    -6.910251853117904e-16,  1.185604713886335e-16,  -2.034168961626156e-17,  3.4900749686463045e-18,
    -5.988014693497671e-19,  1.0273801628080589e-19, -1.7627049424561072e-20, 3.024322801815692e-21,
    -5.188916830209231e-22,  8.902773034584572e-23,  -1.5274742899426727e-23, 2.6207314798962083e-24,
    -4.49646427382207e-25,   7.714712959634509e-26,  -1.32363547618877e-26,   2.270999436240822e-27,
    -3.8964190215374775e-28, 6.685198138885645e-29,  -1.1469986654912999e-29, 1.9679385886589647e-30,
    -3.376448818935499e-31,  5.793070319321416E-32};

// Chebyshev coefficients of psi(x) - ln x + 0.5/x for |x| > 10 in the
// variable 2(10/|x|)^2 - 1: the table APSICS of DPSI, as doubles (likewise).
constexpr double APSICS[16] = {
    -0.0008327107910692908, -0.00041625184219273934, 1.0343156097874129e-07, -1.2146818413590415e-10,
    3.1136943199835616e-13, -1.3646133719317704e-15, 9.020517513154165e-18,  -8.315429974215915e-20,
    1.0122425707390725e-21, -1.562702494356225e-23,  2.9654271680890388e-25, -6.746868867657015e-27,
    1.8034531169718486e-28, -5.569016182448518e-30,  1.9586792261075126e-31, -7.751958925233357E-33};

// These give XBIG of about 9.5E7 and DXREL of about 1.49E-8.
constexpr double DIGAMMA_SPACING = 1.11048E-16;   // relative spacing for the accuracy and XBIG
constexpr double DIGAMMA_SPACING2 = 2.22096E-16;  // for DXREL
constexpr double PI = 3.141592653589793;
constexpr double DIGAMMA_SERIES_BOUND = 10.0;  // |x| above it: asymptotic branch

constexpr int CSEVL_MAXTERMS = 1000;
constexpr double CSEVL_XBOUND = 1.1;

constexpr double TRIGAMMA_SMALL = 1.0E-4;  // at or below it: 1/x^2
constexpr double TRIGAMMA_RECUR = 5.0;     // recurrence up to this argument
// The Bernoulli numbers 1/6, -1/30, 1/42 and -1/30 of the asymptotic series. The first term left
// out, (5/66)/z^11, is about 1.6E-9 at z = 5, which bounds what more digits here could gain.
constexpr double B2 = 0.16666666667;
constexpr double B4 = -0.033333333333;
constexpr double B6 = 0.02380952381;
constexpr double B8 = -0.033333333333;

}  // namespace

// Works in logarithms, so large arguments do not overflow as Gamma itself would. The series yields
// Gamma(x + 1), and the division by x in the last line brings it down to Gamma(x). For X = 1, t is
// about -3.6923 and the final logarithm about +3.6923, giving 0.
double log_gamma(double X) {
  const double x = X == 0.0 ? GAMMLN_ZERO : X;
  double t = x + 5.5;
  t = (x + 0.5) * std::log(t) - t;
  double s = SERIES_LEAD;
  for (int j = 1; j <= 6; ++j) {
    double y = x + j;
    s = s + COF[j - 1] / y;
  }
  return t + std::log(SQRT_TWO_PI * s / x);
}

SpecialStatus digamma(double X, DigammaSaved& SAVED, double& PSI, bool& NEAR_NEGATIVE_INTEGER) {
  PSI = 0.0;
  NEAR_NEGATIVE_INTEGER = false;
  // A term count of 0 marks SAVED as not yet set. INITDS picks how many leading coefficients are
  // needed for the neglected ones to stay below eta.
  if (SAVED.NTPSI == 0) {
    const float eta = static_cast<float>(0.1 * DIGAMMA_SPACING);
    SAVED.NTPSI = INITDS(PSICS, 42, eta);
    SAVED.NTAPSI = INITDS(APSICS, 16, eta);
    SAVED.XBIG = 1.0 / std::sqrt(DIGAMMA_SPACING);
    SAVED.DXREL = std::sqrt(DIGAMMA_SPACING2);
  }
  const double y = std::fabs(X);

  if (y > DIGAMMA_SERIES_BOUND) {
    // Must come before the tangent below, whose reflection term has a pole at each negative
    // integer.
    if (X < -0.5 && X == std::trunc(X)) return SpecialStatus::NEGATIVE_INTEGER;
    double aux = 0.0;
    if (y < SAVED.XBIG) {
      // Maps y from 10 to infinity onto 1 down to -1, the range of the table: y = 20 gives r = 0.5
      // and the argument -0.5. From XBIG on, the correction is left at 0.
      const double r = DIGAMMA_SERIES_BOUND / y;
      const SpecialStatus status = chebyshev_sum(2.0 * r * r - 1.0, APSICS, SAVED.NTAPSI, aux);
      if (status != SpecialStatus::OK) return status;
    }
    if (X < 0.0) {
      // The reflection psi(x) = psi(1 - x) - pi cot(pi x), with psi(1 - x) = psi(-x) - 1/x folded
      // in, which is why the 0.5/X term keeps the same sign as for positive X.
      PSI = std::log(std::fabs(X)) - 0.5 / X + aux - PI / std::tan(PI * X);
    } else {
      PSI = std::log(X) - 0.5 / X + aux;
    }
    return SpecialStatus::OK;
  }

  // |x| <= 10: psi(1 + t) from the series, then the recurrences.
  int n = static_cast<int>(std::trunc(X));
  // Truncation goes towards 0, so a negative X needs one less to keep t from being negative. X =
  // 3.5 gives t = 0.5 and, after the next decrement, n = 2: psi(1.5) + 1/1.5 + 1/2.5. X = -2.5
  // gives t = 0.5 and n = -4: four reciprocals, of -2.5, -1.5, -0.5 and 0.5, are subtracted from
  // psi(1.5).
  if (X < 0.0) n = n - 1;
  const double t = X - n;
  n = n - 1;
  double value = 0.0;
  const SpecialStatus status = chebyshev_sum(2.0 * t - 1.0, PSICS, SAVED.NTPSI, value);
  if (status != SpecialStatus::OK) {
    PSI = 0.0;
    return status;
  }
  if (n > 0) {
    for (int i = 1; i <= n; ++i) value = value + 1.0 / (t + i);
  } else if (n < 0) {
    n = -n;
    // Both tests must precede the downward loop, which would otherwise divide by zero. For X = -2,
    // n is 4 here and X + 2 is 0.
    if (X == 0.0) return SpecialStatus::ZERO;
    if (X < 0.0 && X + (n - 2) == 0.0) return SpecialStatus::NEGATIVE_INTEGER;
    // For negative X, trunc(X - 0.5) is the nearest integer: X = -2.99999999 gives -3 and a
    // relative distance of about 3.3E-9, which is close enough to set the flag.
    NEAR_NEGATIVE_INTEGER = X < -0.5 && std::fabs((X - std::trunc(X - 0.5)) / X) < SAVED.DXREL;
    for (int i = 1; i <= n; ++i) value = value - 1.0 / (X + (i - 1));  // i - 1 first: no rounding of X + i
  }
  PSI = value;
  return SpecialStatus::OK;
}

SpecialStatus chebyshev_sum(double X, const double* CS, int N, double& RESULT) {
  RESULT = 0.0;
  if (N <= 0 || N > CSEVL_MAXTERMS) return SpecialStatus::TERMS_OUT_OF_RANGE;
  // An argument slightly outside [-1, 1] is accepted; beyond the bound the status records it and
  // the summation goes on.
  const SpecialStatus status =
      X < -CSEVL_XBOUND || X > CSEVL_XBOUND ? SpecialStatus::X_OUT_OF_RANGE : SpecialStatus::OK;
  double b0 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
  const double twox = 2.0 * X;
  // Runs from the last coefficient to the first, so the small terms are added first.
  for (int i = 1; i <= N; ++i) {
    b2 = b1;
    b1 = b0;
    b0 = twox * b1 - b2 + CS[N - i];
  }
  // Halves the leading coefficient: with N = 2, b0 = 2X CS[1] + CS[0] and b2 = 0, which gives X
  // CS[1] + CS[0]/2.
  RESULT = 0.5 * (b0 - b2);
  return status;
}

SpecialStatus trigamma(double X, double& RESULT) {
  RESULT = 0.0;
  if (X <= 0.0) return SpecialStatus::NOT_POSITIVE;
  double z = X;
  // The next term of psi' near 0 is about 1.645, negligible beside 1/z^2 of at least 1E8.
  if (z <= TRIGAMMA_SMALL) {
    RESULT = 1.0 / (z * z);
    return SpecialStatus::OK;
  }
  // Uses psi'(z) = 1/z^2 + psi'(z + 1) to reach the range where the asymptotic series is accurate.
  // X = 2.5 adds the terms for 2.5, 3.5 and 4.5 and leaves z = 5.5.
  while (z < TRIGAMMA_RECUR) {
    RESULT = RESULT + 1.0 / (z * z);
    z = z + 1.0;
  }
  const double y = 1.0 / (z * z);
  RESULT = RESULT + 0.5 * y + (1.0 + y * (B2 + y * (B4 + y * (B6 + y * B8)))) / z;
  return SpecialStatus::OK;
}

}  // namespace kebo
