#include "spatial/space_pairs.h"

#include "spatial/space_problem.h"

namespace kebo::strategy {

PairPieces pair_pieces(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  PairPieces q;
  if (!net.GSLPFLG) q.B = vertical_term_safe(prm.a(i) - prm.a(j));
  q.root = pair_distance_weight(prm, i, j, net.NDIM, distance_sum(prm, i, j, net.NDIM));
  q.diag = diagonal_factor(prm, i, j, net.BFIXFLG);
  return q;
}

double pair_scale(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  const PairPieces q = pair_pieces(net, prm, i, j);
  return pair_probability(1.0, q.B, q.root, q.diag);
}

double person_terms(const SpaceNetwork& pc, const SpaceParams& prm, int I) {
  double sum = 0.0;
  auto term = [&](int i, int j) {
    if (!pc.scored(i, j)) return;
    const double A = floored_alpha(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT);
    const double pr = bounded_probability(A * pair_scale(pc, prm, i, j));
    sum -= dichotomous_term(pc.code(i, j), pr);
  };
  for (int j = 1; j <= pc.N; ++j) {
    term(I, j);
    if (j != I) term(j, I);
  }
  return sum;
}

}  // namespace kebo::strategy
