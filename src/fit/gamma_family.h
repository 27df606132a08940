// The gamma-family special functions without any message: ln Gamma, the
// digamma and trigamma functions and the Chebyshev series they sum. The
// routines of fit/gamma_functions.h (GAMMLN, DIGAMMA, MYDCSEVL, TRIGAMMA)
// print their warnings and errors from what these return.
#pragma once

namespace kebo {

// The outcome of a special function; the comment names the message its
// printing routine gives for it.
enum class SpecialStatus {
  OK = 0,
  NEGATIVE_INTEGER,    // digamma at a negative integer (error 213)
  ZERO,                // digamma at 0 (error 214)
  NOT_POSITIVE,        // trigamma at x <= 0 (error 215)
  TERMS_OUT_OF_RANGE,  // a Chebyshev series of other than 1..1000 terms (error 219)
  X_OUT_OF_RANGE,      // a Chebyshev argument outside [-1.1, 1.1] (error 220; the sum is still given)
};

// The numbers of terms of digamma's two Chebyshev series that are summed (0
// until the first call sets them), the argument above which the asymptotic
// correction is dropped, and the relative closeness to a negative integer
// that draws warning 64. The caller keeps it from one call to the next;
// reset() returns to the state before the first call.
struct DigammaSaved {
  int NTPSI = 0;
  int NTAPSI = 0;
  double XBIG = 0.0;
  double DXREL = 0.0;
  void reset() { *this = DigammaSaved{}; }
};

// The argument ln Gamma takes in place of an argument of exactly 0.
inline constexpr double GAMMLN_ZERO = 1.0E-10;

// ln Gamma(X) for X > 0 by the Lanczos series with gamma = 5 and six terms
// (Numerical Recipes, accuracy about 2e-10); X = 0 is taken as GAMMLN_ZERO.
// A negative argument is not tested.
double log_gamma(double X);

// The sum of the Chebyshev series CS(1..N) at X, CS(1)/2 + sum of CS(k+1)
// T_k(X), by Clenshaw's recurrence, into RESULT (out). TERMS_OUT_OF_RANGE
// leaves RESULT = 0; X_OUT_OF_RANGE still gives the sum. (FNLIB's DCSEVL.)
SpecialStatus chebyshev_sum(double X, const double* CS, int N, double& RESULT);

// psi(X) into PSI (out; 0 on a failure). SAVED (in/out) gets its term counts
// on the first call. NEAR_NEGATIVE_INTEGER (out) is set when X is below -0.5
// and within a relative SAVED.DXREL of a negative integer (the value is still
// computed). Method: FNLIB/SLATEC's DPSI (W. Fullerton).
SpecialStatus digamma(double X, DigammaSaved& SAVED, double& PSI, bool& NEAR_NEGATIVE_INTEGER);

// psi'(X) for X > 0 into RESULT (out; 0 on failure). For X <= 1e-4 it is
// 1/X^2; otherwise the recurrence up to 5 and the asymptotic series.
// (Algorithm AS 121, B. E. Schneider, Appl. Statist. 1978.)
SpecialStatus trigamma(double X, double& RESULT);

}  // namespace kebo
