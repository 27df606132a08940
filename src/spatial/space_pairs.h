// The terms of one pair of the spatial influence model (the model:
// spatial/space_likelihood.h). Each piece of a pair's tie probability is
// formed by the one expression here, wherever the probability is formed: the
// likelihood and its gradient (which may keep pieces from one evaluation to
// the next, spatial/space_shortcuts.h), the fitting strategy's start alphas,
// its screens of single-person moves and its refits of one alpha. On these
// pieces the strategy builds its own pair and person terms (below). Nothing
// here prints.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "spatial/space_params.h"

namespace kebo {

struct SpaceNetwork;  // spatial/space_problem.h

// The bound that keeps a probability off 0 and 1 (single-precision 1e-9).
inline constexpr double SPACE_PROB_BOUND = static_cast<double>(1.0E-9f);
// The floor of the expansiveness: dichotomous (single-precision 0.001) and count data.
inline constexpr double SPACE_ALPHA_FLOOR_DICHOT = static_cast<double>(0.001f);
inline constexpr double SPACE_ALPHA_FLOOR_COUNT = 1.0;

// The pieces of one pair's tie probability:
// - the vertical term of a difference D of vertical positions, e^D / (e^D + 1);
inline double vertical_term(double D) {
  const double e = std::exp(D);
  return e / (e + 1.0);
}
// - the same by the form that cannot overflow, 1 / (1 + e^-D) where D is not
//   below 0 (whose last bits differ from those of the form above);
inline double vertical_term_safe(double D) { return D >= 0.0 ? 1.0 / (1.0 + std::exp(-D)) : vertical_term(D); }
// - the distance sum S(i,j) at the positions and p of PRM, the sum over the
//   dimensions d = 1..NDIM, in that order, of |b(i,d) - b(j,d)|^p; where POWP
//   is given, each dimension's power goes to POWP[(d - 1) STRIDE] as well;
inline double distance_sum(const SpaceParams& PRM, int i, int j, int NDIM, double* POWP = nullptr,
                           std::size_t STRIDE = 1) {
  double S = 0.0;
  for (int d = 1; d <= NDIM; ++d) {
    const double term = std::pow(std::fabs(PRM.b(i, d) - PRM.b(j, d)), PRM.P);
    if (POWP != nullptr) POWP[static_cast<std::size_t>(d - 1) * STRIDE] = term;
    S += term;
  }
  return S;
}
// - the logarithm of one term |D|^p of a distance sum, as the power gives
//   it: p log |D|; for a difference of 0 the power's 0^p (nothing where p
//   is above 0, 1 where it is 0, and infinite where it is below: p passes
//   through such values on a search's trial steps);
inline double log_distance_power(double D, double P) {
  const double ad = std::fabs(D);
  if (ad > 0.0 || std::isnan(ad)) return P * std::log(ad);
  return P > 0.0 ? -HUGE_VAL : P < 0.0 ? HUGE_VAL : 0.0;
}
// - log(1 + S(i,j)) from the logarithms of the terms by log-sum-exp:
//   finite wherever the terms are, where S itself may overflow (p = 100
//   takes a difference of 1000 past the largest double, while
//   (1 + S)^(1/p^2) is about 1.07);
inline double log_one_plus_distance_sum(const SpaceParams& PRM, int i, int j, int NDIM) {
  double most = 0.0;  // the largest logarithm, the 1 of 1 + S among them
  for (int d = 1; d <= NDIM; ++d) most = std::max(most, log_distance_power(PRM.b(i, d) - PRM.b(j, d), PRM.P));
  if (!std::isfinite(most)) return most;
  double sum = std::exp(-most);
  for (int d = 1; d <= NDIM; ++d) sum += std::exp(log_distance_power(PRM.b(i, d) - PRM.b(j, d), PRM.P) - most);
  return most + std::log(sum);
}
// - whether a distance sum S is taken as it is: below SPACE_SAFE_SUM its
//   powers of 1 + S, and the gradient's products of them, are finite
//   wherever their values are; from there on (and where S overflowed) the
//   pieces below are formed from log(1 + S) instead, for a finite p (an
//   infinite p, a search's trial step, keeps the powers' own values), unless
//   PRM takes every sum as it is (PRM.PLAIN_SUMS);
inline constexpr double SPACE_SAFE_SUM = 1.0E300;
inline bool plain_sum(double S, const SpaceParams& PRM) {
  return S < SPACE_SAFE_SUM || !std::isfinite(PRM.P) || PRM.PLAIN_SUMS;
}
// - the distance term BDIF = (1 + S)^(1/p) of pair (i, j) with distance sum
//   S, and its 1/p-th power, the ROOT that divides in the likelihood;
inline double distance_term(double S, double P) { return std::pow(1.0 + S, 1.0 / P); }
inline double pair_distance_term(const SpaceParams& PRM, int i, int j, int NDIM, double S) {
  if (plain_sum(S, PRM)) return distance_term(S, PRM.P);
  return std::exp(log_one_plus_distance_sum(PRM, i, j, NDIM) / PRM.P);
}
inline double distance_root(double BDIF, double P) { return std::pow(BDIF, 1.0 / P); }
// - the weight (1 + S)^(1/p^2) in one power: a factor of the gradient, and
//   the root that divides in the strategy's pair terms (its last bits differ
//   from those of ROOT, two powers);
inline double distance_weight(double S, double P) { return std::pow(1.0 + S, 1.0 / (P * P)); }
inline double pair_distance_weight(const SpaceParams& PRM, int i, int j, int NDIM, double S) {
  if (plain_sum(S, PRM)) return distance_weight(S, PRM.P);
  return std::exp(log_one_plus_distance_sum(PRM, i, j, NDIM) / (PRM.P * PRM.P));
}
// - the gradient's pieces of pair (i, j) with distance sum S, whose
//   dimensions' powers |b(i,d) - b(j,d)|^p lie at POWP[(d - 1) PSTRIDE]:
//   the weight w = (1 + S)^(1/p^2), the SCALE and each dimension's POWD
//   (at POWD[(d - 1) STRIDE], written where the difference is not 0) whose
//   ratio POWD / SCALE is |b(i,d) - b(j,d)|^(p-1) / (p (1 + S)), and the
//   bracket DP = T / (p^2 (1 + S)) - 2 log(1 + S) / p^3 of the derivative
//   by p, T the sum over the dimensions of |b(i,d) - b(j,d)|^p
//   log |b(i,d) - b(j,d)| (differences of 0 left out). Where S is plain,
//   SCALE = p (1 + S) and POWD = |b(i,d) - b(j,d)|^(p-1); beyond, SCALE = p
//   and each ratio to 1 + S is formed from the logarithms, so that no piece
//   overflows where the derivative is finite.
struct DistanceGradient {
  double weight = 1.0, scale = 1.0, dp = 0.0;
};
inline DistanceGradient distance_gradient(const SpaceParams& PRM, int i, int j, int NDIM, double S, const double* POWP,
                                          std::size_t PSTRIDE, double* POWD, std::size_t STRIDE) {
  const double p = PRM.P;
  DistanceGradient g;
  if (plain_sum(S, PRM)) {
    double T = 0.0;
    for (int d = 1; d <= NDIM; ++d) {
      const double ad = std::fabs(PRM.b(i, d) - PRM.b(j, d));
      if (ad > 0.0) T += POWP[static_cast<std::size_t>(d - 1) * PSTRIDE] * std::log(ad);
      if (ad != 0.0) POWD[static_cast<std::size_t>(d - 1) * STRIDE] = std::pow(ad, p - 1.0);
    }
    g.weight = distance_weight(S, p);
    g.scale = p * (1.0 + S);
    g.dp = T / (p * p * (1.0 + S)) - 2.0 * std::log(1.0 + S) / (p * p * p);
    return g;
  }
  const double L = log_one_plus_distance_sum(PRM, i, j, NDIM);
  double T = 0.0;  // T / (1 + S)
  for (int d = 1; d <= NDIM; ++d) {
    const double ad = std::fabs(PRM.b(i, d) - PRM.b(j, d));
    if (ad == 0.0) continue;
    const double lad = std::log(ad);
    if (ad > 0.0) T += std::exp(p * lad - L) * lad;
    POWD[static_cast<std::size_t>(d - 1) * STRIDE] = std::exp((p - 1.0) * lad - L);
  }
  g.weight = std::exp(L / (p * p));
  g.scale = p;
  g.dp = T / (p * p) - 2.0 * L / (p * p * p);
  return g;
}
// - the expansiveness in effect: A, or FLOOR where A is not above 0 (a value
//   that is not a number is left as it is);
inline bool below_alpha_floor(double A) { return !(A > 0.0) && !std::isnan(A); }
inline double floored_alpha(double A, double FLOOR) { return below_alpha_floor(A) ? FLOOR : A; }
// - the diagonal factor of pair (i, j): DELTA(i) on the diagonal where it is
//   fitted (BFIXFLG false), 1 elsewhere;
inline double diagonal_factor(const SpaceParams& PRM, int i, int j, bool BFIXFLG) {
  return i == j && !BFIXFLG ? PRM.delta(i) : 1.0;
}
// - the probability before the bounds, A B / (1 + ROOT) times DIAG;
inline double pair_probability(double A, double B, double ROOT, double DIAG) { return A * B / (1.0 + ROOT) * DIAG; }
// - kept within the bounds: not above 0 becomes SPACE_PROB_BOUND, not below 1
//   becomes 1 - SPACE_PROB_BOUND (a value that is not a number is left);
inline double bounded_probability(double PR) {
  if (PR <= 0.0) PR = SPACE_PROB_BOUND;
  if (PR >= 1.0) PR = 1.0 - SPACE_PROB_BOUND;
  return PR;
}
// - the dichotomous term of the log-likelihood of a cell coded CODE: log PR
//   for a tie (1), log(1 - PR) for no tie (0, 2), 0 for a missing cell.
inline double dichotomous_term(int CODE, double PR) {
  if (CODE == 1) return std::log(PR);
  if (CODE == 0 || CODE == 2) return std::log(1.0 - PR);
  return 0.0;
}

namespace strategy {

// The pieces of the tie probability of pair (i, j) at the positions of PRM:
// the vertical term L(a(i) - a(j)) (by the form that cannot overflow), the
// root (1 + S)^(1/p^2) of the distance term, and DELTA on a fitted diagonal
// (1 elsewhere); pair_probability puts them together. The root is taken in
// one power, not as the likelihood's (1 + S)^(1/p) to the power 1/p, whose
// last bits differ, so the pieces are formed here rather than read from the
// likelihood's kept distance terms (which belong to other positions anyway:
// the stages price trial places).
struct PairPieces {
  double B = 1.0, root = 0.0, diag = 1.0;
};
PairPieces pair_pieces(const SpaceNetwork& net, const SpaceParams& prm, int i, int j);

// The tie probability of pair (i, j) over the expansiveness; the same from
// the pair's root (pair_root) formed already.
double pair_scale(const SpaceNetwork& net, const SpaceParams& prm, int i, int j);
double pair_scale_at(const SpaceNetwork& net, const SpaceParams& prm, int i, int j, double ROOT);

// The root of pair (i, j)'s distance term at the positions of PRM, as
// pair_pieces forms it; the same for (j, i).
double pair_root(const SpaceNetwork& net, const SpaceParams& prm, int i, int j);

// The terms of the objective that hold person I: the scored pairs of row I
// and of column I, at the positions of PRM. The other terms do not depend on
// person I's parameters, so a move of person I changes the objective by the
// change of these. Where ROOTS is given, ROOTS[j] is pair_root(net, PRM, I, j)
// for each j whose cell (I, j) or (j, I) is scored, formed already.
double person_terms(const SpaceNetwork& net, const SpaceParams& prm, int I, const double* ROOTS = nullptr);

}  // namespace strategy
}  // namespace kebo
