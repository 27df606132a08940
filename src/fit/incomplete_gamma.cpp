/*
 * Evaluates the chi-square distribution function through the regularized incomplete gamma
 * function. chi_square_lower halves its arguments and picks the series or the continued fraction,
 * whichever converges quickly there; both take ln Gamma from log_gamma and share one iteration
 * limit. Status and step count travel in the report, and a value is stored only on success.
 */
#include "fit/incomplete_gamma.h"

#include <cmath>

#include "fit/gamma_family.h"

namespace kebo {

namespace {

constexpr int ITMAX = 100;                        // iterations for small shapes
constexpr double ITMAX_PER_ROOT = 10.0;           // further iterations per sqrt(shape)
constexpr double ITMAX_CAP = 1.0E8;               // bound on the further iterations
constexpr double EPS = 3.000000106112566E-07;     // single-precision 3.0E-7
constexpr double FPMIN = 1.0000000031710769E-30;  // single-precision 1.0E-30

IncGammaStatus finish(IncGammaReport& report, IncGammaStatus status) {
  report.status = status;
  return status;
}

}  // namespace

int gamma_iteration_limit(double A) {
  double extra = A > 0.0 ? std::ceil(ITMAX_PER_ROOT * std::sqrt(A)) : 0.0;
  // The negated comparison also catches NaN, and capping first keeps the conversion to int in
  // range. A = 100 gives 100 + 100 = 200.
  if (!(extra <= ITMAX_CAP)) extra = ITMAX_CAP;
  return ITMAX + static_cast<int>(extra);
}

IncGammaStatus gamma_series(double A, double X, double& VALUE, double& GLN, IncGammaReport& report) {
  report.iterations = 0;
  GLN = log_gamma(A);
  if (X <= 0.0) {
    if (X < 0.0) return finish(report, IncGammaStatus::NEGATIVE_X);
    VALUE = 0.0;
    return finish(report, IncGammaStatus::OK);
  }
  double ap = A;
  // Sums x^n / (a (a + 1) ... (a + n)), each term being the previous one times X / ap; the common
  // factor is applied once at the end.
  double sum = 1.0 / A;
  double del = sum;
  const int itmax = gamma_iteration_limit(A);
  for (int n = 1; n <= itmax; ++n) {
    report.iterations = n;
    ap = ap + 1.0;
    del = del * X / ap;
    sum = sum + del;
    if (std::fabs(del) < std::fabs(sum) * EPS) {
      VALUE = sum * std::exp(-X + A * std::log(X) - GLN);
      return finish(report, IncGammaStatus::OK);
    }
  }
  return finish(report, IncGammaStatus::SERIES_NO_CONVERGENCE);
}

IncGammaStatus gamma_fraction(double A, double X, double& VALUE, double& GLN, IncGammaReport& report) {
  report.iterations = 0;
  GLN = log_gamma(A);
  // chi_square_lower comes here only with x >= a + 1, so b starts at about 2 or more and its
  // reciprocal is finite.
  double b = X + 1.0 - A;
  // Stands in for an infinite starting value, so an / p hardly counts in the first step.
  double p = 1.0 / FPMIN;
  double q = 1.0 / b;
  double h = q;
  const int itmax = gamma_iteration_limit(A);
  for (int i = 1; i <= itmax; ++i) {
    report.iterations = i;
    const double an = -i * (i - A);
    b = b + 2.0;
    q = an * q + b;
    // A denominator of almost 0 is replaced by a tiny number, so the reciprocal and the next an /
    // p stay finite.
    if (std::fabs(q) < FPMIN) q = FPMIN;
    p = b + an / p;
    if (std::fabs(p) < FPMIN) p = FPMIN;
    q = 1.0 / q;
    const double del = q * p;
    h = h * del;
    // del is the factor between successive convergents, so a value near 1 means h has settled.
    if (std::fabs(del - 1.0) < EPS) {
      VALUE = std::exp(-X + A * std::log(X) - GLN) * h;
      return finish(report, IncGammaStatus::OK);
    }
  }
  return finish(report, IncGammaStatus::FRACTION_NO_CONVERGENCE);
}

IncGammaStatus chi_square_lower(double DOF, double CHI, double& PVAL, IncGammaReport& report) {
  report = IncGammaReport{};
  const double a = DOF * 0.5;
  const double x = CHI * 0.5;
  if (x < 0.0 || a <= 0.0) return finish(report, IncGammaStatus::BAD_ARGUMENTS);
  double gln = 0.0;
  double value = 0.0;
  // DOF = 2, CHI = 2 gives a = 1, x = 1 and the series, 0.632. CHI = 4 gives x = 2, which is not
  // below a + 1, so the fraction yields the upper tail 0.135 and PVAL = 0.865.
  if (x < a + 1.0) {
    if (gamma_series(a, x, value, gln, report) != IncGammaStatus::OK) return report.status;
    PVAL = value;
  } else {
    if (gamma_fraction(a, x, value, gln, report) != IncGammaStatus::OK) return report.status;
    PVAL = 1.0 - value;
  }
  return report.status;
}

}  // namespace kebo
