#include "spatial/space_bfgs.h"

#include <cmath>
#include <cstddef>

namespace kebo {

namespace {

constexpr double STEP_SHRINK = 0.2;
constexpr double ACCEPT_TOL = 1.0E-4;
constexpr double UNCHANGED_TEST = 10.0;  // x and x + step are the same when 10 + x == 10 + (x + step)

}  // namespace

BfgsOutcome variable_metric(std::vector<double>& X, const std::function<double(const double*)>& F,
                            const std::function<void(const double*, double*)>& GRAD, double RELTOL, int MAXIT) {
  const std::size_t n = X.size();
  BfgsOutcome out;
  std::vector<double> b = X, x0(n), g(n), c(n), t(n), B(n * n, 0.0);
  double f = F(b.data());
  out.value = f;
  if (n == 0 || !std::isfinite(f)) return out;
  double fmin = f;
  GRAD(b.data(), g.data());
  int gradcount = 1, iter = 1, ilast = gradcount;
  std::size_t count = 0;
  do {
    if (ilast == gradcount) {
      std::fill(B.begin(), B.end(), 0.0);
      for (std::size_t i = 0; i < n; ++i) B[i * n + i] = 1.0;
    }
    x0 = b;
    c = g;
    double gradproj = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double s = 0.0;
      for (std::size_t j = 0; j < n; ++j) s -= B[i * n + j] * g[j];
      t[i] = s;
      gradproj += s * g[i];
    }
    if (!std::isfinite(gradproj)) break;  // a gradient that is not finite points nowhere
    if (gradproj < 0.0) {
      double step = 1.0;
      bool accepted = false;
      do {
        count = 0;
        for (std::size_t i = 0; i < n; ++i) {
          b[i] = x0[i] + step * t[i];
          if (UNCHANGED_TEST + x0[i] == UNCHANGED_TEST + b[i]) ++count;
        }
        if (count < n) {
          f = F(b.data());
          accepted = std::isfinite(f) && f <= fmin + gradproj * step * ACCEPT_TOL;
          if (!accepted) step *= STEP_SHRINK;
        }
      } while (!(count == n || accepted));
      if (!(std::fabs(f - fmin) > RELTOL * (std::fabs(fmin) + RELTOL))) {
        count = n;
        if (accepted) fmin = f;
      }
      if (count < n) {
        fmin = f;
        GRAD(b.data(), g.data());
        ++gradcount;
        ++iter;
        double D1 = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
          t[i] *= step;
          c[i] = g[i] - c[i];
          D1 += t[i] * c[i];
        }
        if (D1 > 0.0) {
          double D2 = 0.0;
          for (std::size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j) s += B[i * n + j] * c[j];
            x0[i] = s;
            D2 += s * c[i];
          }
          D2 = 1.0 + D2 / D1;
          for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
              B[i * n + j] += (D2 * t[i] * t[j] - x0[i] * t[j] - t[i] * x0[j]) / D1;
        } else {
          ilast = gradcount;
        }
      } else if (ilast < gradcount) {
        count = 0;
        ilast = gradcount;
      }
    } else {
      count = 0;
      if (ilast == gradcount) {
        count = n;
      } else {
        ilast = gradcount;
      }
    }
    if (iter >= MAXIT) {
      out.limit = true;
      break;
    }
    if (gradcount - ilast > 2 * static_cast<int>(n)) ilast = gradcount;
  } while (count != n || ilast != gradcount);
  // The last line search may have left b at a rejected trial point.
  if (!(F(b.data()) <= fmin)) b = x0;
  X = b;
  out.value = F(X.data());
  out.iterations = iter;
  return out;
}

}  // namespace kebo
