#include "numlib/jacobi.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "matrix/view.h"

namespace kebo {

namespace {

// Relative size of the off-diagonal part at which the matrix counts as
// diagonal. The rotations leave rounding of about N x 2.2e-16 of the norm
// behind, which for N = 120 is 2.7e-14, so the bound sits above that.
constexpr double OFF_TOLERANCE = 1e-13;

}  // namespace

JacobiStatus jacobi_eigen(double* A, int LDA, int N, double* EVAL, double* EVEC, int LDV, int& SWEEPS) {
  SWEEPS = 0;
  if (N < 1 || LDA < N || LDV < N) return JacobiStatus::BAD_ARGUMENTS;
  MatrixView<double> a(A, LDA, N, N);
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= j; ++i) {
      if (!std::isfinite(a(i, j))) return JacobiStatus::NOT_FINITE;
      a(j, i) = a(i, j);
    }
  }
  std::vector<double> v(static_cast<std::size_t>(N) * N, 0.0);
  MatrixView<double> vv(v.data(), N, N, N);
  for (int i = 1; i <= N; ++i) vv(i, i) = 1.0;

  double total = 0.0;  // squared Frobenius norm, unchanged by the rotations
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) total += a(i, j) * a(i, j);
  const double limit = OFF_TOLERANCE * OFF_TOLERANCE * total;

  auto off = [&] {
    double s = 0.0;
    for (int j = 2; j <= N; ++j)
      for (int i = 1; i < j; ++i) s += 2.0 * a(i, j) * a(i, j);
    return s;
  };

  auto sweep = [&] {
    ++SWEEPS;
    for (int p = 1; p < N; ++p) {
      for (int q = p + 1; q <= N; ++q) {
        const double apq = a(p, q);
        if (apq == 0.0) continue;
        // The rotation that zeroes (p, q): t = tan(theta) of the smaller angle.
        const double tau = (a(q, q) - a(p, p)) / (2.0 * apq);
        const double t = (tau >= 0.0 ? 1.0 : -1.0) / (std::fabs(tau) + std::sqrt(1.0 + tau * tau));
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        for (int k = 1; k <= N; ++k) {  // columns p and q: A J
          const double akp = a(k, p);
          const double akq = a(k, q);
          a(k, p) = c * akp - s * akq;
          a(k, q) = s * akp + c * akq;
        }
        for (int k = 1; k <= N; ++k) {  // rows p and q: J' (A J)
          const double apk = a(p, k);
          const double aqk = a(q, k);
          a(p, k) = c * apk - s * aqk;
          a(q, k) = s * apk + c * aqk;
        }
        a(p, q) = 0.0;
        a(q, p) = 0.0;
        for (int k = 1; k <= N; ++k) {
          const double vkp = vv(k, p);
          const double vkq = vv(k, q);
          vv(k, p) = c * vkp - s * vkq;
          vv(k, q) = s * vkp + c * vkq;
        }
      }
    }
  };
  // Sweep until the off-diagonal part is below the bound, then once more: the
  // convergence is quadratic, so the last sweep takes the rest down to rounding.
  bool converged = off() <= limit;
  while (!converged && SWEEPS < JACOBI_MAX_SWEEPS) {
    sweep();
    converged = off() <= limit;
    if (converged) sweep();
  }
  if (!converged) return JacobiStatus::NO_CONVERGENCE;

  std::vector<int> order(static_cast<std::size_t>(N));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return a(x, x) > a(y, y); });
  MatrixView<double> e(EVEC, LDV, N, N);
  for (int k = 1; k <= N; ++k) {
    const int src = order[static_cast<std::size_t>(k - 1)];
    EVAL[k - 1] = a(src, src);
    int big = 1;
    for (int i = 2; i <= N; ++i)
      if (std::fabs(vv(i, src)) > std::fabs(vv(big, src))) big = i;
    const double sign = vv(big, src) < 0.0 ? -1.0 : 1.0;
    for (int i = 1; i <= N; ++i) e(i, k) = sign * vv(i, src);
  }
  return JacobiStatus::OK;
}

}  // namespace kebo
