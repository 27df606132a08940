#include "spatial/space_starts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_pairs.h"

namespace kebo {

namespace {

using strategy::pair_scale;

// The largest tie probability of a row at the start values.
constexpr double START_PROB_CAP = 0.9;

// A row's scored cells at the positions of PRM: its ties, the sum and the
// largest of its tie probabilities over the expansiveness.
struct RowShare {
  double ties = 0.0, sum = 0.0, top = 0.0;
};

RowShare row_share(const SpaceNetwork& pc, const SpaceParams& prm, int I) {
  RowShare r;
  for (int j = 1; j <= pc.N; ++j) {
    if (!pc.scored(I, j)) continue;
    const double c = pair_scale(pc, prm, I, j);
    r.sum += c;
    r.top = std::max(r.top, c);
    if (pc.code(I, j) == 1) r.ties += 1.0;
  }
  return r;
}

// The alpha giving TIES over SUM, lowered where the largest probability TOP would pass the cap.
double capped_alpha(double ties, double sum, double top) {
  const double alpha = ties / sum;
  return top > 0.0 ? std::min(alpha, START_PROB_CAP / top) : alpha;
}

}  // namespace

double strategy::row_alpha(const SpaceNetwork& net, const SpaceParams& prm, int I) {
  const RowShare r = row_share(net, prm, I);
  return r.sum > 0.0 ? capped_alpha(r.ties, r.sum, r.top) : prm.alpha(I);
}

void dichotomous_alphas(const SpaceNetwork& pc, SpaceParams& prm) {
  const int N = pc.N;
  if (pc.INDBFLG) {
    double t = 0.0, c = 0.0, largest = 0.0;
    for (int i = 1; i <= N; ++i) {
      const RowShare r = row_share(pc, prm, i);
      t += r.ties;
      c += r.sum;
      largest = std::max(largest, r.top);
    }
    if (c > 0.0) {
      const double alpha = capped_alpha(t, c, largest);
      for (int i = 1; i <= N; ++i) prm.alpha(i) = alpha;
    }
    return;
  }
  // The positions do not depend on the alphas, so each row's new alpha can be set at once.
  for (int i = 1; i <= N; ++i) prm.alpha(i) = strategy::row_alpha(pc, prm, i);
}

namespace strategy {

namespace {

// The factors by which the extra starts spread the start positions about
// person 1's.
constexpr std::array<double, 8> SPREAD_FACTORS = {-1.0, 0.5, 2.0, 4.0, -0.5, -2.0, 8.0, 64.0};
// The number of extra starts from evenly spread positions, and the prime
// bases of their coordinates (vertical first).
constexpr int SPREAD_HALTON_STARTS = 4;
constexpr std::array<int, SPACE_MAXDIM + 1> HALTON_BASES = {2, 3, 5, 7, 11, 13};
// p free: the powers of the extra starts that keep the start's positions.
constexpr std::array<double, 2> SPREAD_POWERS = {1.0, 3.0};
// Starts drawn at random: as many as RANDOM_WORK allows at (pairs x moving
// parameters) per start, at least RANDOM_FEWEST and at most RANDOM_MOST.
// Positions are drawn about person 1's with a unit normal spread, p (when
// free) evenly from [RANDOM_P_LOW, RANDOM_P_HIGH]; the alphas are fitted to
// the rows' ties. The generator has a fixed seed.
constexpr double RANDOM_WORK = 1.0E6;
constexpr int RANDOM_FEWEST = 4;
constexpr int RANDOM_MOST = 100;
constexpr double RANDOM_P_LOW = 1.2;
constexpr double RANDOM_P_HIGH = 3.0;
constexpr std::uint64_t RANDOM_SEED = 0x9E3779B97F4A7C15ull;

// The null model inside the spatial one: all positions at person 1's (so
// every pair has the same vertical and distance terms) and alpha(i) giving
// row i its share of ties (one alpha: the share of all rows); the diagonal
// parameter, when fitted, gives the diagonal its share.
void null_model(const SpaceNetwork& net, SpaceParams& prm, double PFIX) {
  const int N = net.N;
  for (int i = 1; i <= N; ++i) {
    prm.a(i) = 1.0;
    for (int k = 1; k <= net.NDIM; ++k) prm.b(i, k) = 1.0;
    prm.delta(i) = 1.0;
  }
  prm.P = PFIX;
  const double c0 = pair_scale(net, prm, 1, 2);
  double all_ties = 0.0, all_cells = 0.0;
  std::vector<double> ties(static_cast<std::size_t>(N), 0.0), cells(ties);
  double diag_ties = 0.0, diag_scale = 0.0;
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= N; ++j) {
      if (i == j || !net.scored(i, j)) continue;
      cells[at] += 1.0;
      if (net.code(i, j) == 1) ties[at] += 1.0;
    }
    all_ties += ties[at];
    all_cells += cells[at];
  }
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    const double share = net.INDBFLG ? (all_cells > 0.0 ? all_ties / all_cells : 0.0)
                                     : (cells[at] > 0.0 ? ties[at] / cells[at] : 0.0);
    prm.alpha(i) = share / c0;
    if (net.scored(i, i)) {
      diag_scale += std::max(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT) * c0;
      if (net.code(i, i) == 1) diag_ties += 1.0;
    }
  }
  if (!net.BFIXFLG) {
    const double delta = diag_scale > 0.0 ? diag_ties / diag_scale : 1.0;
    for (int i = 1; i <= N; ++i) prm.delta(i) = delta;
  }
}

// The radical inverse of INDEX in BASE: the Halton sequence's INDEX-th term, in [0, 1).
double halton(int index, int base) {
  double value = 0.0, scale = 1.0 / base;
  for (; index > 0; index /= base, scale /= base) value += scale * (index % base);
  return value;
}

// The extra starts PRMS: each start's alphas refitted and a BFGS fit from
// there (the fits side by side); in the starts' order each end replaces S's
// when lower and is offered to RUNNERS.
void spread_fits(const SpaceProblem& P, SpaceState& S, std::vector<SpaceParams> prms, Runners& runners,
                 Road road = {}) {
  std::vector<SpaceState> ends(prms.size());
  side_by_side(P, static_cast<int>(prms.size()), [&](const SpaceProblem& Q, int t) {
    const auto k = static_cast<std::size_t>(t);
    dichotomous_alphas(Q.net, prms[k]);
    std::vector<double> x = moving_of(Q, prms[k]);
    SpaceState y{x, Q.value(x.data()), 0};
    descend(Q, y, road.runs, road.stop);
    ends[k] = std::move(y);
  });
  for (SpaceState& y : ends) {
    S.iterations += y.iterations;
    runners.offer(y.value, y.X);
    if (y.value < S.value) {
      S.X = std::move(y.X);
      S.value = y.value;
    }
  }
}

}  // namespace

std::vector<double> null_model_start(const SpaceProblem& P) {
  SpaceParams prm = P.base;
  null_model(P.net, prm, P.pvalue);
  return moving_of(P, prm);
}

namespace {

void keep(std::vector<std::pair<double, std::vector<double>>>& ends, double f, const std::vector<double>& x,
          std::size_t most) {
  if (!std::isfinite(f)) return;
  for (const auto& e : ends)
    if (std::fabs(e.first - f) <= RUNNER_GAP) return;
  ends.emplace_back(f, x);
  std::stable_sort(ends.begin(), ends.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  if (ends.size() > most) ends.pop_back();
}

}  // namespace

void Runners::offer(double f, const std::vector<double>& x) {
  keep(ends_, f, x, static_cast<std::size_t>(RUNNER_ENDS));
  keep(more_, f, x, static_cast<std::size_t>(RUNNERS_MORE));
}

void spread_starts(const SpaceProblem& P, SpaceState& S, const std::vector<double>& START, Runners& runners,
                   Road road) {
  const SpaceNetwork& pc = P.net;
  const SpaceParams base = params_of(P, START);
  std::vector<SpaceParams> starts;
  for (double factor : SPREAD_FACTORS) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.N; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + factor * (base.a(i) - base.a(1));
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + factor * (base.b(i, k) - base.b(1, k));
    }
    starts.push_back(prm);
  }
  // Positions spread evenly over [0, 2] by a low-discrepancy (Halton) sequence,
  // one base per coordinate: shapes unlike the start's, with no draws.
  for (int round = 0; round < SPREAD_HALTON_STARTS; ++round) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.N; ++i) {
      const int index = round * pc.N + i;
      if (!pc.GSLPFLG) prm.a(i) = 2.0 * halton(index, HALTON_BASES[0]);
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = 2.0 * halton(index, HALTON_BASES[static_cast<std::size_t>(k)]);
    }
    starts.push_back(prm);
  }
  if (!P.fixp) {
    for (double power : SPREAD_POWERS) {
      SpaceParams prm = base;
      prm.P = power;
      starts.push_back(prm);
    }
  }
  // With two dimensions or more, also shapes other than the start's: one
  // dimension at a time flattened, or stretched by the largest factor.
  for (int d = 1; d <= pc.NDIM && pc.NDIM >= 2; ++d) {
    for (double factor : {0.0, SPREAD_FACTORS.back()}) {
      SpaceParams prm = base;
      for (int i = 2; i <= pc.N; ++i) prm.b(i, d) = base.b(1, d) + factor * (base.b(i, d) - base.b(1, d));
      starts.push_back(prm);
    }
  }
  spread_fits(P, S, std::move(starts), runners, road);
}

void random_starts(const SpaceProblem& P, SpaceState& S, Runners& runners) {
  const SpaceNetwork& pc = P.net;
  const double work = fit_work(P);
  const int starts = static_cast<int>(std::clamp(RANDOM_WORK / work, static_cast<double>(RANDOM_FEWEST),
                                                 static_cast<double>(RANDOM_MOST)));
  Draws draws(RANDOM_SEED);
  const SpaceParams base = params_of(P, S.X);
  std::vector<SpaceParams> prms;
  for (int s = 0; s < starts; ++s) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.N; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + draws.normal();
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + draws.normal();
    }
    if (!P.fixp) prm.P = RANDOM_P_LOW + (RANDOM_P_HIGH - RANDOM_P_LOW) * draws.uniform();
    prms.push_back(prm);
  }
  spread_fits(P, S, std::move(prms), runners);
}

}  // namespace strategy
}  // namespace kebo
