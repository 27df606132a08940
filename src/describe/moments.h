// Mean, standard deviation and order statistics of a vector.
#pragma once

namespace kebo {

// MEANSD(X, N, XMEAN, SD, VAR, XMISS, USEMISS)
// Mean XMEAN, variance VAR (divisor v - 1) and standard deviation SD of
// X(1..N) (in), v being the number of values taking part: with USEMISS (in)
// an entry exactly equal to XMISS is missing and left out. Two passes: the
// mean, then the corrected sum of squares (s2 - s1*s1/v) / (v - 1).
// v = 0: error 224 ("Divide by zero problem."), nothing written. v = 1: XMEAN
// written, then error 224; VAR and SD keep the caller's values. A variance
// that rounding leaves a little below zero is taken as 0 (SD 0). When VAR is
// not a number, SD is not written.
void MEANSD(const double* X, int N, double& XMEAN, double& SD, double& VAR, double XMISS, bool USEMISS);

// MINMAX(X, N, XMIN, XMAX, PCENT, QLO, QHI)
// Sorts X(1..N) (in/out) ascending; XMIN = X(1), XMAX = X(N). With h = N / 2
// (integer division) and K = (1 - PCENT) x h in double precision truncated
// toward zero, QLO = X(K) and QHI = X(N - K), the (K+1)-th largest value.
// When K falls outside 1..h (PCENT of 1 or more, negative, or too few
// values) the order statistics are the extremes: QLO = XMIN, QHI = XMAX.
// N of 0 or less: nothing is written.
void MINMAX(double* X, int N, double& XMIN, double& XMAX, double PCENT, double& QLO, double& QHI);

}  // namespace kebo
