// The numerical library's routines for the normal distribution (its
// function, its inverse and normal deviates) and for Chebyshev series.
#pragma once

namespace kebo {

// INITDS(OS, NOS, ETA): the number of terms of the Chebyshev series
// OS(1..NOS) (in) needed for the accuracy ETA (in, single precision, as the
// library reads it). The absolute values of the coefficients are added from
// the last one towards the first; the result is the position at which the
// running sum first exceeds ETA, so the coefficients beyond it add up to at
// most ETA. When the whole sum stays at or below ETA the result is 1; a
// result of NOS means the series may be too short for ETA. NOS below 1 gives
// 0. (The library routine INITDS of FNLIB/SLATEC, W. Fullerton.)
int INITDS(const double* OS, int NOS, float ETA);

// ANORDF(X): the standard normal distribution function Phi(X) in single
// precision, as the library's single-precision routine gives it: Phi is
// evaluated in double precision at X (in) and rounded once to the nearest
// float, so the result is the float nearest the true value (accurate to
// about 1e-16 before rounding). It is exactly 1 from X of about 5.42 on,
// where 1 - Phi(X) falls below half a unit in the last place of 1 (2^-25);
// a NaN gives a NaN. Computed as erfc(-X/sqrt(2))/2, which keeps its
// relative accuracy in the lower tail.
float ANORDF(float X);

// The inverse of the standard normal distribution function for 0 < p < 1
// (algorithm AS 241, Wichura 1988; relative accuracy about 1e-16).
double inverse_normal(double p);

// DRNNOA(N, R): N standard normal deviates into R(1..N): the inverse normal
// of N uniform deviates of the library's generator (DRNUN, platform/random.h),
// one generator step per deviate.
void DRNNOA(int n, double* r);

}  // namespace kebo
