/*
 * Puts the messages and error flags around the silent gamma-family functions: each wrapper calls
 * its counterpart and turns the returned status or a special argument into an ERRMESS number.
 * DIGAMMA shares one saved state across all its calls. BETAFCTN builds on GAMMLN, and COMB stands
 * apart in wrapping integer arithmetic.
 */
#include "fit/gamma_functions.h"

#include <cmath>
#include <cstdint>

#include "console/messages.h"

namespace kebo {

namespace {

// The 64-bit product cannot overflow, and keeping its low 32 bits wraps without signed overflow:
// 65536 x 65536 gives 0.
int wrap_mul(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(a) * b)));
}

// The message of a failed special function (IERR set), or of none.
void report(SpecialStatus status, bool& IERR) {
  switch (status) {
    case SpecialStatus::OK:
      return;
    case SpecialStatus::NEGATIVE_INTEGER:
      ERRMESS(213, IERR);
      return;
    case SpecialStatus::ZERO:
      ERRMESS(214, IERR);
      return;
    case SpecialStatus::NOT_POSITIVE:
      ERRMESS(215, IERR);
      return;
    case SpecialStatus::TERMS_OUT_OF_RANGE:
      ERRMESS(219, IERR);
      return;
    case SpecialStatus::X_OUT_OF_RANGE:
      ERRMESS(220, IERR);
      return;
  }
}

// The local flag takes whatever ERRMESS sets, so a warning does not reach the caller's IERR.
void warn(int n) {
  bool own = false;
  ERRMESS(n, own);
}

}  // namespace

double GAMMLN(double XIN, bool WARN) {
  if (XIN == 0.0 && WARN) warn(65);
  return log_gamma(XIN);
}

DigammaSaved DIGAMMA_SAVED;

void DIGAMMA(double& PSI, double X, bool& IERR, bool WARN) {
  IERR = false;
  bool near = false;
  const SpecialStatus status = digamma(X, DIGAMMA_SAVED, PSI, near);
  report(status, IERR);
  if (status == SpecialStatus::OK && near && WARN) warn(64);
}

void MYDCSEVL(double X, const double* CS, int N, bool& IERR, double& RESULT) {
  IERR = false;
  report(chebyshev_sum(X, CS, N, RESULT), IERR);
}

void TRIGAMMA(double X, double& RESULT, bool& IERR) { report(trigamma(X, RESULT), IERR); }

double BETAFCTN(double ZVAL, double WVAL, double ADDLOG, bool WARN) {
  double first = GAMMLN(ZVAL, WARN);
  return std::exp(first + ADDLOG - GAMMLN(ZVAL + WVAL, WARN));
}

int COMB(int N, int K) {
  if (K <= 0) return 1;
  int num = 1;
  int den = 1;
  // COMB(5, 2) forms 20 / 2 = 10. With K above N >= 0 the factor N - i becomes 0 at i = N and num
  // stays 0. From K = 34 on, K! has 32 factors of 2 and den wraps to 0.
  for (int i = 0; i < K; ++i) {
    num = wrap_mul(num, N - i);
    den = wrap_mul(den, i + 1);
  }
  if (den == 0) return 0;  // K! wrapped to 0: no quotient to give
  // Divides in 64 bits because the smallest int divided by -1 does not fit in an int.
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(num) / den)));
}

}  // namespace kebo
