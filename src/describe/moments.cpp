/*
 * Computes the spread of a vector in two independent routines. MEANSD reads the values twice,
 * applying the same missing test both times so that v fits both sums. MINMAX sorts the caller's
 * own array, so the original order is lost.
 */
#include "describe/moments.h"

#include <cmath>

#include "console/messages.h"
#include "matrix/sort.h"

namespace kebo {

namespace {
constexpr int DIVIDE_BY_ZERO = 224;
}

void MEANSD(const double* X, int N, double& XMEAN, double& SD, double& VAR, double XMISS, bool USEMISS) {
  int v = N;
  double sum = 0.0;
  for (int i = 0; i < N; ++i) {
    if (USEMISS && X[i] == XMISS) {
      --v;
      continue;
    }
    sum += X[i];
  }
  bool ierr = false;
  if (v <= 0) {
    ERRMESS(DIVIDE_BY_ZERO, ierr);
    return;
  }
  XMEAN = sum / v;
  if (v == 1) {
    ERRMESS(DIVIDE_BY_ZERO, ierr);
    return;
  }
  double s1 = 0.0;
  double s2 = 0.0;
  for (int i = 0; i < N; ++i) {
    if (USEMISS && X[i] == XMISS) continue;
    const double d = X[i] - XMEAN;
    s1 += d;
    s2 += d * d;
  }
  // In exact arithmetic s1 is 0; the term s1 * s1 / v takes out what the rounding of the mean left
  // in s2.
  VAR = (s2 - s1 * s1 / v) / (v - 1);
  if (std::isnan(VAR)) return;
  // The correction term can leave a constant vector's variance a rounding
  // error below zero: it is 0.
  if (VAR < 0.0) VAR = 0.0;
  SD = std::sqrt(VAR);
}

void MINMAX(double* X, int N, double& XMIN, double& XMAX, double PCENT, double& QLO, double& QHI) {
  if (N <= 0) return;
  REALSORT(X, X, N);
  XMIN = X[0];
  XMAX = X[N - 1];
  const int h = N / 2;
  const double k_real = (1.0 - PCENT) * static_cast<double>(h);
  // The range is tested before the cast, because converting a double that is not a number or does
  // not fit an int is undefined.
  const int K = (k_real >= 1.0 && k_real <= static_cast<double>(h)) ? static_cast<int>(k_real) : 0;
  if (K < 1 || K > h) {
    QLO = XMIN;
    QHI = XMAX;
    return;
  }
  // For N = 10 and PCENT = 0.5, h is 5 and K is 2: QLO is the second smallest value and QHI the
  // third largest.
  QLO = X[K - 1];
  QHI = X[N - K - 1];
}

}  // namespace kebo
