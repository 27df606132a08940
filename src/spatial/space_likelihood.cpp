#include "spatial/space_likelihood.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/parallel_map.h"
#include "platform/parallel_tasks.h"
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

// Entry (min(i, j), max(i, j)): where the terms kept once per unordered pair lie.
std::size_t upper(int i, int j, int N) { return i <= j ? nn(i, j, N) : nn(j, i, N); }

// The pair's probability before the bounds. The 1/p-th power of the distance
// term is read from the kept terms when they hold it.
double raw_probability(const PeckCom& pc, const SpaceWork& W, int i, int j, double A) {
  const int N = pc.NPERS;
  const double B = pc.GSLPFLG ? 1.0 : W.BTP[nn(i, j, N)];
  const double root = W.DIST.valid ? W.DIST.ROOT[upper(i, j, N)] : distance_root(W.BDIF[nn(i, j, N)], W.prm.P);
  return pair_probability(A, B, root, diagonal_factor(W.prm, i, j, pc.BFIXFLG));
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

// Whether the bits of two doubles are the same.
bool same_bits(double X, double Y) { return std::bit_cast<std::uint64_t>(X) == std::bit_cast<std::uint64_t>(Y); }

// Passes on the pool go column by column: column j holds the pairs (i, j)
// with i = 1..N, or i = 1..j for the terms kept once per unordered pair
// (i <= j). The arrays are held column by column, so a block of columns
// writes a stretch of its own, and each pair's terms depend on nothing
// another pair writes: the columns may run in any order, on any thread.
// Blocks per thread: small enough that a thread slowed by others' work does
// not hold the run up long.
constexpr int BLOCKS_PER_THREAD = 4;

// Whether a pass of WORK pairs goes to the pool. Never within a task that
// runs side by side with others (platform/parallel_tasks.h): those keep the
// cores busy already, and the pool serves one caller at a time.
bool spread_over_pool(std::size_t WORK) {
  const SpatialShortcuts& s = spatial_shortcuts();
  return s.PARALLEL_PAIRS && parallel_pool().threads() > 1 && WORK >= static_cast<std::size_t>(s.PARALLEL_FROM) &&
         !in_task();
}

// COLUMN(j) for j = 1..N, in blocks of columns of about equal work on the
// pool where SPREAD, in order otherwise. TRIANGLE: column j holds j pairs
// (else N).
template <typename Column>
void each_column(int N, bool SPREAD, bool TRIANGLE, const Column& COLUMN) {
  if (!SPREAD) {
    for (int j = 1; j <= N; ++j) COLUMN(j);
    return;
  }
  ParallelMap& pool = parallel_pool();
  const int blocks = std::min(N, pool.threads() * BLOCKS_PER_THREAD);
  // first[b]: the first column of block b; the columns are cut where the work
  // passes each block's share.
  std::vector<int> first(static_cast<std::size_t>(blocks) + 1, N + 1);
  const double total = TRIANGLE ? 0.5 * N * (N + 1.0) : static_cast<double>(N) * N;
  double done = 0.0;
  int b = 0;
  first[0] = 1;
  for (int j = 1; j <= N && b + 1 < blocks; ++j) {
    done += TRIANGLE ? j : N;
    if (done >= total * (b + 1) / blocks) first[static_cast<std::size_t>(++b)] = j + 1;
  }
  const std::function<void(int)> body = [&](int block) {
    const auto k = static_cast<std::size_t>(block);
    for (int j = first[k]; j < first[k + 1]; ++j) COLUMN(j);
  };
  pool.run(blocks, body);
}

// The persons whose parameters differ from those of the last evaluation that
// counted them (every person when p or the diagonal parameter did), times N:
// about the pairs whose terms an evaluation forms afresh. KEEP: the
// parameters are noted for the next count.
std::size_t changed_pairs(const SpaceParams& PRM, SpaceWork& W, int N, int NDIM) {
  SpaceParams& last = W.LAST;
  std::size_t changed = 0;
  const bool all = !W.LAST_SET || W.LAST_N != N || !same_bits(last.P, PRM.P) || !same_bits(last.DELTA[0], PRM.DELTA[0]);
  for (int i = 1; i <= N; ++i) {
    bool moved = all || !same_bits(last.a(i), PRM.a(i)) || !same_bits(last.alpha(i), PRM.alpha(i));
    for (int d = 1; d <= NDIM && !moved; ++d) moved = !same_bits(last.b(i, d), PRM.b(i, d));
    if (moved) ++changed;
  }
  for (int i = 1; i <= N; ++i) {
    last.a(i) = PRM.a(i);
    last.alpha(i) = PRM.alpha(i);
    for (int d = 1; d <= NDIM; ++d) last.b(i, d) = PRM.b(i, d);
  }
  last.P = PRM.P;
  last.DELTA[0] = PRM.DELTA[0];
  W.LAST_SET = true;
  W.LAST_N = N;
  return changed * static_cast<std::size_t>(N);
}

// Whether no pair of vertical positions lies more than OVERFLOW_GUARD apart
// (the rounded difference of the two extremes is the largest of the rounded
// differences); false where a position is not a number.
bool within_guard(const SpaceParams& PRM, int N) {
  double lo = PRM.a(1), hi = PRM.a(1);
  for (int i = 1; i <= N; ++i) {
    const double a = PRM.a(i);
    if (std::isnan(a)) return false;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  return !(std::fabs(hi - lo) > OVERFLOW_GUARD);
}

// The distance terms BDIF of every pair, with S, the powers of the
// differences and BDIF^(1/p), computed once for each unordered pair (the
// absolute differences, and so every term, are the same for both orders) by
// the expressions of the plain road, column by column (distance_column).
// With KEEP, terms kept from positions and p equal to those of PRM are used
// again; with PERSONS, while p and the counts stay the same, the terms of
// the pairs of persons whose positions are those of the key are kept and
// only the pairs of a moved person are formed. Returns the persons moved
// (0: nothing to form; every person where nothing is kept).
std::size_t prepare_distances(const SpaceParams& PRM, SpaceWork& W, bool KEEP, bool PERSONS) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const int NDIM = pc.NDIM;
  SpaceDistances& D = W.DIST;
  if (KEEP && same_key(D, PRM, N, NDIM)) {
    D.MOVED.assign(static_cast<std::size_t>(N), 0);
    return 0;
  }
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  const bool partial = PERSONS && D.valid && D.N == N && D.NDIM == NDIM && same_bits(D.P, PRM.P) &&
                       D.SUM.size() == cells && D.GRADIENT_OK.size() == cells;
  D.MOVED.assign(static_cast<std::size_t>(N), 1);
  if (partial) {
    for (int i = 1; i <= N; ++i) {
      bool moved = false;
      for (int d = 1; d <= NDIM && !moved; ++d)
        moved = !same_bits(D.KEYB[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(d - 1) * N], PRM.b(i, d));
      D.MOVED[static_cast<std::size_t>(i - 1)] = moved ? 1 : 0;
    }
  } else {
    D.GRADIENT_OK.assign(cells, 0);
  }
  D.valid = true;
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
  const auto moved = static_cast<std::size_t>(std::count(D.MOVED.begin(), D.MOVED.end(), 1));
  if (moved > 0) D.gradient = false;
  return moved;
}

// The distance terms of column j: the pairs (i, j), i <= j, that hold a
// person who moved.
void distance_column(const SpaceParams& PRM, SpaceWork& W, int j) {
  SpaceDistances& D = W.DIST;
  const int N = D.N;
  const int NDIM = D.NDIM;
  const double p = PRM.P;
  const bool moved_j = D.MOVED[static_cast<std::size_t>(j - 1)] != 0;
  for (int i = 1; i <= j; ++i) {
    if (!moved_j && D.MOVED[static_cast<std::size_t>(i - 1)] == 0) continue;
    // Each dimension's power to POWP (i, j, d): N * N entries apart.
    const double S = distance_sum(PRM, i, j, NDIM, D.POWP.data() + nnd(i, j, 1, N),
                                  static_cast<std::size_t>(N) * static_cast<std::size_t>(N));
    const double bdif = pair_distance_term(PRM, i, j, NDIM, S);
    const double root = distance_root(bdif, p);
    const std::size_t ij = nn(i, j, N);
    D.SUM[ij] = S;
    W.BDIF[ij] = bdif;
    D.ROOT[ij] = root;
    D.GRADIENT_OK[ij] = 0;
  }
}

// The gradient's pair terms of the kept distances, once for each unordered
// pair, by the expressions of the plain road.
void mirrored_gradient_terms(const SpaceParams& prm, SpaceDistances& D) {
  if (D.gradient) return;
  std::size_t stale = 0;
  for (int i = 1; i <= D.N; ++i)
    for (int j = i; j <= D.N; ++j) stale += D.GRADIENT_OK[nn(i, j, D.N)] == 0 ? 1 : 0;
  const int N = D.N;
  const int NDIM = D.NDIM;
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  D.WEIGHT.resize(cells);
  D.SCALE.resize(cells);
  D.DP.resize(cells);
  D.POWD.resize(cells * static_cast<std::size_t>(NDIM));
  // Pairs count twice here: the gradient's terms cost about twice the value's.
  each_column(N, spread_over_pool(2 * stale), /*TRIANGLE=*/true, [&](int j) {
    for (int i = 1; i <= j; ++i) {
      const std::size_t ij = nn(i, j, N);
      if (D.GRADIENT_OK[ij] != 0) continue;
      D.GRADIENT_OK[ij] = 1;
      const std::size_t plane = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
      const DistanceGradient g = distance_gradient(prm, i, j, NDIM, D.SUM[ij], D.POWP.data() + nnd(i, j, 1, N), plane,
                                                   D.POWD.data() + nnd(i, j, 1, N), plane);
      D.WEIGHT[ij] = g.weight;
      D.SCALE[ij] = g.scale;
      D.DP[ij] = g.dp;
    }
  });
  D.gradient = true;
}

// The kept pair terms made for N persons; arrays of another extent are made
// afresh, empty.
void size_pair_terms(SpacePairTerms& T, int N) {
  if (T.N == N) return;
  const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  T.N = N;
  T.AKEY.assign(static_cast<std::size_t>(N), 0.0);
  T.AKEY_OK = false;
  T.DSET.assign(cells, 0);
  T.KEYD.assign(cells, 0.0);
  T.BTP.assign(cells, 0.0);
  T.KIND.assign(cells, 255);
  T.KEYPR.assign(cells, 0.0);
  T.LOG.assign(cells, 0.0);
}

}  // namespace

namespace {
thread_local SpaceFlags* own_flags = nullptr;
}  // namespace

bool& space_overflow() { return own_flags != nullptr ? own_flags->OVERFLOW : PECKCOM.OVERFLOW; }
bool& space_infunk() { return own_flags != nullptr ? own_flags->INFUNK : PECKCOM.INFUNK; }

SpaceOwnFlags::SpaceOwnFlags(SpaceFlags& FLAGS) : before_(own_flags) { own_flags = &FLAGS; }
SpaceOwnFlags::~SpaceOwnFlags() { own_flags = before_; }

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
  std::size_t moved = 0;
  if (mirrored) {
    moved = prepare_distances(PRM, W, shortcuts.KEEP_DISTANCES, shortcuts.KEEP_PERSON_DISTANCES);
  } else {
    W.DIST.valid = false;
  }
  const bool spread_distances = moved > 0 && spread_over_pool(moved * static_cast<std::size_t>(N));
  const bool spread = spread_over_pool(changed_pairs(PRM, W, N, pc.NDIM));
  W.SPREAD = spread;
  auto distances = [&W, &PRM, moved](int j) {
    if (moved > 0) distance_column(PRM, W, j);
  };
  const bool keep = shortcuts.KEEP_PAIR_TERMS && !pc.GSLPFLG;
  SpacePairTerms& T = W.TERMS;
  if (keep) {
    size_pair_terms(T, N);
  } else {
    T.AKEY_OK = false;
  }
  // The vertical term of pair ij, kept or formed.
  auto vertical = [&W, &T, keep](std::size_t ij, double d) {
    if (!keep) {
      W.BTP[ij] = vertical_term(d);
    } else if (T.DSET[ij] != 0 && same_bits(T.KEYD[ij], d)) {
      W.BTP[ij] = T.BTP[ij];
    } else {
      W.BTP[ij] = T.BTP[ij] = vertical_term(d);
      T.KEYD[ij] = d;
      T.DSET[ij] = 1;
    }
  };
  if (pc.GSLPFLG || within_guard(PRM, N)) {
    // No pair meets the guard, so nothing moves and every pair stands on its
    // own: the distance and vertical terms of a column in one pass. Where the
    // vertical positions are those of the last such pass, bit for bit, its
    // vertical terms stand.
    bool same_a = keep && T.AKEY_OK;
    for (int i = 1; i <= N && same_a; ++i) same_a = same_bits(T.AKEY[static_cast<std::size_t>(i - 1)], PRM.a(i));
    const bool vertical_pass = !same_a;
    if (vertical_pass || !mirrored || moved > 0) {
      each_column(N, (vertical_pass && spread) || spread_distances, /*TRIANGLE=*/false, [&](int j) {
        distances(j);
        if (mirrored && !vertical_pass) return;
        for (int i = 1; i <= N; ++i) {
          if (vertical_pass) {
            if (pc.GSLPFLG) {
              W.BTP[nn(i, j, N)] = 1.0;
            } else {
              vertical(nn(i, j, N), PRM.a(i) - PRM.a(j));
            }
          }
          if (mirrored) continue;
          W.BDIF[nn(i, j, N)] = pair_distance_term(PRM, i, j, pc.NDIM, distance_sum(PRM, i, j, pc.NDIM));
        }
      });
    }
    if (keep) {
      for (int i = 1; i <= N; ++i) T.AKEY[static_cast<std::size_t>(i - 1)] = PRM.a(i);
      T.AKEY_OK = true;
    }
    return true;
  }
  T.AKEY_OK = false;
  each_column(N, spread_distances, /*TRIANGLE=*/true, distances);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (pc.GSLPFLG) {
        W.BTP[nn(i, j, N)] = 1.0;
      } else {
        double d = PRM.a(i) - PRM.a(j);
        if (std::fabs(d) > OVERFLOW_GUARD) {
          space_overflow() = true;
          if (pc.HANDLOVF && space_infunk()) {
            const double gap = d > 0 ? OVERFLOW_GUARD : -OVERFLOW_GUARD;
            if (std::fabs(PRM.a(j)) >= std::fabs(PRM.a(i))) {
              PRM.a(j) = PRM.a(i) - gap;
            } else {
              PRM.a(i) = PRM.a(j) + gap;
            }
            d = PRM.a(i) - PRM.a(j);
          } else if (space_infunk() && !COMPLETE) {
            return false;
          }
        }
        vertical(nn(i, j, N), d);
      }
      if (mirrored) continue;
      W.BDIF[nn(i, j, N)] = pair_distance_term(PRM, i, j, pc.NDIM, distance_sum(PRM, i, j, pc.NDIM));
    }
  }
  return true;
}

double SPACEFUNK(const double* PARAM, SpaceWork& W) {
  PARAMUNFOLD2(W.prm, PARAM);
  return space_value(W);
}

double space_value(SpaceWork& W) {
  PeckCom& pc = PECKCOM;
  space_infunk() = true;
  const bool whole = SPACECHUNK(W.prm, W, /*COMPLETE=*/false);
  if (!whole || (space_overflow() && !pc.HANDLOVF)) return 0.0;
  const int N = pc.NPERS;
  const int missing = static_cast<int>(std::trunc(pc.PMISS));
  const bool keep = spatial_shortcuts().KEEP_PAIR_TERMS;
  SpacePairTerms& T = W.TERMS;
  if (keep) size_pair_terms(T, N);
  // log pr (KIND 1) or log(1 - pr) (KIND 0) of pair ij, kept or formed.
  auto logarithm = [&T, keep](std::size_t ij, unsigned char KIND, double pr) {
    if (!keep) return dichotomous_term(KIND, pr);
    if (T.KIND[ij] == KIND && same_bits(T.KEYPR[ij], pr)) return T.LOG[ij];
    T.KIND[ij] = KIND;
    T.KEYPR[ij] = pr;
    return T.LOG[ij] = dichotomous_term(KIND, pr);
  };
  // Pair (i, j)'s probability into PREDPROB and its term of the sum
  // (0 for an excluded diagonal cell: taking 0 away changes no sum).
  auto term = [&](int i, int j, double A) {
    const double pr = bounded_probability(raw_probability(pc, W, i, j, A));
    W.predprob(i, j) = pr;
    if (i == j && pc.BFIXFLG) return 0.0;
    const int code = pc.matrix(i, j);
    double t = 0.0;
    if (pc.ASYMFLG) {
      // dichotomous_term: log pr for a tie, log(1 - pr) for none, 0 for a missing cell.
      if (code == 1) {
        t = logarithm(nn(i, j, N), 1, pr);
      } else if (code == 0 || code == 2) {
        t = logarithm(nn(i, j, N), 0, pr);
      }
    } else if (code != missing) {
      t = (code / pc.GRANDTOT) * logarithm(nn(i, j, N), 1, pr);
    }
    return t;
  };
  double sum = 0.0;
  if (W.SPREAD) {
    // The terms on the pool, then their sum in the order of the plain road.
    const auto cells = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
    if (W.TERM.size() < cells) W.TERM.resize(cells);
    W.ROWALPHA.resize(static_cast<std::size_t>(N));
    for (int i = 1; i <= N; ++i)
      W.ROWALPHA[static_cast<std::size_t>(i - 1)] = floored_alpha(adjusted_alpha(pc, W.prm, i), alpha_floor(pc));
    each_column(N, true, /*TRIANGLE=*/false, [&](int j) {
      for (int i = 1; i <= N; ++i) W.TERM[nn(i, j, N)] = term(i, j, W.ROWALPHA[static_cast<std::size_t>(i - 1)]);
    });
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= N; ++j) sum -= W.TERM[nn(i, j, N)];
    return sum;
  }
  for (int i = 1; i <= N; ++i) {
    const double A = floored_alpha(adjusted_alpha(pc, W.prm, i), alpha_floor(pc));
    for (int j = 1; j <= N; ++j) sum -= term(i, j, A);
  }
  return sum;
}

void SDFUNC(const double* PARAM, double* GRAD, SpaceWork& W, bool FLAT_PAST_BOUND) {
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
  for (int i = 1; i <= N; ++i) {
    const double alpha = adjusted_alpha(pc, prm, i);
    const bool floored = below_alpha_floor(alpha);
    const double A = floored ? alpha_floor(pc) : alpha;
    for (int j = 1; j <= N; ++j) {
      if (!pair_counts(pc, i, j)) continue;
      const double pr = raw_probability(pc, W, i, j, A);
      if (!(pr > 0.0 && pr < 1.0)) continue;  // a bounded probability has no derivative
      if (FLAT_PAST_BOUND && !(pr < 1.0 - SPACE_PROB_BOUND)) continue;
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
      // The weight w = (1 + S)^(1/p^2), the scale, each dimension's power
      // and the bracket of the derivative by p (distance_gradient), kept or
      // computed here.
      double w, scale, dp;
      std::array<double, SPACE_MAXDIM> powd{};
      if (kept) {
        const std::size_t ij = upper(i, j, N);
        w = K.WEIGHT[ij];
        scale = K.SCALE[ij];
        dp = K.DP[ij];
      } else {
        std::array<double, SPACE_MAXDIM> powp{};
        const double S = distance_sum(prm, i, j, L.NDIM, powp.data());
        const DistanceGradient g = distance_gradient(prm, i, j, L.NDIM, S, powp.data(), 1, powd.data(), 1);
        w = g.weight;
        scale = g.scale;
        dp = g.dp;
      }
      const double D = 1.0 + w;
      for (int d = 1; d <= L.NDIM; ++d) {
        const double delta = prm.b(i, d) - prm.b(j, d);
        if (delta == 0.0) continue;
        const double sign = delta > 0.0 ? 1.0 : -1.0;
        const double power =
            kept ? K.POWD[i <= j ? nnd(i, j, d, N) : nnd(j, i, d, N)] : powd[static_cast<std::size_t>(d - 1)];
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
