// Special functions of the gamma family as the analyses call them, with
// their warnings and errors (the arithmetic is fit/gamma_family.h), and two
// combinatorial helpers.
#pragma once

#include "fit/gamma_family.h"

namespace kebo {

// GAMMLN(XIN, WARN): ln Gamma(XIN) for XIN > 0, by the Lanczos series with
// gamma = 5 and six terms (Numerical Recipes, accuracy about 2e-10). An
// argument of exactly 0 is replaced by 1.0E-10 (the caller's value is not
// changed), with warning 65 when WARN is true; a negative argument is not
// tested.
double GAMMLN(double XIN, bool WARN);

// BETAFCTN(ZVAL, WVAL, ADDLOG, WARN):
// exp(GAMMLN(ZVAL) + ADDLOG - GAMMLN(ZVAL + WVAL)); with ADDLOG = ln Gamma(WVAL)
// it is the beta function Gamma(Z) Gamma(W) / Gamma(Z + W).
double BETAFCTN(double ZVAL, double WVAL, double ADDLOG, bool WARN);

// DIGAMMA(PSI, X, IERR, WARN): the digamma function psi(X) = d ln Gamma(X)/dX
// into PSI (out). X (in) any value but 0 and the negative integers. IERR
// (out) is cleared on entry and set, with PSI = 0, by error 213 (X a negative
// integer) or 214 (X = 0). When WARN (in) is true, warning 64 notes an X
// below -0.5 within a relative DXREL of a negative integer; the value is
// still computed. The first call of the run sets the term counts in
// DIGAMMA_SAVED. Method: the FNLIB/SLATEC routine DPSI (W. Fullerton): a
// Chebyshev series of psi(1 + t) on 0 <= t < 1 with the recurrences for
// |X| <= 10, the asymptotic form with a Chebyshev correction (and the
// reflection term for X < 0) beyond.
void DIGAMMA(double& PSI, double X, bool& IERR, bool WARN);

// MYDCSEVL(X, CS, N, IERR, RESULT): the sum of the Chebyshev series
// CS(1..N) (in) at X (in, expected in [-1, 1]) by Clenshaw's recurrence, as
// CS(1)/2 + sum of CS(k+1) T_k(X), into RESULT (out). IERR (out) is cleared on
// entry; error 219 (N outside 1..1000) sets it and leaves RESULT = 0; error
// 220 (X outside [-1.1, 1.1]) sets it but the sum is still returned. (The
// FNLIB/SLATEC routine DCSEVL.)
void MYDCSEVL(double X, const double* CS, int N, bool& IERR, double& RESULT);

// TRIGAMMA(X, RESULT, IERR): the trigamma function psi'(X) for X > 0 into
// RESULT (out). X <= 0 gives error 215 and RESULT = 0. IERR (in/out) is only
// ever set, never cleared, so an earlier failure survives the call. For
// X <= 1.0E-4 the result is 1/X^2; otherwise the recurrence up to 5 and the
// asymptotic series. (Algorithm AS 121, B. E. Schneider, Appl. Statist. 1978;
// accuracy about 1e-9.)
void TRIGAMMA(double X, double& RESULT, bool& IERR);

// What DIGAMMA keeps for the whole run (see DigammaSaved in
// fit/gamma_family.h): the term counts its first call sets.
extern DigammaSaved DIGAMMA_SAVED;

// COMB(N, K): the binomial coefficient as N(N-1)...(N-K+1) / K!, both
// products in 4-byte integers (they wrap when too large). K of 0 or less
// gives 1; K above a non-negative N gives 0.
int COMB(int N, int K);

}  // namespace kebo
