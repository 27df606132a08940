// Special functions of the gamma family, and two combinatorial helpers.
#pragma once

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

// COMB(N, K): the binomial coefficient as N(N-1)...(N-K+1) / K!, both
// products in 4-byte integers (they wrap when too large). K of 0 or less
// gives 1; K above a non-negative N gives 0.
int COMB(int N, int K);

}  // namespace kebo
