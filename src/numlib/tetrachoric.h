// The tetrachoric correlation of a two-by-two table: the numerical library's
// DTETCC as the statistics library calls it.
#pragma once

namespace kebo {

// Standard bivariate normal distribution function P(X <= H, Y <= K) with
// correlation RHO (|RHO| < 1), by Gauss-Legendre quadrature of Sheppard's
// integral over theta = asin(r): Phi(H)Phi(K) + 1/(2 pi) times the integral
// from 0 to asin(RHO) of exp(-(H^2 + K^2 - 2HK sin t) / (2 cos^2 t)) dt.
double bivariate_normal(double H, double K, double RHO);

// What tetrachoric() found.
enum class TetraStatus {
  OK = 0,
  EMPTY_MARGIN,  // a row or column of the table has no cases: no correlation
};

// The tetrachoric correlation of the 2 x 2 table of counts N11, N12, N21,
// N22 (first index the first variable's category, 1 the lower): the RHO of
// the standard bivariate normal whose thresholds reproduce the margins,
// H = Phi^-1((N11+N12)/n) and K = Phi^-1((N11+N21)/n), and whose probability
// of the cell (1, 1), bivariate_normal(H, K, RHO), is N11/n. Solved by
// bisection on (-1, 1) to about 1e-13. A table with an empty cell gives
// +-1 in the limit; the caller counts empty cells as 1 beforehand.
TetraStatus tetrachoric(double N11, double N12, double N21, double N22, double& RHO);

// DTETCC(3, 0, X, ..., ICOUNT, LDICOU, ..., RTET, ...) as the statistics
// library calls it: the arguments the caller passes without setting are not
// taken. ICOUNT (in; 2 x 2, leading dimension LDICOU) is the table; RTET
// (out) its tetrachoric correlation, 0 when a margin is empty.
void DTETCC(const int* ICOUNT, int LDICOU, double& RTET);

}  // namespace kebo
