/*
 * Finds the correlation at which a bivariate normal, cut at thresholds taken from the table's
 * margins, gives the observed share of cell (1, 1). DTETCC unpacks the integer table for
 * tetrachoric(), which bisects on the correlation and calls bivariate_normal() at each step.
 */
#include "numlib/tetrachoric.h"

#include <array>
#include <cmath>
#include <numbers>

#include "numlib/normal.h"

namespace kebo {

namespace {

// Gauss-Legendre nodes and weights on [-1, 1], 20 points (symmetric halves).
constexpr std::array<double, 10> GL_X = {0.0765265211334973, 0.2277858511416451, 0.3737060887154195, 0.5108670019508271,
                                         0.6360536807265150, 0.7463319064601508, 0.8391169718222188, 0.9122344282513259,
                                         0.9639719272779138, 0.9931285991850949};
constexpr std::array<double, 10> GL_W = {0.1527533871307258, 0.1491729864726037, 0.1420961093183820, 0.1316886384491766,
                                         0.1181945319615184, 0.1019301198172404, 0.0832767415767048, 0.0626720483341091,
                                         0.0406014298003869, 0.0176140071391521};
// Panels of the composite rule over [0, asin(rho)].
constexpr int PANELS = 8;
constexpr double BISECTION_TOL = 1e-13;
// The bracket starts 2 wide and falls below the tolerance after 45 halvings, so this cap is only a
// backstop.
constexpr int BISECTION_STEPS = 200;

double phi(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

}  // namespace

double bivariate_normal(double H, double K, double RHO) {
  const double top = std::asin(RHO);
  // A negative RHO makes width and half negative, which gives the integral its sign without a
  // separate case.
  const double width = top / PANELS;
  double integral = 0.0;
  for (int p = 0; p < PANELS; ++p) {
    const double mid = width * (p + 0.5);
    const double half = width * 0.5;
    for (std::size_t i = 0; i < GL_X.size(); ++i) {
      for (int sign : {-1, 1}) {
        const double t = mid + sign * half * GL_X[i];
        const double c = std::cos(t);
        integral += GL_W[i] * half * std::exp(-(H * H + K * K - 2.0 * H * K * std::sin(t)) / (2.0 * c * c));
      }
    }
  }
  return phi(H) * phi(K) + integral / (2.0 * std::numbers::pi);
}

TetraStatus tetrachoric(double N11, double N12, double N21, double N22, double& RHO) {
  const double n = N11 + N12 + N21 + N22;
  const double row1 = N11 + N12;
  const double col1 = N11 + N21;
  // The negated comparisons also catch NaN counts, and the early return keeps margin shares of 0
  // and 1 away from inverse_normal().
  if (!(row1 > 0.0) || !(row1 < n) || !(col1 > 0.0) || !(col1 < n)) {
    RHO = 0.0;
    return TetraStatus::EMPTY_MARGIN;
  }
  const double h = inverse_normal(row1 / n);
  const double k = inverse_normal(col1 / n);
  const double target = N11 / n;
  double lo = -1.0;
  double hi = 1.0;
  for (int step = 0; step < BISECTION_STEPS && hi - lo > BISECTION_TOL; ++step) {
    const double mid = 0.5 * (lo + hi);
    // The cell probability rises with the correlation, so a value below the target puts the root
    // above mid.
    if (bivariate_normal(h, k, mid) < target)
      lo = mid;
    else
      hi = mid;
  }
  RHO = 0.5 * (lo + hi);
  return TetraStatus::OK;
}

void DTETCC(const int* ICOUNT, int LDICOU, double& RTET) {
  const double n11 = ICOUNT[0];
  // Storage is column-major: the second entry is row 2 of column 1, and LDICOU steps to column 2.
  const double n21 = ICOUNT[1];
  const double n12 = ICOUNT[LDICOU];
  const double n22 = ICOUNT[LDICOU + 1];
  tetrachoric(n11, n12, n21, n22, RTET);
}

}  // namespace kebo
