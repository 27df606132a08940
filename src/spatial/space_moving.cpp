/*
 * Turns person arrays into the shorter vector the search moves, and back, through a packed vector
 * of nfree entries: fold then reduce one way, expand then unfold the other. The coordinate readers
 * index the moving vector with layout positions, so they need its position entries to sit where
 * the packed vector has them.
 */
#include "spatial/space_moving.h"

#include <algorithm>
#include <cmath>

namespace kebo::strategy {

std::vector<double> moving_of(const SpaceProblem& P, const SpaceParams& prm) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0), x(static_cast<std::size_t>(P.n), 0.0);
  fold_params(P.layout, prm, packed.data());
  P.reduce(packed.data(), x.data());
  return x;
}

SpaceParams params_of(const SpaceProblem& P, const std::vector<double>& X) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0);
  P.expand(X.data(), packed.data());
  // Starting from P.base supplies what the vector lacks, such as DELTA where the diagonal is not
  // fitted.
  SpaceParams prm = P.base;
  unfold_params(P.layout, prm, packed.data());
  return prm;
}

std::vector<double> anchored(const SpaceProblem& P, SpaceParams prm) {
  const SpaceNetwork& pc = P.net;
  if (!pc.GSLPFLG) {
    // Taken before the loop, which overwrites a(1) first: 1.5 gives -0.5 for everyone.
    const double shift = 1.0 - prm.a(1);
    for (int i = 1; i <= pc.N; ++i) prm.a(i) += shift;
  }
  for (int d = 1; d <= pc.NDIM; ++d) {
    const double shift = 1.0 - prm.b(1, d);
    for (int i = 1; i <= pc.N; ++i) prm.b(i, d) += shift;
  }
  return moving_of(P, prm);
}

double coordinate(const SpaceProblem& P, const double* X, int I, int D) {
  if (I == 1) return 1.0;
  return X[D == 0 ? P.layout.a_at(I) : P.layout.b_at(I, D)];
}

double axis_range(const SpaceNetwork& net, const SpaceParams& prm, int D) {
  double lo = D == 0 ? prm.a(1) : prm.b(1, D), hi = lo;
  for (int i = 2; i <= net.N; ++i) {
    const double v = D == 0 ? prm.a(i) : prm.b(i, D);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi - lo;
}

double spread_of(const SpaceProblem& P, const std::vector<double>& X) {
  const SpaceLayout& L = P.layout;
  double most = 0.0;
  for (int i = 2; i <= L.N; ++i) {
    // With no vertical block a_at would index from -1, so d starts at 1.
    for (int d = L.a0 >= 0 ? 0 : 1; d <= L.NDIM; ++d) most = std::max(most, std::fabs(coordinate(P, X.data(), i, d) - 1.0));
  }
  return most;
}

}  // namespace kebo::strategy
