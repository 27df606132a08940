/*
 * Carries the covariances of the N - 1 free statuses over to the normalised statuses and their
 * length. DONEWVAR centres the statuses, builds the gradient of each result and passes it to
 * quadratic, which gives the variance.
 */
#include "status/normed_variance.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace kebo {

namespace {

// The quadratic form D' V D over entries 1..n, V's upper triangle and
// diagonal only.
double quadratic(const std::vector<double>& D, const double* V, int LDV, int n) {
  auto v = [&](int i, int j) {
    return V[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(LDV)];
  };
  double s = 0.0;
  for (int k = 1; k <= n; ++k) s += D[static_cast<std::size_t>(k)] * D[static_cast<std::size_t>(k)] * v(k, k);
  double cross = 0.0;
  for (int k = 1; k <= n; ++k)
    for (int l = k + 1; l <= n; ++l) cross += D[static_cast<std::size_t>(k)] * D[static_cast<std::size_t>(l)] * v(k, l);
  // The loop visits each off-diagonal pair once, above the diagonal, so the sum is doubled to
  // stand for both halves.
  return s + 2.0 * cross;
}

}  // namespace

bool DONEWVAR(double* OLDPARAM, const double* INFOVERSE, int LDV, double* NEWVAR, int NPERS) {
  const int N = NPERS;
  OLDPARAM[N - 1] = 1.0;
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += OLDPARAM[i];
  const double mean = sum / N;
  std::vector<double> G(static_cast<std::size_t>(N) + 1, 0.0);
  double Q = 0.0;
  for (int i = 1; i <= N; ++i) {
    G[static_cast<std::size_t>(i)] = OLDPARAM[i - 1] - mean;
    Q += G[static_cast<std::size_t>(i)] * G[static_cast<std::size_t>(i)];
  }
  // Written as a negation so that a NaN sum is refused too, before the divisions by m and Q.
  if (!(Q > 0.0)) return false;
  const double m = std::sqrt(Q);
  std::vector<double> dmaj(static_cast<std::size_t>(N) + 1, 0.0);
  for (int j = 1; j <= N; ++j) dmaj[static_cast<std::size_t>(j)] = G[static_cast<std::size_t>(j)] / m;
  // The last status is fixed and has no variance, so the form stops at N - 1.
  NEWVAR[N] = quadratic(dmaj, INFOVERSE, LDV, N - 1);
  std::vector<double> dfaj(static_cast<std::size_t>(N) + 1, 0.0);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N - 1; ++j) {
      // For statuses 3 and 1, G = (1, -1), Q = 2 and dfaj(1) for i = 1 is (0.5*1.4142 - 0.7071) /
      // 2 = 0: two normalised statuses cannot vary.
      const double w = j == i ? static_cast<double>(N - 1) / N : -1.0 / N;
      dfaj[static_cast<std::size_t>(j)] =
          (w * m - G[static_cast<std::size_t>(i)] * dmaj[static_cast<std::size_t>(j)]) / Q;
    }
    NEWVAR[i - 1] = quadratic(dfaj, INFOVERSE, LDV, N - 1);
  }
  return true;
}

}  // namespace kebo
