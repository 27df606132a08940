// The single-precision log-gamma function and incomplete gamma integral that
// stand beside the Poisson fitter. No analysis uses them (the analyses use
// GAMMLN and GAMMP in double precision); they print nothing.
#pragma once

namespace kebo {

// ALG(X, IFAULT): ln Gamma(X) in single precision. X (in) > 0. IFAULT (out)
// is 0 on success and 2 when X <= 0; the value is then 0 and means nothing.
// Method: ACM Algorithm 291 (M. C. Pike and I. D. Hill, 1966): the
// recursion Gamma(x) = Gamma(x + 1)/x up to an argument of at least 7, then
// the Stirling series evaluated term by term; x, the product and the
// logarithms in double precision, the argument, 1/x^2 and the partial sums
// in single precision.
float ALG(float X, int& IFAULT);

// GAMAIN(X, P, G, IFAULT): the incomplete gamma ratio
// P(p, x) = integral from 0 to X of t^(P-1) e^(-t) dt / Gamma(P), in single
// precision. X (in, double) the upper limit; P (in) the shape; G (in) ln
// Gamma(P) as the caller supplies it. IFAULT (out): 0 on success, 1 when
// P <= 0, 2 when X < 0 (2 when both hold); the value is then 0. Method:
// algorithm AS 32 (G. P. Bhattacharjee, Appl. Statist. 1970), accuracy 1e-8
// and rescaling bound 1e30: the series when X <= 1 or X < P, otherwise the
// continued fraction.
float GAMAIN(double X, float P, float G, int& IFAULT);

}  // namespace kebo
