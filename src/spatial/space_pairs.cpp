/*
 * Prices pairs at trial positions by combining the vertical term, the distance root and the
 * diagonal factor. person_terms sums one person's share of the negative log-likelihood through
 * pair_scale_at, handing it a root shared by both directions of a pair.
 */
#include "spatial/space_pairs.h"

#include "spatial/space_problem.h"

namespace kebo::strategy {

PairPieces pair_pieces(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  PairPieces q;
  // In the horizontal-only model B keeps its default of 1.0.
  if (!net.GSLPFLG) q.B = vertical_term_safe(prm.a(i) - prm.a(j));
  q.root = pair_root(net, prm, i, j);
  q.diag = diagonal_factor(prm, i, j, net.BFIXFLG);
  return q;
}

double pair_root(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  return pair_distance_weight(prm, i, j, net.NDIM, distance_sum(prm, i, j, net.NDIM));
}

double pair_scale_at(const SpaceNetwork& net, const SpaceParams& prm, int i, int j, double ROOT) {
  const double B = net.GSLPFLG ? PairPieces{}.B : vertical_term_safe(prm.a(i) - prm.a(j));
  // With A = 1 the result needs only row i's alpha as a factor.
  return pair_probability(1.0, B, ROOT, diagonal_factor(prm, i, j, net.BFIXFLG));
}

double pair_scale(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  return pair_scale_at(net, prm, i, j, pair_root(net, prm, i, j));
}

double person_terms(const SpaceNetwork& pc, const SpaceParams& prm, int I, const double* ROOTS) {
  double sum = 0.0;
  auto term = [&](int i, int j, double root) {
    const double A = floored_alpha(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT);
    // The bounds keep the logarithm finite: a tie at probability 0 costs about 20.7.
    sum -= dichotomous_term(pc.code(i, j), bounded_probability(A * pair_scale_at(pc, prm, i, j, root)));
  };
  for (int j = 1; j <= pc.N; ++j) {
    // The diagonal cell belongs to both row and column I, so the column side skips it.
    const bool row = pc.scored(I, j), column = j != I && pc.scored(j, I);
    if (!row && !column) continue;
    // The distance sum and root are the same either way round (each
    // difference is taken by its absolute value), so they are formed once.
    const double root = ROOTS != nullptr ? ROOTS[j] : pair_root(pc, prm, I, j);
    if (row) term(I, j, root);
    if (column) term(j, I, root);
  }
  return sum;
}

}  // namespace kebo::strategy
