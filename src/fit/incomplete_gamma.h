// The regularized incomplete gamma function P(a, x) and the chi-square
// distribution function built on it: the arithmetic of GAMMP, GSER and GCF
// (fit/chisquare.h) without any message. Method: Numerical Recipes' gammp
// (Press et al., 2nd ed., sec. 6.2): the series for x < a + 1, else the
// continued fraction by the modified Lentz method.
#pragma once

namespace kebo {

enum class IncGammaStatus {
  OK = 0,
  BAD_ARGUMENTS,            // chi_square_lower: degrees of freedom <= 0 or chi-square < 0
  NEGATIVE_X,               // gamma_series: x < 0
  SERIES_NO_CONVERGENCE,    // the series did not settle within gamma_iteration_limit(a) terms
  FRACTION_NO_CONVERGENCE,  // the continued fraction did not settle within the limit
};

// What a call did: its status and the terms (or fraction steps) summed.
struct IncGammaReport {
  IncGammaStatus status = IncGammaStatus::OK;
  int iterations = 0;
};

// The iteration limit of the series and the fraction for the shape A: 100,
// plus 10 sqrt(A) so that large shapes (many degrees of freedom), whose series
// and fraction need about 5 sqrt(A) terms near x = A, still converge.
int gamma_iteration_limit(double A);

// P(A, X) by its series into VALUE (out), ln Gamma(A) into GLN (out; always
// written). X = 0 gives 0. VALUE is written on OK only.
IncGammaStatus gamma_series(double A, double X, double& VALUE, double& GLN, IncGammaReport& report);

// Q(A, X) = 1 - P(A, X) by its continued fraction into VALUE (out), ln
// Gamma(A) into GLN (out; always written). VALUE is written on OK only.
IncGammaStatus gamma_fraction(double A, double X, double& VALUE, double& GLN, IncGammaReport& report);

// The probability that a chi-square variable with DOF degrees of freedom is
// at most CHI, P(DOF/2, CHI/2), into PVAL (out; written on OK only). The
// report's status tells which part failed.
IncGammaStatus chi_square_lower(double DOF, double CHI, double& PVAL, IncGammaReport& report);

}  // namespace kebo
