#include "spatial/space_bfgs.h"

#include <cmath>
#include <cstddef>

#include "spatial/space_shortcuts.h"

namespace kebo {

namespace {

constexpr double STEP_SHRINK = 0.2;
constexpr double ACCEPT_TOL = 1.0E-4;
constexpr double UNCHANGED_TEST = 10.0;  // x and x + step are the same when 10 + x == 10 + (x + step)

// OUT(i) = SIGN times the sum over j of M(i, j) V(j), each sum formed from
// 0 in the order of j, and DOT the sum over i of OUT(i) V(i) in the order of
// i (M: n x n, row i at M + i n). With TOGETHER, four rows are summed side
// by side: each sum takes the same steps in the same order, so every result
// is the same bit for bit, and the four chains of additions overlap.
void metric_times(const std::vector<double>& M, const std::vector<double>& V, double SIGN, std::vector<double>& OUT,
                  double& DOT, bool TOGETHER) {
  const std::size_t n = V.size();
  std::size_t i = 0;
  if (TOGETHER) {
    for (; i + 4 <= n; i += 4) {
      const double* r0 = &M[i * n];
      const double* r1 = r0 + n;
      const double* r2 = r1 + n;
      const double* r3 = r2 + n;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      if (SIGN < 0.0) {
        for (std::size_t j = 0; j < n; ++j) {
          s0 -= r0[j] * V[j];
          s1 -= r1[j] * V[j];
          s2 -= r2[j] * V[j];
          s3 -= r3[j] * V[j];
        }
      } else {
        for (std::size_t j = 0; j < n; ++j) {
          s0 += r0[j] * V[j];
          s1 += r1[j] * V[j];
          s2 += r2[j] * V[j];
          s3 += r3[j] * V[j];
        }
      }
      OUT[i] = s0;
      DOT += s0 * V[i];
      OUT[i + 1] = s1;
      DOT += s1 * V[i + 1];
      OUT[i + 2] = s2;
      DOT += s2 * V[i + 2];
      OUT[i + 3] = s3;
      DOT += s3 * V[i + 3];
    }
  }
  for (; i < n; ++i) {
    double s = 0.0;
    if (SIGN < 0.0) {
      for (std::size_t j = 0; j < n; ++j) s -= M[i * n + j] * V[j];
    } else {
      for (std::size_t j = 0; j < n; ++j) s += M[i * n + j] * V[j];
    }
    OUT[i] = s;
    DOT += s * V[i];
  }
}

}  // namespace

BfgsOutcome variable_metric(std::vector<double>& X, const std::function<double(const double*)>& F,
                            const std::function<void(const double*, double*)>& GRAD, double RELTOL, int MAXIT) {
  const std::size_t n = X.size();
  const bool together = spatial_shortcuts().ROWS_TOGETHER;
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
    metric_times(B, g, -1.0, t, gradproj, together);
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
          metric_times(B, c, 1.0, x0, D2, together);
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
