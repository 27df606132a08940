#include "spatial/space_stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/parallel_tasks.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_pairs.h"
#include "spatial/space_starts.h"

namespace kebo {

using namespace strategy;

namespace {

// Single-person moves (person_moves): at most MOVE_ROUNDS passes
// (LARGE_MOVE_ROUNDS for large fits), ending when one lowers the value by
// less than MOVE_GAIN (the precision the fit aims at is far coarser), each
// pass followed by at most MOVE_RUNS BFGS runs. A person is tried at
// MOVE_SHAPES places for each other person: MOVE_OFFSET times the spread of
// the positions off the other's place, mirrored through it, half-way to it.
// Of those, the MOVE_TRIES lowest go on by the downhill simplex over the
// person's own parameters (steps MOVE_STEP times the spread, or times the
// alpha; tolerance MOVE_FTOL, at most MOVE_EVALUATIONS evaluations). The
// moves run from the best end and from the next best ends of the extra
// starts in other valleys, MOVE_STARTS ends in all (LARGE_MOVE_STARTS for
// large fits).
constexpr int MOVE_ROUNDS = 20;
constexpr int LARGE_MOVE_ROUNDS = 10;
constexpr double MOVE_GAIN = 0.05;
constexpr int MOVE_RUNS = 3;
constexpr int MOVE_SHAPES = 3;
constexpr double MOVE_OFFSET = 1.0E-3;
constexpr int MOVE_TRIES = 4;
constexpr double MOVE_STEP = 0.05;
constexpr double MOVE_FTOL = 1.0E-8;
constexpr int MOVE_EVALUATIONS = 200;
constexpr int MOVE_STARTS = RUNNER_ENDS;
constexpr int LARGE_MOVE_STARTS = 2;

}  // namespace

int strategy::move_rounds(const SpaceProblem& P) { return large_fit(P) ? LARGE_MOVE_ROUNDS : MOVE_ROUNDS; }

std::size_t strategy::move_starts(const SpaceProblem& P) {
  return static_cast<std::size_t>(large_fit(P) ? LARGE_MOVE_STARTS : MOVE_STARTS);
}

namespace {

// The person arrays of PRM with person I's own parameters (vertical
// position, horizontal positions, alpha when each row has its own) set from
// V, and those parameters of PRM as one vector.
void put_own(const SpaceNetwork& pc, SpaceParams& to, int i, const double* v) {
  int k = 0;
  if (!pc.GSLPFLG) to.a(i) = v[k++];
  for (int d = 1; d <= pc.NDIM; ++d) to.b(i, d) = v[k++];
  if (!pc.INDBFLG) to.alpha(i) = v[k];
}

std::vector<double> own_of(const SpaceNetwork& pc, const SpaceParams& from, int i) {
  std::vector<double> v;
  if (!pc.GSLPFLG) v.push_back(from.a(i));
  for (int d = 1; d <= pc.NDIM; ++d) v.push_back(from.b(i, d));
  if (!pc.INDBFLG) v.push_back(from.alpha(i));
  return v;
}

// Person I's best move from PRM on the terms that hold the person (SPREAD:
// the positions' spread, which scales the places and steps): its own
// parameters there, or nothing where no place lowers those terms. Only the
// network and PRM are read, so the moves of several persons from the same
// PRM can be formed side by side.
std::vector<double> best_own_move(const SpaceNetwork& pc, const SpaceParams& prm, int i, double spread) {
  const int N = pc.N;
  const bool own_alpha = !pc.INDBFLG;
  const double off = MOVE_OFFSET * spread;
  const double here = person_terms(pc, prm, i);
  std::vector<std::pair<double, std::vector<double>>> places;
  // At person j's place (shape 0), mirrored through it (1), half-way to it (2).
  for (int j = 1; j <= N; ++j) {
    if (j == i) continue;
    for (int shape = 0; shape < MOVE_SHAPES; ++shape) {
      auto place = [&](double mine, double theirs) {
        return shape == 0 ? theirs + off : shape == 1 ? 2.0 * theirs - mine : 0.5 * (mine + theirs);
      };
      SpaceParams trial = prm;
      if (!pc.GSLPFLG) trial.a(i) = place(prm.a(i), prm.a(j));
      for (int k = 1; k <= pc.NDIM; ++k) trial.b(i, k) = place(prm.b(i, k), prm.b(j, k));
      for (int refit = 0; refit <= (own_alpha ? 1 : 0); ++refit) {
        if (refit == 1) trial.alpha(i) = row_alpha(pc, trial, i);
        const double f = person_terms(pc, trial, i);
        if (std::isfinite(f)) places.emplace_back(f, own_of(pc, trial, i));
      }
    }
  }
  // Equal values keep the order of the places, so the choice does not depend on the sort.
  std::stable_sort(places.begin(), places.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  // The lowest places go on by the simplex side by side (each on arrays of
  // its own); their ends are taken in order.
  const std::size_t tries = std::min(places.size(), static_cast<std::size_t>(MOVE_TRIES));
  std::vector<std::pair<std::vector<double>, double>> ends(tries);
  run_tasks(static_cast<int>(tries), [&](int t) {
    SpaceParams work = prm;
    const SimplexObjective local = [&pc, &work, i](const double* v, int, int) {
      put_own(pc, work, i, v);
      return person_terms(pc, work, i);
    };
    const std::vector<double>& v = places[static_cast<std::size_t>(t)].second;
    std::vector<double> steps(v.size(), MOVE_STEP * spread);
    if (own_alpha) steps.back() = MOVE_STEP * std::max(std::fabs(v.back()), MOVE_STEP);
    ends[static_cast<std::size_t>(t)] = simplex_from(local, v, steps, MOVE_FTOL, MOVE_EVALUATIONS);
  });
  double best_terms = here;
  std::vector<double> best_own;
  for (auto& [end, value] : ends) {
    if (value < best_terms) {
      best_terms = value;
      best_own = std::move(end);
    }
  }
  return best_own;
}

}  // namespace

// Single-person moves. Many valleys differ by where one person lies (in
// which cluster, on which side of another), and gradient steps cannot carry
// a person across. Each person in turn is tried at every other person's
// place, a little off it, with its alpha as it was and refitted to its row.
// With PERSON_ONE person 1 moves too (it may lie out of its cluster as well
// as anyone): the others are then shifted back so that person 1's
// coordinates are 1.0 again (anchored), which leaves every distance as the
// move made it. The MOVE_TRIES places whose terms (person_terms) are lowest
// go on by the downhill simplex over the person's own parameters (vertical
// position, horizontal positions, alpha) on those terms alone; the best end
// is kept where the whole objective is lower by DESCENT_GAIN. A pass that
// moved anyone goes on by BFGS; passes repeat while they gain MOVE_GAIN.

bool person_moves(const SpaceProblem& P, SpaceState& S, int ROUNDS, bool PERSON_ONE) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  const double first = S.value;
  for (int round = 1; round <= ROUNDS; ++round) {
    const double before = S.value;
    SpaceParams prm = params_of(P, S.X);
    double spread = 0.0;
    for (int k = 1; k <= pc.NDIM; ++k) spread = std::max(spread, axis_range(pc, prm, k));
    if (!(spread > 0.0)) spread = 1.0;
    bool moved = false;
    for (int i = PERSON_ONE ? 1 : 2; i <= N; ++i) {
      const std::vector<double> own = best_own_move(pc, prm, i, spread);
      if (own.empty()) continue;
      SpaceParams trial = prm;
      put_own(pc, trial, i, own.data());
      std::vector<double> x = anchored(P, trial);
      const double f = P.value(x.data());
      if (f < S.value - DESCENT_GAIN) {
        prm = params_of(P, x);
        S.X = std::move(x);
        S.value = f;
        moved = true;
      }
    }
    if (!moved) break;
    descend(P, S, MOVE_RUNS);
    if (!(S.value < before - MOVE_GAIN)) break;
  }
  return S.value < first;
}

namespace {

// Rounds of the downhill simplex from the best end (simplex_rounds), at most
// POLISH_ROUNDS (LARGE_POLISH_ROUNDS for large fits), each with at most
// POLISH_EVALUATIONS evaluations per moving parameter (and POLISH_MOST in
// all) and the stopping tolerance POLISH_FTOL, each followed by BFGS as an
// extra start is; each vertex of a starting simplex moves one parameter by
// POLISH_SIZE times the largest parameter's size. The rounds stop when one
// lowers the value by less than POLISH_GAIN times max(1, |value|).
constexpr int POLISH_ROUNDS = 10;
constexpr int LARGE_POLISH_ROUNDS = 5;
constexpr int POLISH_EVALUATIONS = 100;
constexpr int POLISH_MOST = 3000;
constexpr double POLISH_FTOL = 1.0E-10;
constexpr double POLISH_SIZE = 0.1;
constexpr double POLISH_GAIN = 1.0E-6;

}  // namespace

int strategy::polish_rounds(const SpaceProblem& P) { return large_fit(P) ? LARGE_POLISH_ROUNDS : POLISH_ROUNDS; }

bool strategy::simplex_rounds(const SpaceProblem& P, SpaceState& S, int ROUNDS, Road road) {
  const int n = P.n;
  if (n < 1) return false;
  // The simplex only proposes where BFGS starts, and every start is valued
  // by the fit's own likelihood; it searches on values that take each
  // distance sum as it is, as the fits before the sums' logarithms did.
  const SpaceProblem plain = P.plain_sums ? P.plain_sums() : SpaceProblem{};
  const SpaceProblem& search = P.plain_sums ? plain : P;
  const SimplexObjective funk = [&search](const double* x, int, int) { return search.value(x); };
  const double first = S.value;
  for (int round = 1; round <= ROUNDS; ++round) {
    double size = 0.0;
    for (double x : S.X) size = std::max(size, std::fabs(x));
    const std::vector<double> steps(S.X.size(), POLISH_SIZE * (size > 0.0 ? size : 1.0));
    const std::vector<double> start =
        simplex_from(funk, S.X, steps, POLISH_FTOL, std::min(POLISH_EVALUATIONS * n, POLISH_MOST)).first;
    const double before = S.value;
    fit_from_keep_better(P, S, start, road.runs, road.stop);
    if (!(S.value < before - POLISH_GAIN * std::max(1.0, std::fabs(before)))) break;
  }
  return S.value < first;
}

namespace {

// Moves of many persons at once (group_moves): at most GROUP_ROUNDS rounds
// (LARGE_GROUP_ROUNDS for large fits), ending when one lowers the value by
// less than GROUP_GAIN; of each kind of move the GROUP_TRIES of lowest value
// go on by at most GROUP_RUNS BFGS runs.
constexpr int GROUP_ROUNDS = 10;
constexpr int LARGE_GROUP_ROUNDS = 2;
constexpr double GROUP_GAIN = 0.05;
constexpr int GROUP_TRIES = 2;
constexpr int GROUP_RUNS = 2;

// The directions along which group_moves sorts the persons: each horizontal
// axis and, with two dimensions or more, the two diagonals of each pair of
// axes (unit vectors).
std::vector<std::vector<double>> sort_directions(int NDIM) {
  std::vector<std::vector<double>> dirs;
  const auto nd = static_cast<std::size_t>(NDIM);
  for (std::size_t d = 0; d < nd; ++d) {
    std::vector<double> u(nd, 0.0);
    u[d] = 1.0;
    dirs.push_back(std::move(u));
  }
  const double h = std::sqrt(0.5);
  for (std::size_t d = 0; d < nd; ++d) {
    for (std::size_t e = d + 1; e < nd; ++e) {
      for (double sign : {1.0, -1.0}) {
        std::vector<double> u(nd, 0.0);
        u[d] = h;
        u[e] = sign * h;
        dirs.push_back(std::move(u));
      }
    }
  }
  return dirs;
}

// The kinds of move of group_moves.
enum GroupMove : std::size_t { GROUP_MIRROR = 0, GROUP_REVERSE = 1, GROUP_SWAP = 2, GROUP_KINDS = 3 };

}  // namespace

int strategy::group_rounds(const SpaceProblem& P) { return large_fit(P) ? LARGE_GROUP_ROUNDS : GROUP_ROUNDS; }

// Moves of many persons at once, which neither gradient steps nor a single
// person's move can make. The persons are sorted along each of
// sort_directions (their horizontal positions projected on it), and:
// - for each cut between two neighbours in that order, everyone past the cut
//   is mirrored through it (a cluster, or the end of a chain, lying on the
//   wrong side of the rest crosses over);
// - each run of neighbours in that order is reversed in place (mirrored
//   through its own middle: a stretch of a chain laid the wrong way round);
// and each two persons swap their places (all their coordinates). Every move
// keeps the alphas. Of each kind, the GROUP_TRIES moves of lowest value go on
// by BFGS (GROUP_RUNS runs); the lowest end is kept where it lowers the value
// by VALLEY_GAIN. Rounds repeat, at most ROUNDS, while one gains GROUP_GAIN.
// True when the moves lowered the value.
bool group_moves(const SpaceProblem& P, SpaceState& S, int ROUNDS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  if (N < 3) return false;
  const auto uN = static_cast<std::size_t>(N);
  const std::vector<std::vector<double>> dirs = sort_directions(pc.NDIM);
  const double first = S.value;
  for (int round = 1; round <= ROUNDS; ++round) {
    const double before = S.value;
    const SpaceParams prm = params_of(P, S.X);
    std::array<std::vector<std::pair<double, std::vector<double>>>, GROUP_KINDS> found;
    auto offer = [&](GroupMove kind, const SpaceParams& trial) {
      std::vector<double> x = anchored(P, trial);
      const double f = P.value(x.data());
      // A move that changes nothing (persons at one place) is no move.
      if (std::isfinite(f) && f != S.value) found[kind].emplace_back(f, std::move(x));
    };
    for (const std::vector<double>& u : dirs) {
      std::vector<double> t(uN + 1, 0.0);
      std::vector<int> order;
      for (int i = 1; i <= N; ++i) {
        for (int d = 1; d <= pc.NDIM; ++d)
          t[static_cast<std::size_t>(i)] += u[static_cast<std::size_t>(d - 1)] * prm.b(i, d);
        order.push_back(i);
      }
      std::stable_sort(order.begin(), order.end(),
                       [&t](int l, int r) { return t[static_cast<std::size_t>(l)] < t[static_cast<std::size_t>(r)]; });
      auto at = [&](std::size_t k) { return t[static_cast<std::size_t>(order[k])]; };
      // Moves person I along u from projection t(I) to T.
      auto put = [&](SpaceParams& trial, int I, double T) {
        const double by = T - t[static_cast<std::size_t>(I)];
        for (int d = 1; d <= pc.NDIM; ++d) trial.b(I, d) += by * u[static_cast<std::size_t>(d - 1)];
      };
      for (std::size_t cut = 1; cut < uN; ++cut) {
        const double c = 0.5 * (at(cut - 1) + at(cut));
        SpaceParams trial = prm;
        for (std::size_t k = cut; k < uN; ++k) put(trial, order[k], 2.0 * c - at(k));
        offer(GROUP_MIRROR, trial);
      }
      for (std::size_t l = 0; l + 1 < uN; ++l) {
        for (std::size_t r = l + 1; r < uN; ++r) {
          SpaceParams trial = prm;
          for (std::size_t k = l; k <= r; ++k) put(trial, order[k], at(l) + at(r) - at(k));
          offer(GROUP_REVERSE, trial);
        }
      }
    }
    for (int i = 1; i <= N; ++i) {
      for (int j = i + 1; j <= N; ++j) {
        SpaceParams trial = prm;
        if (!pc.GSLPFLG) std::swap(trial.a(i), trial.a(j));
        for (int d = 1; d <= pc.NDIM; ++d) std::swap(trial.b(i, d), trial.b(j, d));
        offer(GROUP_SWAP, trial);
      }
    }
    std::vector<double> best_x;
    double best_f = S.value - VALLEY_GAIN;
    for (auto& moves : found) {
      // Equal values keep the order of the moves, so the choice does not depend on the sort.
      std::stable_sort(moves.begin(), moves.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      const std::size_t tries = std::min(moves.size(), static_cast<std::size_t>(GROUP_TRIES));
      for (std::size_t k = 0; k < tries; ++k) {
        SpaceState y{std::move(moves[k].second), moves[k].first, 0};
        descend(P, y, GROUP_RUNS);
        S.iterations += y.iterations;
        if (y.value < best_f) {
          best_f = y.value;
          best_x = std::move(y.X);
        }
      }
    }
    if (best_x.empty()) break;
    S.X = std::move(best_x);
    S.value = best_f;
    if (!(S.value < before - GROUP_GAIN)) break;
  }
  return S.value < first;
}

namespace {

// Basin hopping (kicks): as many kicks as KICK_WORK allows at (pairs x
// moving parameters) per kick, at least KICK_FEWEST and at most KICK_MOST
// (LARGE_KICKS for large fits); a kick moves KICK_SHARE of the persons, or
// all positions, by KICK_SIZE times the spread, and is followed by at most
// KICK_RUNS BFGS runs (LARGE_EDGE_RUNS for large fits). The generator has a
// fixed seed of its own.
constexpr double KICK_WORK = 3.0E6;
constexpr int KICK_FEWEST = 4;
constexpr int KICK_MOST = 80;
constexpr int LARGE_KICKS = 4;
constexpr double KICK_SHARE = 0.2;
constexpr double KICK_SIZE = 0.03;
constexpr int KICK_RUNS = DESCENT_RUNS;
constexpr std::uint64_t KICK_SEED = 0xD1B54A32D192ED03ull;

}  // namespace

int strategy::kick_count(const SpaceProblem& P) {
  return static_cast<int>(std::clamp(KICK_WORK / fit_work(P), static_cast<double>(KICK_FEWEST),
                                     static_cast<double>(large_fit(P) ? LARGE_KICKS : KICK_MOST)));
}

int strategy::kick_runs(const SpaceProblem& P) { return large_fit(P) ? LARGE_EDGE_RUNS : KICK_RUNS; }

bool strategy::kicks(const SpaceProblem& P, SpaceState& S, int KICKS, int RUNS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  if (N < 2) return false;
  Draws draws(KICK_SEED);
  const double first = S.value;
  for (int kick = 0; kick < KICKS; ++kick) {
    SpaceParams prm = params_of(P, S.X);
    // The spread of the positions, vertical and horizontal apart, each axis
    // without spread counted as 1.
    auto spread_along = [&](int d) {
      const double range = axis_range(pc, prm, d);
      return range > 0.0 ? range : 1.0;
    };
    double hspread = 0.0;
    for (int d = 1; d <= pc.NDIM; ++d) hspread = std::max(hspread, spread_along(d));
    const double vspread = pc.GSLPFLG ? 0.0 : spread_along(0);
    if (kick % 2 == 0) {
      const int moved = std::max(1, static_cast<int>(KICK_SHARE * N));
      for (int m = 0; m < moved; ++m) {
        const int i = 1 + std::min(N - 1, static_cast<int>(draws.uniform() * N));
        int j = 1 + std::min(N - 2, static_cast<int>(draws.uniform() * (N - 1)));
        if (j >= i) ++j;
        if (!pc.GSLPFLG) prm.a(i) = prm.a(j) + KICK_SIZE * vspread * draws.normal();
        for (int d = 1; d <= pc.NDIM; ++d) prm.b(i, d) = prm.b(j, d) + KICK_SIZE * hspread * draws.normal();
      }
    } else {
      for (int i = 1; i <= N; ++i) {
        if (!pc.GSLPFLG) prm.a(i) += KICK_SIZE * vspread * draws.normal();
        for (int d = 1; d <= pc.NDIM; ++d) prm.b(i, d) += KICK_SIZE * hspread * draws.normal();
      }
    }
    std::vector<double> x = anchored(P, prm);
    SpaceState y{x, P.value(x.data()), 0};
    descend(P, y, RUNS);
    S.iterations += y.iterations;
    if (y.value < S.value - VALLEY_GAIN) {
      S.X = std::move(y.X);
      S.value = y.value;
    }
  }
  return S.value < first;
}

namespace {

// Steps across the edges at the end (edge_steps): at most EDGE_ROUNDS
// rounds, the doublings of a step that still lowers the value (EDGE_GROWTHS),
// and how near (relative) a coordinate must lie to another person's to be
// set to it (CUSP_GAP; p at most 1). Each round is followed by at most
// DESCENT_RUNS BFGS runs (LARGE_EDGE_RUNS for large fits).
constexpr int EDGE_ROUNDS = 20;
constexpr int EDGE_GROWTHS = 40;
constexpr double CUSP_GAP = 1.0E-2;

}  // namespace

int strategy::edge_runs(const SpaceProblem& P) { return large_fit(P) ? LARGE_EDGE_RUNS : DESCENT_RUNS; }

bool edge_steps(const SpaceProblem& P, SpaceState& S, int RUNS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  const double first = S.value;
  for (int round = 1; round <= EDGE_ROUNDS; ++round) {
    const double before = S.value;
    SpaceParams prm = params_of(P, S.X);
    if (prm.P <= 1.0) {
      for (int i = 2; i <= N; ++i) {
        for (int k = 1; k <= pc.NDIM; ++k) {
          int nearest = 0;
          for (int j = 1; j <= N; ++j) {
            if (j == i) continue;
            if (nearest == 0 || std::fabs(prm.b(j, k) - prm.b(i, k)) < std::fabs(prm.b(nearest, k) - prm.b(i, k)))
              nearest = j;
          }
          const double gap = std::fabs(prm.b(nearest, k) - prm.b(i, k));
          if (nearest == 0 || gap == 0.0 || gap > CUSP_GAP * std::max(1.0, std::fabs(prm.b(i, k)))) continue;
          SpaceParams trial = prm;
          trial.b(i, k) = prm.b(nearest, k);
          const std::vector<double> x = moving_of(P, trial);
          const double f = P.value(x.data());
          if (f < S.value) {
            prm = trial;
            S.X = x;
            S.value = f;
          }
        }
      }
    }
    EdgeProbe probe = probe_edges(P, S.X.data());
    if (probe.best < S.value) {
      // Along the best trial point's move, the step doubles while the value falls.
      std::vector<double> y = probe.at;
      for (int grow = 0; grow < EDGE_GROWTHS; ++grow) {
        probe.step *= 2.0;
        for (std::size_t k = 0; k < y.size(); ++k)
          if (probe.along[k] != 0.0) y[k] = S.X[k] + probe.step * probe.along[k];
        const double f = P.value(y.data());
        if (!(f < probe.best)) break;
        probe.best = f;
        probe.at = y;
      }
      S.X = probe.at;
      S.value = probe.best;
    }
    if (!(S.value < before)) break;
    descend(P, S, RUNS);
  }
  return S.value < first;
}

namespace {

// Steps along the scale of the whole end (stretch_steps): at most
// STRETCH_STEPS.
constexpr int STRETCH_STEPS = 8;
// Stretches of the whole end (stretches): by each of STRETCH_FACTORS (the
// factor 1 leaves the end as it is).
constexpr std::array<double, 4> STRETCH_FACTORS = {1.0, 2.0, 4.0, 8.0};

}  // namespace

bool strategy::stretch_steps(const SpaceProblem& P, SpaceState& S) {
  const double first = S.value;
  for (int step = 0; step < STRETCH_STEPS; ++step) {
    StretchPath path = stretch_path(P, S.X, Diagonal::KEPT);
    if (path.inside && path.lowest < S.value - VALLEY_GAIN) {
      S.X = std::move(path.at);
      S.value = path.lowest;
    } else if (path.near_value < S.value - VALLEY_GAIN) {
      S.X = std::move(path.near_at);
      S.value = path.near_value;
    } else {
      break;
    }
    descend(P, S, DESCENT_RUNS);
  }
  return S.value < first;
}

bool strategy::stretches(const SpaceProblem& P, SpaceState& S, int ROUNDS) {
  const SpaceNetwork& pc = P.net;
  if (pc.N < 2) return false;
  const double first = S.value;
  for (double factor : STRETCH_FACTORS) {
    std::vector<double> x = stretched(P, S.X, factor, Diagonal::KEPT);
    SpaceState y{x, P.value(x.data()), 0};
    if (!std::isfinite(y.value)) continue;
    descend(P, y, DESCENT_RUNS);
    person_moves(P, y, ROUNDS, /*PERSON_ONE=*/true);
    S.iterations += y.iterations;
    if (y.value < S.value - VALLEY_GAIN) {
      S.X = std::move(y.X);
      S.value = y.value;
    }
  }
  stretch_steps(P, S);
  return S.value < first;
}

namespace {

// The runners-up (runners_up): the lowest ends of the extra starts (in other
// valleys), as many as RUNNERS_WORK allows at (pairs x moving parameters)
// per end, at least RUNNERS_FEWEST and at most RUNNERS_MORE (which the list
// keeps), the best end's own valley left out.
constexpr double RUNNERS_WORK = 8.0E5;
constexpr int RUNNERS_FEWEST = 3;

}  // namespace

bool strategy::runners_up(const SpaceProblem& P, SpaceState& S, const Runners& runners) {
  const double ends = std::clamp(RUNNERS_WORK / fit_work(P), static_cast<double>(RUNNERS_FEWEST),
                                 static_cast<double>(RUNNERS_MORE));
  const std::size_t more = std::min(runners.more().size(), static_cast<std::size_t>(ends));
  if (more < 2) return false;
  // The descents side by side; their ends taken in order.
  std::vector<SpaceState> descended(more - 1);
  side_by_side(P, static_cast<int>(more - 1), [&](const SpaceProblem& Q, int t) {
    const auto k = static_cast<std::size_t>(t) + 1;
    SpaceState y{runners.more()[k].second, runners.more()[k].first, 0};
    descend(Q, y, DESCENT_RUNS);
    descended[k - 1] = std::move(y);
  });
  bool lowered = false;
  for (SpaceState& y : descended) {
    S.iterations += y.iterations;
    if (y.value < S.value - VALLEY_GAIN) {
      S.X = std::move(y.X);
      S.value = y.value;
      lowered = true;
    }
  }
  return lowered;
}

}  // namespace kebo
