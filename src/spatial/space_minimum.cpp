#include "spatial/space_minimum.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>

#include "spatial/space_bfgs.h"
#include "spatial/space_drift.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_pairs.h"
#include "spatial/space_rescale.h"
#include "spatial/space_scaled.h"
#include "spatial/space_wall.h"

namespace kebo {

using namespace strategy;

namespace {

// BFGS to a tight rule: RELTOL 1e-12 (optim's is 1e-8), at most
// TIGHT_MAXIT iterations.
constexpr double TIGHT_RELTOL = 1.0E-12;
constexpr int TIGHT_MAXIT = 200;
// The downhill simplex as R's optim(method = "Nelder-Mead") runs it: each
// vertex of the starting simplex moves one parameter by SIMPLEX_SIZE times
// the largest |x| (1 where all are 0), the relative rule SIMPLEX_RELTOL, at
// most SIMPLEX_EVALUATIONS evaluations.
constexpr double SIMPLEX_SIZE = 0.1;
constexpr double SIMPLEX_RELTOL = 1.0E-8;
constexpr int SIMPLEX_EVALUATIONS = 500;
// One person moved outward along one axis: its distance from the others'
// mean on that axis times 2^k, k = 1..OUTWARD_STEPS (a vertical difference
// stays within OVERFLOW_GUARD: beyond it the likelihood's guard acts), its
// alpha times the ratio that keeps its row's tie probabilities adding up as
// before. The path's far end is judged its lowest where it lies within
// STRETCH_LIMIT_TOL of it; where the path falls on to its far end, the fit
// goes on from the lowest of the first OUTWARD_NEAR steps.
constexpr int OUTWARD_STEPS = 30;
constexpr int OUTWARD_NEAR = 3;
constexpr double OUTWARD_GUARD = 70.0;
// Pairs of persons whose horizontal coordinates all lie within MERGE_GAP
// (relative to max(1, |b|)) of each other, the MERGE_MOST nearest: each
// person put at the other's place, or both half-way.
constexpr double MERGE_GAP = 1.0E-2;
constexpr std::size_t MERGE_MOST = 40;
// The scaled descents: the simplex's evaluations as optim's; BFGS off a
// saddle from the ends of SHAKES, each scaled entry moved by its step times a unit
// normal draw of a generator seeded by the draw's number; a person's move
// from REFIT_FIRST_STEP times the spread, doubled REFIT_STEPS - 1 times.
// The last two draws are tiny and step the positions as they are: at an end
// where probabilities sit at 1 and pairs nearly coincide, BFGS's path turns
// on the last bits of its start, and from the end itself it may stall.
struct Shake {
  double step;
  bool raw_positions;
};
constexpr Shake SHAKES[] = {{1.0E-3, false}, {1.0E-3, false}, {1.0E-8, true}, {1.0E-10, true}};
constexpr std::uint64_t SHAKE_SEED = 0x5eedULL;
constexpr double REFIT_FIRST_STEP = 1.0E-3;
constexpr int REFIT_STEPS = 24;
// The edge probe's step doubled at most EDGE_DOUBLINGS times while the value falls.
constexpr int EDGE_DOUBLINGS = 40;
// The group shifts: along each axis the persons beyond each of the
// GROUP_CUTS widest gaps between neighbours shifted together by the gap
// times 2^(k / GROUP_PER_DOUBLING), k from -GROUP_IN to GROUP_OUT, either
// way.
constexpr int GROUP_CUTS = 4;
constexpr int GROUP_PER_DOUBLING = 2;
constexpr int GROUP_IN = 20;
constexpr int GROUP_OUT = 8;

// The end reached from (X, VALUE) at Y of value FY, where it is lower and finite.
SpaceDescentEnd reached(double VALUE, std::vector<double> Y, double FY) {
  SpaceDescentEnd e;
  e.value = VALUE;
  if (std::isfinite(FY) && FY < VALUE) {
    e.gain = VALUE - FY;
    e.value = FY;
    e.at = std::move(Y);
  }
  return e;
}

SpaceDescentEnd tight_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  std::vector<double> y = X;
  const BfgsOutcome out = variable_metric(y, P.value, P.gradient, TIGHT_RELTOL, TIGHT_MAXIT);
  return reached(VALUE, std::move(y), out.value);
}

SpaceDescentEnd optim_simplex(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  if (X.empty()) return reached(VALUE, {}, VALUE);
  double size = 0.0;
  for (double x : X) size = std::max(size, std::fabs(x));
  if (!(size > 0.0) || !std::isfinite(size)) size = 1.0;
  const std::vector<double> steps(X.size(), SIMPLEX_SIZE * size);
  const SimplexObjective funk = [&P](const double* x, int, int) { return P.value(x); };
  auto [end, value] = simplex_from(funk, X, steps, SIMPLEX_RELTOL, SIMPLEX_EVALUATIONS);
  return reached(VALUE, std::move(end), value);
}

// The sum of row I's tie probabilities over the expansiveness (its scored cells).
double row_scale(const SpaceNetwork& net, const SpaceParams& prm, int I) {
  double sum = 0.0;
  for (int j = 1; j <= net.N; ++j)
    if (net.scored(I, j)) sum += pair_scale(net, prm, I, j);
  return sum;
}

// The single-person outward paths from X: the lowest value any reaches
// below VALUE (its gain), whether that path falls on to its far end, and the
// end the fit goes on from (the lowest point where it lies inside its path,
// else the lowest of the path's first steps).
struct OutwardPaths {
  double gain = 0.0;
  bool outward = false;
  SpaceDescentEnd end;
};

OutwardPaths person_paths(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  const SpaceNetwork& net = P.net;
  const int N = net.N;
  OutwardPaths out;
  out.end.value = VALUE;
  if (N < 2) return out;
  const SpaceParams prm = params_of(P, X);
  const bool own_alpha = !net.INDBFLG;
  double best_delta = 0.0;  // the lowest change of the value at a point the fit may go on from
  SpaceParams best_at;
  for (int i = 1; i <= N; ++i) {
    const double here = person_terms(net, prm, i);
    const double old_scale = row_scale(net, prm, i);
    for (int d = net.GSLPFLG ? 1 : 0; d <= net.NDIM; ++d) {
      auto coord = [d](const SpaceParams& q, int j) { return d == 0 ? q.a(j) : q.b(j, d); };
      double centre = 0.0;
      for (int j = 1; j <= N; ++j)
        if (j != i) centre += coord(prm, j);
      centre /= N - 1;
      const double off = coord(prm, i) - centre;
      double r = std::fabs(off);
      if (!(r > 0.0)) r = axis_range(net, prm, d) > 0.0 ? axis_range(net, prm, d) : 1.0;
      if (!std::isfinite(r)) continue;
      const double sign = off < 0.0 ? -1.0 : 1.0;
      double lowest = std::numeric_limits<double>::infinity(), far = lowest, near = lowest;
      SpaceParams lowest_at, near_at;
      for (int k = 1; k <= OUTWARD_STEPS; ++k) {
        SpaceParams trial = prm;
        const double place = centre + sign * std::ldexp(r, k);
        if (d == 0) {
          bool guarded = false;
          for (int j = 1; j <= N; ++j)
            if (j != i && std::fabs(place - prm.a(j)) > OUTWARD_GUARD) guarded = true;
          if (guarded) break;
          trial.a(i) = place;
        } else {
          trial.b(i, d) = place;
        }
        if (own_alpha && prm.alpha(i) > 0.0) {
          const double new_scale = row_scale(net, trial, i);
          if (new_scale > 0.0 && old_scale > 0.0) trial.alpha(i) = prm.alpha(i) * (old_scale / new_scale);
        }
        const double change = person_terms(net, trial, i) - here;
        if (!std::isfinite(change)) continue;
        far = change;
        if (change < lowest) {
          lowest = change;
          lowest_at = trial;
        }
        if (k <= OUTWARD_NEAR && change < near) {
          near = change;
          near_at = trial;
        }
      }
      if (!(lowest < 0.0)) continue;
      out.gain = std::max(out.gain, -lowest);
      const bool inside = !(far <= lowest + STRETCH_LIMIT_TOL);
      if (!inside && -lowest > SPACE_BFGS_GAIN) out.outward = true;
      const double go = inside ? lowest : near;
      if (go < best_delta) {
        best_delta = go;
        best_at = inside ? lowest_at : near_at;
      }
    }
  }
  if (best_delta < 0.0) {
    std::vector<double> y = anchored(P, best_at);
    const double fy = P.value(y.data());
    out.end = reached(VALUE, std::move(y), fy);
  }
  return out;
}

SpaceDescentEnd from_scaled(double VALUE, ScaledEnd e) { return reached(VALUE, std::move(e.X), e.value); }

SpaceDescentEnd shaken(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  // Each draw's run a task of its own; the lowest end taken in draw order.
  constexpr int draws = static_cast<int>(std::size(SHAKES));
  std::vector<SpaceDescentEnd> ends(static_cast<std::size_t>(draws));
  side_by_side(P, draws, [&](const SpaceProblem& Q, int t) {
    const int draw = t + 1;
    const Shake& shake = SHAKES[t];
    ends[static_cast<std::size_t>(t)] =
        from_scaled(VALUE, shaken_bfgs(Q, X, VALUE, SHAKE_SEED + static_cast<std::uint64_t>(draw), shake.step,
                                       TIGHT_RELTOL, TIGHT_MAXIT, shake.raw_positions));
  });
  SpaceDescentEnd best = reached(VALUE, {}, VALUE);
  for (SpaceDescentEnd& e : ends)
    if (!e.at.empty() && e.value < best.value) best = std::move(e);
  return best;
}

// Moves of fixed size: every position of persons 2..N along every axis (the
// vertical one too) by each of FIXED_STEPS either way, and the horizontal
// layout scaled about person 1 by 1 + h and 1 / (1 + h). The one-sided
// differences of probe_edges step in proportion to the coordinate, so far
// out (positions at 1e2 to 1e8) their smallest step is larger than a fall
// that stops at a kink a little way off (a probability reaching its bound):
// a user who moves a printed position by 1e-4 would see that fall. The fall
// per unit is what the value falls over the distance the farthest-moved
// position travels; the largest such fall above the bound is the slope, and
// the lowest trial point where the fall exceeds it.
constexpr double FIXED_STEPS[] = {1.0E-4, 1.0E-3, 1.0E-2};

EdgeProbe fixed_step_probe(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  const SpaceLayout& L = P.layout;
  const auto n = X.size();
  EdgeProbe probe;
  if (L.N < 2) return probe;
  auto judge = [&](const std::vector<double>& along, double step, double travel) {
    std::vector<double> y = X;
    for (std::size_t k = 0; k < n; ++k) y[k] += step * along[k];
    const double f = P.value(y.data());
    if (!std::isfinite(f) || !(travel > 0.0)) return;
    const double fall = (VALUE - f) / travel;
    if (!(fall > SPACE_GRADIENT_BOUND)) return;
    probe.fall = std::max(probe.fall, fall);
    if (f < probe.best) {
      probe.best = f;
      probe.at = std::move(y);
      probe.along = along;
      probe.step = step;
    }
  };
  std::vector<double> along(n, 0.0);
  for (int d = L.a0 >= 0 ? 0 : 1; d <= L.NDIM; ++d) {
    for (int i = 2; i <= L.N; ++i) {
      const auto k = static_cast<std::size_t>(d == 0 ? L.a_at(i) : L.b_at(i, d));
      along[k] = 1.0;
      for (double h : FIXED_STEPS) {
        judge(along, h, h);
        judge(along, -h, h);
      }
      along[k] = 0.0;
    }
  }
  // The layout scaled about person 1 (anchored at 1 on every axis).
  double far = 0.0;
  for (int d = 1; d <= L.NDIM; ++d)
    for (int i = 2; i <= L.N; ++i) {
      const auto k = static_cast<std::size_t>(L.b_at(i, d));
      along[k] = X[k] - 1.0;
      far = std::max(far, std::fabs(along[k]));
    }
  if (std::isfinite(far) && far > 0.0) {
    for (double h : FIXED_STEPS) {
      judge(along, h, h * far);
      judge(along, 1.0 / (1.0 + h) - 1.0, h * far);
    }
  }
  return probe;
}

// The lowest trial point of the one-sided differences and of the moves of
// fixed size, its step doubled while the value falls.
SpaceDescentEnd edge_probe(const SpaceProblem& P, const std::vector<double>& X, double VALUE,
                           const EdgeProbe& FIXED) {
  EdgeProbe probe = probe_edges(P, X.data());
  if (FIXED.best < probe.best) probe = FIXED;
  if (probe.at.empty() || !(probe.best < VALUE)) return reached(VALUE, {}, VALUE);
  std::vector<double> at = probe.at;
  double best = probe.best, step = probe.step;
  for (int m = 0; m < EDGE_DOUBLINGS; ++m) {
    step *= 2.0;
    std::vector<double> y = X;
    for (std::size_t k = 0; k < y.size(); ++k) y[k] += step * probe.along[k];
    const double fy = P.value(y.data());
    if (!(std::isfinite(fy) && fy < best)) break;
    best = fy;
    at = std::move(y);
  }
  return reached(VALUE, std::move(at), best);
}

SpaceDescentEnd pair_merges(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  const SpaceNetwork& net = P.net;
  const int N = net.N;
  const SpaceParams prm = params_of(P, X);
  std::vector<std::tuple<double, int, int>> pairs;
  for (int i = 1; i <= N; ++i) {
    for (int j = i + 1; j <= N; ++j) {
      double gap = 0.0, size = 1.0;
      for (int d = 1; d <= net.NDIM; ++d) {
        gap = std::max(gap, std::fabs(prm.b(i, d) - prm.b(j, d)));
        size = std::max({size, std::fabs(prm.b(i, d)), std::fabs(prm.b(j, d))});
      }
      if (gap > 0.0 && gap <= MERGE_GAP * size) pairs.emplace_back(gap / size, i, j);
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& l, const auto& r) { return std::get<0>(l) < std::get<0>(r); });
  if (pairs.size() > MERGE_MOST) pairs.resize(MERGE_MOST);
  SpaceDescentEnd best = reached(VALUE, {}, VALUE);
  // Each pair's lowering merge, applied all together at the end.
  SpaceParams all = prm;
  std::vector<bool> merged(static_cast<std::size_t>(N + 1), false);
  bool any = false;
  for (const auto& [gap, i, j] : pairs) {
    double pair_best = VALUE;
    SpaceParams pair_at;
    for (int shape = 0; shape < 3; ++shape) {
      SpaceParams trial = prm;
      for (int d = 1; d <= net.NDIM; ++d) {
        const double mid = 0.5 * (prm.b(i, d) + prm.b(j, d));
        if (shape == 0) trial.b(i, d) = prm.b(j, d);
        if (shape == 1) trial.b(j, d) = prm.b(i, d);
        if (shape == 2) trial.b(i, d) = trial.b(j, d) = mid;
      }
      std::vector<double> y = anchored(P, trial);
      const double fy = P.value(y.data());
      if (std::isfinite(fy) && fy < pair_best) {
        pair_best = fy;
        pair_at = trial;
      }
      if (std::isfinite(fy) && fy < best.value) best = reached(VALUE, std::move(y), fy);
    }
    const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
    if (pair_best < VALUE && !merged[ui] && !merged[uj]) {
      for (int d = 1; d <= net.NDIM; ++d) {
        all.b(i, d) = pair_at.b(i, d);
        all.b(j, d) = pair_at.b(j, d);
      }
      merged[ui] = merged[uj] = true;
      any = true;
    }
  }
  if (any) {
    std::vector<double> y = anchored(P, all);
    const double fy = P.value(y.data());
    if (std::isfinite(fy) && fy < best.value) best = reached(VALUE, std::move(y), fy);
  }
  return best;
}

// Along each axis (the vertical one too), the persons in order of their
// coordinate: the persons beyond each of the GROUP_CUTS widest gaps between
// neighbours shifted together, away from the others or toward them (past
// them too), by steps from a thousandth of the gap to GROUP_OUT / 2
// doublings past it. Where two groups hold together by a few ties, the
// likelihood falls along their distance while every single person and
// every alpha stands at its least: the persons of one group move together
// or not at all. Each shift valued whole; the lowest.
SpaceDescentEnd group_shifts(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  const SpaceNetwork& net = P.net;
  const int N = net.N;
  SpaceDescentEnd best = reached(VALUE, {}, VALUE);
  if (N < 3) return best;
  const SpaceParams prm = params_of(P, X);
  for (int d = net.GSLPFLG ? 1 : 0; d <= net.NDIM; ++d) {
    auto coord = [d](const SpaceParams& q, int j) { return d == 0 ? q.a(j) : q.b(j, d); };
    std::vector<int> order(static_cast<std::size_t>(N));
    for (int i = 1; i <= N; ++i) order[static_cast<std::size_t>(i - 1)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return coord(prm, l) < coord(prm, r); });
    // The gaps (width, the number of persons below it), widest first.
    std::vector<std::pair<double, int>> gaps;
    for (int k = 1; k < N; ++k) {
      const double gap = coord(prm, order[static_cast<std::size_t>(k)]) - coord(prm, order[static_cast<std::size_t>(k - 1)]);
      if (gap > 0.0 && std::isfinite(gap)) gaps.emplace_back(gap, k);
    }
    std::stable_sort(gaps.begin(), gaps.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
    if (gaps.size() > static_cast<std::size_t>(GROUP_CUTS)) gaps.resize(GROUP_CUTS);
    for (const auto& [gap, below] : gaps) {
      for (const double sign : {1.0, -1.0}) {
        for (int k = -GROUP_IN; k <= GROUP_OUT; ++k) {
          const double h = sign * gap * std::exp2(static_cast<double>(k) / GROUP_PER_DOUBLING);
          SpaceParams trial = prm;
          for (int m = below; m < N; ++m) {
            const int i = order[static_cast<std::size_t>(m)];
            if (d == 0) {
              trial.a(i) += h;
            } else {
              trial.b(i, d) += h;
            }
          }
          std::vector<double> y = anchored(P, trial);
          const double fy = P.value(y.data());
          if (std::isfinite(fy) && fy < best.value) best = reached(VALUE, std::move(y), fy);
        }
      }
    }
  }
  return best;
}

}  // namespace

double descent_slope(const SpaceProblem& P, const double* X) { return probe_edges(P, X).fall; }

SpaceJudgement judge_descents(const SpaceDescentEnd* D, int COUNT, bool DRIFTS, int STEEP, bool FOLLOW_STEEP) {
  SpaceJudgement j;
  double lowest = std::numeric_limits<double>::infinity();
  for (int k = 0; k < COUNT; ++k) {
    if (D[k].gain > SPACE_BFGS_GAIN && !D[k].at.empty() && D[k].value < lowest) {
      lowest = D[k].value;
      j.lowest = k;
    }
  }
  if (FOLLOW_STEEP && j.lowest < 0 && STEEP >= 0 && STEEP < COUNT && D[STEEP].gain > 0.0 && !D[STEEP].at.empty())
    j.lowest = STEEP;
  j.outcome = j.lowest >= 0 ? SpaceOutcome::GOES_ON
              : DRIFTS      ? SpaceOutcome::DRIFTS
              : STEEP >= 0  ? SpaceOutcome::SHORT
                            : SpaceOutcome::CONVERGED;
  return j;
}

SpaceVerdict test_of_minimum(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double BFGS_GAIN,
                             SpaceDescents WHICH, const SpaceVerdict* KNOWN) {
  SpaceVerdict v;
  v.bfgs_gain = BFGS_GAIN;
  // The results of the descents KNOWN ran, where it holds them.
  // Every descent runs (the rescaled layout refitted from three starts, two or one).
  const bool every = WHICH == SpaceDescents::ALL || WHICH == SpaceDescents::ALL_ONE_START ||
                     WHICH == SpaceDescents::ALL_TWO_STARTS;
  const bool whole = every || WHICH == SpaceDescents::ALL_BUT_RESCALED;
  const bool reuse = whole && KNOWN != nullptr;
  if (reuse) v = *KNOWN;
  v.which = static_cast<int>(WHICH);
  v.judged_value = VALUE;
  // The descents are independent of one another: each runs as a task on a
  // problem of its own (side by side where threads are free) and writes
  // only its own results, so the verdict is the same on any number of
  // threads. In order, the slope and the stretch path come first.
  auto at = [&v](SpaceDescent d) -> SpaceDescentEnd& { return v.descents[static_cast<int>(d)]; };
  double fixed_fall = 0.0;
  // Tasks that run tasks of their own (the moves of one person each, the
  // shaken starts) start with the threads free then; the threads that the
  // short descents free take part in them as they end.
  const std::function<void(const SpaceProblem&)> tasks[] = {
      {[&](const SpaceProblem& Q) {
         v.slope = descent_slope(Q, X.data());
         StretchPath path = stretch_path(Q, X, Diagonal::MATCHED);
         v.stretch_gain = std::isfinite(path.lowest) ? std::max(0.0, VALUE - path.lowest) : 0.0;
         // The value falls on along the stretch path to a limit below the
         // end: the persons drift ever further out along it.
         v.outward = !path.inside && v.stretch_gain > SPACE_BFGS_GAIN;
         // Along the stretch path: its lowest point where it lies inside the
         // path, else the lowest of its first outward steps.
         if (path.inside) {
           at(SpaceDescent::STRETCH_PATH) = reached(VALUE, std::move(path.at), path.lowest);
         } else {
           at(SpaceDescent::STRETCH_PATH) = reached(VALUE, std::move(path.near_at), path.near_value);
         }
       }},
      {[&](const SpaceProblem& Q) { at(SpaceDescent::TIGHT_BFGS) = tight_bfgs(Q, X, VALUE); }},
      {[&](const SpaceProblem& Q) { at(SpaceDescent::NELDER_MEAD) = optim_simplex(Q, X, VALUE); }},
      {[&](const SpaceProblem& Q) {
         OutwardPaths paths = person_paths(Q, X, VALUE);
         v.person_gain = paths.gain;
         v.person_outward = paths.outward;
         at(SpaceDescent::PERSON_OUTWARD) = std::move(paths.end);
       }},
      {[&](const SpaceProblem& Q) { at(SpaceDescent::PAIR_MERGE) = pair_merges(Q, X, VALUE); }},
      // The descents on the scaled vector, and the moves of fixed size.
      {[&](const SpaceProblem& Q) {
         at(SpaceDescent::SCALED_BFGS) = from_scaled(VALUE, scaled_bfgs(Q, X, VALUE, TIGHT_RELTOL, TIGHT_MAXIT));
       }},
      {[&](const SpaceProblem& Q) {
         at(SpaceDescent::SCALED_SIMPLEX) = from_scaled(
             VALUE, scaled_simplex_bfgs(Q, X, VALUE, SIMPLEX_EVALUATIONS, TIGHT_RELTOL, TIGHT_MAXIT));
       }},
      {[&](const SpaceProblem& Q) {
         // The moves in turn are judged by the whole test only; the first
         // ten descents' verdict keeps them for it.
         ScaledEnd in_turn;
         at(SpaceDescent::PERSON_REFIT) =
             from_scaled(VALUE, person_refit_moves(Q, X, VALUE, REFIT_FIRST_STEP, REFIT_STEPS, &in_turn));
         at(SpaceDescent::PERSONS_IN_TURN) = from_scaled(VALUE, std::move(in_turn));
       }},
      {[&](const SpaceProblem& Q) { at(SpaceDescent::SHAKEN_BFGS) = shaken(Q, X, VALUE); }},
      {[&](const SpaceProblem& Q) {
         const EdgeProbe fixed = fixed_step_probe(Q, X, VALUE);
         fixed_fall = fixed.fall;
         at(SpaceDescent::EDGE_PROBE) = edge_probe(Q, X, VALUE, fixed);
       }},
      // The later descents.
      {[&](const SpaceProblem& Q) {
         at(SpaceDescent::OPTIM_SIMPLEX) = from_scaled(
             VALUE, optim_simplex_bfgs(Q, X, VALUE, SIMPLEX_EVALUATIONS, TIGHT_RELTOL, TIGHT_MAXIT));
       }},
      {[&](const SpaceProblem& Q) {
         at(SpaceDescent::ANCHOR_MOVES) = from_scaled(VALUE, anchor_moves(Q, X, VALUE, REFIT_FIRST_STEP, REFIT_STEPS));
       }},
      {[&](const SpaceProblem& Q) { at(SpaceDescent::GROUP_SHIFT) = group_shifts(Q, X, VALUE); }},
      {[&](const SpaceProblem& Q) {
         const RefitStarts starts = !P.options.rescaled_from_own || WHICH == SpaceDescents::ALL_ONE_START
                                        ? RefitStarts::RESCALED_ONLY
                                    : WHICH == SpaceDescents::ALL_TWO_STARTS ? RefitStarts::RESCALED_AND_OWN
                                                                             : RefitStarts::WITH_NEIGHBOUR;
         RescaleEnd e = rescaled_layout(Q, X, VALUE, starts);
         v.rescale_far_gain = e.far_gain;
         v.rescale_far_factor = e.far_factor;
         v.rescale_far_axis = e.far_axis;
         at(SpaceDescent::RESCALED) = reached(VALUE, std::move(e.X), e.value);
       }},
  };
  constexpr int OWN_PARAMETER_TASKS = 5;
  // The rescaled layout's task is the last.
  const int all_tasks = static_cast<int>(std::size(tasks)), rescaled = all_tasks - 1;
  const int count = WHICH == SpaceDescents::FIRST_FIVE  ? OWN_PARAMETER_TASKS
                    : WHICH == SpaceDescents::FIRST_TEN ? SPACE_FIRST_DESCENTS
                    : every && P.options.rescaled_descent ? all_tasks
                                                        : rescaled;
  const int known_count = !reuse ? 0
                          : KNOWN->which == static_cast<int>(SpaceDescents::ALL_BUT_RESCALED) ||
                                  KNOWN->which == static_cast<int>(SpaceDescents::ALL_ONE_START) ||
                                  KNOWN->which == static_cast<int>(SpaceDescents::ALL_TWO_STARTS)
                              ? rescaled
                              : SPACE_FIRST_DESCENTS;
  // The tasks WHICH side by side.
  auto run = [&](const std::vector<int>& which) {
    side_by_side(P, static_cast<int>(which.size()),
                 [&](const SpaceProblem& Q, int t) { tasks[which[static_cast<std::size_t>(t)]](Q); });
  };
  // The whole test runs the simplexes and the edge probe (the costliest
  // descents, which seldom lead where the others do not) only where no other
  // descent gains more than SPACE_BFGS_GAIN: the fit goes on from a lower
  // end either way, and a verdict that the end is not lowered by more than
  // the bound always rests on every descent.
  auto late = [whole](int t) {
    return whole &&
           (t == static_cast<int>(SpaceDescent::SCALED_SIMPLEX) || t == static_cast<int>(SpaceDescent::EDGE_PROBE) ||
            t == static_cast<int>(SpaceDescent::OPTIM_SIMPLEX));
  };
  std::vector<int> first_stage, second_stage;
  for (int t = known_count; t < count; ++t) (late(t) ? second_stage : first_stage).push_back(t);
  run(first_stage);
  if (whole && !second_stage.empty()) {
    const SpaceJudgement first = judge_descents(v.descents, SPACE_DESCENTS, false, -1, /*FOLLOW_STEEP=*/false);
    if (first.lowest >= 0) {
      v.apart = falls_apart(P.net);
      v.drifting = v.apart || v.outward || v.person_outward;
      v.outcome = SpaceOutcome::GOES_ON;
      v.lowest = first.lowest;
      return v;
    }
    run(second_stage);
  }
  // A network that falls apart into groups with no tie between them has no
  // finite minimum, whatever the end looks like: far out its slopes are tiny.
  v.apart = falls_apart(P.net);
  v.drifting = v.apart || v.outward || v.person_outward;
  if (WHICH == SpaceDescents::FIRST_FIVE) {
    double lowest = VALUE - SPACE_BFGS_GAIN;
    for (int k = 0; k <= static_cast<int>(SpaceDescent::STRETCH_PATH); ++k) {
      const SpaceDescentEnd& e = v.descents[k];
      if (!e.at.empty() && e.value < lowest) {
        lowest = e.value;
        v.lowest = k;
      }
    }
    v.outcome = v.lowest >= 0 ? SpaceOutcome::GOES_ON : v.drifting ? SpaceOutcome::DRIFTS : SpaceOutcome::SHORT;
    return v;
  }
  if (!reuse) v.slope = std::max(v.slope, fixed_fall);
  const int steep = v.slope <= SPACE_GRADIENT_BOUND ? -1 : static_cast<int>(SpaceDescent::EDGE_PROBE);
  const SpaceJudgement j =
      judge_descents(v.descents, WHICH == SpaceDescents::FIRST_TEN ? SPACE_FIRST_DESCENTS : SPACE_DESCENTS, v.drifting,
                     steep, /*FOLLOW_STEEP=*/!whole);
  v.outcome = j.outcome;
  v.lowest = j.lowest;
  v.converged = j.outcome == SpaceOutcome::CONVERGED && WHICH == SpaceDescents::ALL;
  // Where the other descents would stop the fit, the vertical positions
  // rearranged within the limit on their spread: where they gain more than
  // the bound the fit goes on from there, as from any descent's end, so the
  // drift line's word that no descent lowers the value holds of this one too.
  v.wall_gain = 0.0;
  at(SpaceDescent::WALL) = SpaceDescentEnd{};
  if (every && (j.outcome == SpaceOutcome::DRIFTS || j.outcome == SpaceOutcome::SHORT)) {
    WallEnd wall = wall_descent(P, X, VALUE);
    v.wall_gain = wall.gain;
    at(SpaceDescent::WALL) = reached(VALUE, std::move(wall.X), wall.value);
    // Judged with the others by the one rule: the fit goes on from its end
    // where it gains more than SPACE_BFGS_GAIN (none of the others did).
    const SpaceJudgement with_wall = judge_descents(v.descents, SPACE_DESCENTS, v.drifting, steep, /*FOLLOW_STEEP=*/!whole);
    v.outcome = with_wall.outcome;
    v.lowest = with_wall.lowest;
    v.converged = false;
  }
  return v;
}

}  // namespace kebo
