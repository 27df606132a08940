#include "spatial/space_likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spatial/space_shortcuts.h"

namespace kebo {

namespace {

std::size_t nn(int i, int j, int N) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(N);
}

// Entry (i, j, d) of an array of N * N entries per dimension.
std::size_t nnd(int i, int j, int d, int N) {
  return nn(i, j, N) + static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
}

// The expansiveness in effect for row i (before the floor).
double adjusted_alpha(const PeckCom& pc, const SpaceParams& prm, int i) {
  if (pc.ASYMFLG) return prm.alpha(i);
  return 1.0 / pc.ROWTOT[static_cast<std::size_t>(i - 1)];
}

double alpha_floor(const PeckCom& pc) { return pc.ASYMFLG ? SPACE_ALPHA_FLOOR_DICHOT : SPACE_ALPHA_FLOOR_COUNT; }

// The pair's probability before the bounds. The 1/p-th power of the distance
// term is read from the kept terms when they hold it.
double raw_probability(const PeckCom& pc, const SpaceWork& W, int i, int j, double A) {
  const int N = pc.NPERS;
  const double B = pc.GSLPFLG ? 1.0 : W.BTP[nn(i, j, N)];
  const double root = W.DIST.valid ? W.DIST.ROOT[nn(i, j, N)] : distance_root(W.BDIF[nn(i, j, N)], W.prm.P);
  return pair_probability(A, B, root, i == j && !pc.BFIXFLG ? W.prm.delta(i) : 1.0);
}

// Whether the pair gives a term of the objective.
bool pair_counts(const PeckCom& pc, int i, int j) {
  if (i == j && pc.BFIXFLG) return false;
  const int code = pc.matrix(i, j);
  if (pc.ASYMFLG) return code >= 0 && code <= 2;
  return code != static_cast<int>(std::trunc(pc.PMISS));
}

// Whether the kept terms were computed from the horizontal positions and p of PRM.
bool same_key(const SpaceDistances& D, const SpaceParams& PRM, int N, int NDIM) {
  if (!D.valid || D.N != N || D.NDIM != NDIM || std::memcmp(&D.P, &PRM.P, sizeof(double)) != 0) return false;
  for (int d = 1; d <= NDIM; ++d) {
    const double* kept = D.KEYB.data() + static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(N);
    if (std::memcmp(kept, &PRM.B[SpaceParams::bcell(1, d)], static_cast<std::size_t>(N) * sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

// The distance terms BDIF of every pair, with S, the powers of the
// differences and BDIF^(1/p), computed once for each unordered pair (the
// absolute differences, and so every term, are the same for both orders) by
// the expressions of the plain road. With KEEP, terms kept from positions
// and p equal to those of PRM are used again.
void mirrored_distances(const SpaceParams& PRM, SpaceWork& W, bool KEEP) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NDIM = pc.NDIM;
  SpaceDistances& D = W.DIST;
  if (KEEP && same_key(D, PRM, N, NDIM)) return;
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  D.valid = true;
  D.gradient = false;
  D.N = N;
  D.NDIM = NDIM;
  D.P = PRM.P;
  D.KEYB.resize(static_cast<std::size_t>(N) * static_cast<std::size_t>(NDIM));
  for (int d = 1; d <= NDIM; ++d) {
    for (int i = 1; i <= N; ++i) D.KEYB[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(d - 1) * N] = PRM.b(i, d);
  }
  D.POWP.resize(cells * static_cast<std::size_t>(NDIM));
  D.SUM.resize(cells);
  D.ROOT.resize(cells);
  const double p = PRM.P;
  for (int i = 1; i <= N; ++i) {
    for (int j = i; j <= N; ++j) {
      double S = 0.0;
      for (int k = 1; k <= NDIM; ++k) {
        const double term = std::pow(std::fabs(PRM.b(i, k) - PRM.b(j, k)), p);
        D.POWP[nnd(i, j, k, N)] = term;
        S += term;
      }
      const double bdif = distance_term(S, p);
      const double root = distance_root(bdif, p);
      const std::size_t ij = nn(i, j, N), ji = nn(j, i, N);
      D.SUM[ij] = S;
      W.BDIF[ij] = W.BDIF[ji] = bdif;
      D.ROOT[ij] = D.ROOT[ji] = root;
    }
  }
}

// The gradient's pair terms of the kept distances, once for each unordered
// pair, by the expressions of the plain road.
void mirrored_gradient_terms(const SpaceParams& prm, SpaceDistances& D) {
  if (D.gradient) return;
  const int N = D.N;
  const int NDIM = D.NDIM;
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  D.WEIGHT.resize(cells);
  D.SCALE.resize(cells);
  D.DP.resize(cells);
  D.POWD.resize(cells * static_cast<std::size_t>(NDIM));
  const double p = prm.P;
  for (int i = 1; i <= N; ++i) {
    for (int j = i; j <= N; ++j) {
      const std::size_t ij = nn(i, j, N), ji = nn(j, i, N);
      const double S = D.SUM[ij];
      double T = 0.0;
      for (int d = 1; d <= NDIM; ++d) {
        const double ad = std::fabs(prm.b(i, d) - prm.b(j, d));
        if (ad > 0.0) T += D.POWP[nnd(i, j, d, N)] * std::log(ad);
        if (ad != 0.0) {
          const double pd = std::pow(ad, p - 1.0);
          D.POWD[nnd(i, j, d, N)] = pd;
          D.POWD[nnd(j, i, d, N)] = pd;
        }
      }
      D.WEIGHT[ij] = D.WEIGHT[ji] = std::pow(1.0 + S, 1.0 / (p * p));
      D.SCALE[ij] = D.SCALE[ji] = p * (1.0 + S);
      D.DP[ij] = D.DP[ji] = T / (p * p * (1.0 + S)) - 2.0 * std::log(1.0 + S) / (p * p * p);
    }
  }
  D.gradient = true;
}

}  // namespace

double bounded_probability(double PR) {
  if (PR <= 0.0) PR = SPACE_PROB_BOUND;
  if (PR >= 1.0) PR = 1.0 - SPACE_PROB_BOUND;
  return PR;
}

double dichotomous_term(int CODE, double PR) {
  if (CODE == 1) return std::log(PR);
  if (CODE == 0 || CODE == 2) return std::log(1.0 - PR);
  return 0.0;
}

bool SPACECHUNK(SpaceParams& PRM, SpaceWork& W, bool COMPLETE) {
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  if (W.BTP.size() < cells) W.BTP.resize(cells);
  if (W.BDIF.size() < cells) W.BDIF.resize(cells);
  const SpatialShortcuts& shortcuts = spatial_shortcuts();
  // The horizontal positions never move here, so their terms can be formed
  // ahead of the vertical pass.
  const bool mirrored = shortcuts.MIRRORED_DISTANCES;
  if (mirrored) {
    mirrored_distances(PRM, W, shortcuts.KEEP_DISTANCES);
  } else {
    W.DIST.valid = false;
  }
  const double p = PRM.P;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (pc.GSLPFLG) {
        W.BTP[nn(i, j, N)] = 1.0;
      } else {
        double d = PRM.a(i) - PRM.a(j);
        if (std::fabs(d) > OVERFLOW_GUARD) {
          pc.OVERFLOW = true;
          if (pc.HANDLOVF && pc.INFUNK) {
            const double gap = d > 0 ? OVERFLOW_GUARD : -OVERFLOW_GUARD;
            if (std::fabs(PRM.a(j)) >= std::fabs(PRM.a(i))) {
              PRM.a(j) = PRM.a(i) - gap;
            } else {
              PRM.a(i) = PRM.a(j) + gap;
            }
            d = PRM.a(i) - PRM.a(j);
          } else if (pc.INFUNK && !COMPLETE) {
            return false;
          }
        }
        W.BTP[nn(i, j, N)] = vertical_term(d);
      }
      if (mirrored) continue;
      double S = 0.0;
      for (int k = 1; k <= pc.NDIM; ++k) S += std::pow(std::fabs(PRM.b(i, k) - PRM.b(j, k)), p);
      W.BDIF[nn(i, j, N)] = distance_term(S, p);
    }
  }
  return true;
}

double SPACEFUNK(const double* PARAM, SpaceWork& W) {
  PeckCom& pc = PECKCOM;
  pc.INFUNK = true;
  PARAMUNFOLD2(W.prm, PARAM);
  const bool whole = SPACECHUNK(W.prm, W, /*COMPLETE=*/false);
  if (!whole || (pc.OVERFLOW && !pc.HANDLOVF)) return 0.0;
  const int N = pc.NPERS;
  const int missing = static_cast<int>(std::trunc(pc.PMISS));
  double sum = 0.0;
  for (int i = 1; i <= N; ++i) {
    const double A = floored_alpha(adjusted_alpha(pc, W.prm, i), alpha_floor(pc));
    for (int j = 1; j <= N; ++j) {
      const double pr = bounded_probability(raw_probability(pc, W, i, j, A));
      W.predprob(i, j) = pr;
      if (i == j && pc.BFIXFLG) continue;
      const int code = pc.matrix(i, j);
      double t = 0.0;
      if (pc.ASYMFLG) {
        t = dichotomous_term(code, pr);
      } else if (code != missing) {
        t = (code / pc.GRANDTOT) * std::log(pr);
      }
      sum -= t;
    }
  }
  return sum;
}

void SDFUNC(const double* PARAM, double* GRAD, SpaceWork& W) {
  PeckCom& pc = PECKCOM;
  PARAMUNFOLD2(W.prm, PARAM);
  SPACECHUNK(W.prm, W, /*COMPLETE=*/true);
  const bool kept = W.DIST.valid;
  if (kept) mirrored_gradient_terms(W.prm, W.DIST);
  const SpaceDistances& K = W.DIST;
  const SpaceLayout L = space_layout(pc);
  std::fill(GRAD, GRAD + L.NFREE, 0.0);
  const int N = pc.NPERS;
  const SpaceParams& prm = W.prm;
  const double p = prm.P;
  for (int i = 1; i <= N; ++i) {
    const double alpha = adjusted_alpha(pc, prm, i);
    const bool floored = !(alpha > 0.0) && !std::isnan(alpha);
    const double A = floored ? alpha_floor(pc) : alpha;
    for (int j = 1; j <= N; ++j) {
      if (!pair_counts(pc, i, j)) continue;
      const double pr = raw_probability(pc, W, i, j, A);
      if (!(pr > 0.0 && pr < 1.0)) continue;  // a bounded probability has no derivative
      const int code = pc.matrix(i, j);
      double g;
      if (pc.ASYMFLG) {
        g = code == 1 ? -1.0 / pr : 1.0 / (1.0 - pr);
      } else {
        g = -(code / pc.GRANDTOT) / pr;
      }
      if (!pc.GSLPFLG) {
        const double B = W.BTP[nn(i, j, N)];
        const double v = g * pr * (1.0 - B);
        if (i >= 2) GRAD[L.a_at(i)] += v;
        if (j >= 2) GRAD[L.a_at(j)] -= v;
      }
      // The weight w = (1 + S)^(1/p^2), the scale p (1 + S) and the bracket of
      // the derivative by p, kept or computed here.
      double w, scale, dp;
      if (kept) {
        const std::size_t ij = nn(i, j, N);
        w = K.WEIGHT[ij];
        scale = K.SCALE[ij];
        dp = K.DP[ij];
      } else {
        double S = 0.0, T = 0.0;
        for (int d = 1; d <= L.NDIM; ++d) {
          const double ad = std::fabs(prm.b(i, d) - prm.b(j, d));
          S += std::pow(ad, p);
          if (ad > 0.0) T += std::pow(ad, p) * std::log(ad);
        }
        w = std::pow(1.0 + S, 1.0 / (p * p));
        scale = p * (1.0 + S);
        dp = T / (p * p * (1.0 + S)) - 2.0 * std::log(1.0 + S) / (p * p * p);
      }
      const double D = 1.0 + w;
      for (int d = 1; d <= L.NDIM; ++d) {
        const double delta = prm.b(i, d) - prm.b(j, d);
        if (delta == 0.0) continue;
        const double sign = delta > 0.0 ? 1.0 : -1.0;
        const double power = kept ? K.POWD[nnd(i, j, d, N)] : std::pow(std::fabs(delta), p - 1.0);
        const double v = -(pr / D) * w * power * sign / scale;
        if (i >= 2) GRAD[L.b_at(i, d)] += g * v;
        if (j >= 2) GRAD[L.b_at(j, d)] -= g * v;
      }
      if (pc.ASYMFLG && !floored) GRAD[L.alpha_at(i)] += g * pr / alpha;
      GRAD[L.p] += g * (-(pr / D) * w * dp);
      if (i == j && L.delta >= 0) GRAD[L.delta] += g * pr / prm.delta(i);
    }
  }
}

}  // namespace kebo
