#include "spatial/space_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/parallel_tasks.h"
#include "spatial/space_bfgs.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"

namespace kebo::strategy {

namespace {

// The steps of the one-sided differences that test a move: EDGE_STEPS steps
// from EDGE_STEP times max(1, |x|), each EDGE_STEP_GROWTH times the one
// before (up to 1e-4).
constexpr double EDGE_STEP = 1.0E-7;
constexpr int EDGE_STEPS = 4;
constexpr double EDGE_STEP_GROWTH = 10.0;
// A probe whose evaluations times N * N reach PROBE_TASK_WORK runs its moves
// side by side.
constexpr double PROBE_TASK_WORK = 1.0E6;

}  // namespace

double fit_work(const SpaceProblem& P) {
  return static_cast<double>(P.net.N) * P.net.N * std::max(P.n, 1);
}

bool large_fit(const SpaceProblem& P) { return fit_work(P) > LARGE_WORK; }

double Draws::normal() {
  const double u = uniform(), v = uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

std::pair<std::vector<double>, double> simplex_from(const SimplexObjective& funk, const std::vector<double>& X,
                                                    const std::vector<double>& STEPS, double FTOL, int EVALUATIONS) {
  const int n = static_cast<int>(X.size());
  const auto un = X.size();
  const int ld = n + 1;
  auto cell = [ld](int vertex, int k) {
    return static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld);
  };
  std::vector<double> S(static_cast<std::size_t>(ld) * un), Y(static_cast<std::size_t>(ld)),
      PARAMV(static_cast<std::size_t>(ld));
  for (int i = 1; i <= n + 1; ++i) {
    for (int k = 1; k <= n; ++k) {
      const auto at = static_cast<std::size_t>(k - 1);
      S[cell(i, k)] = i == k ? X[at] + STEPS[at] : X[at];
      PARAMV[at] = S[cell(i, k)];
    }
    Y[static_cast<std::size_t>(i - 1)] = funk(PARAMV.data(), 0, 0);
  }
  SimplexHooks quiet;
  SimplexReport report;
  nelder_mead(S.data(), Y.data(), ld, n, FTOL, funk, EVALUATIONS, 0, 0, PARAMV.data(), /*HOLDLAST=*/false,
              /*OVERFLOWCHK=*/false, /*POSONLY=*/false, /*POSCLAMP=*/false, quiet, report);
  int best = 1;
  for (int i = 2; i <= n + 1; ++i)
    if (Y[static_cast<std::size_t>(i - 1)] < Y[static_cast<std::size_t>(best - 1)]) best = i;
  std::vector<double> end(un);
  for (int k = 1; k <= n; ++k) end[static_cast<std::size_t>(k - 1)] = S[cell(best, k)];
  return {end, Y[static_cast<std::size_t>(best - 1)]};
}

void side_by_side(const SpaceProblem& P, int TASKS, const std::function<void(const SpaceProblem& Q, int t)>& BODY) {
  if (TASKS <= 1 || task_threads() <= 1 || !P.fresh || PECKCOM.HANDLOVF) {
    for (int t = 0; t < TASKS; ++t) BODY(P, t);
    return;
  }
  // Without handling, the walls clear OVERFLOW after every evaluation and an
  // evaluation sets INFUNK before it reads it, so each task's switches start
  // as the caller's stand and end as they would in order.
  const SpaceFlags start{space_overflow(), space_infunk()};
  std::vector<SpaceFlags> flags(static_cast<std::size_t>(TASKS), start);
  run_tasks(TASKS, [&](int t) {
    const SpaceProblem Q = P.fresh();
    SpaceOwnFlags own(flags[static_cast<std::size_t>(t)]);
    BODY(Q, t);
  });
  for (const SpaceFlags& f : flags) {
    if (f.OVERFLOW) space_overflow() = true;
    if (f.INFUNK) space_infunk() = true;
  }
}

double gradient_slope(const SpaceProblem& P, const double* X) {
  std::vector<double> g(static_cast<std::size_t>(P.n), 0.0);
  P.gradient(X, g.data());
  double largest = 0.0;
  for (double v : g) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::infinity();
    largest = std::max(largest, std::fabs(v));
  }
  return largest;
}

namespace {

// The moves the test of a minimum tries, each a direction in the moving
// vector: every parameter whose gradient entry is above the bound, every
// coordinate equal to another person's whatever its gradient entry (with p at
// most 1 the distance has a kink there, and the gradient leaves such a pair
// out), and the move of each group of persons that share a coordinate,
// together (the move of one of them alone may meet the kink where the move of
// the group falls). A group holding person 1 moves by moving all the others
// the other way.
std::vector<std::vector<double>> probe_moves(const SpaceProblem& P, const double* X, const std::vector<double>& g,
                                             bool SHARED) {
  const auto n = static_cast<std::size_t>(P.n);
  const SpaceLayout& L = P.layout;
  const int N = L.N;
  std::vector<std::vector<double>> moves;
  std::vector<bool> taken(n, false);
  for (std::size_t k = 0; k < n; ++k) {
    if (!(std::fabs(g[k]) <= SPACE_GRADIENT_BOUND)) taken[k] = true;
  }
  const int first_dim = L.a0 >= 0 ? 0 : 1;
  for (int d = first_dim; SHARED && d <= L.NDIM; ++d) {
    std::vector<bool> grouped(static_cast<std::size_t>(N + 1), false);
    for (int i = 1; i <= N; ++i) {
      if (grouped[static_cast<std::size_t>(i)]) continue;
      const double here = coordinate(P, X, i, d);
      std::vector<int> group = {i};
      for (int j = i + 1; j <= N; ++j)
        if (coordinate(P, X, j, d) == here) group.push_back(j);
      if (group.size() < 2) continue;
      for (int j : group) grouped[static_cast<std::size_t>(j)] = true;
      for (int j : group)
        if (j >= 2) taken[static_cast<std::size_t>(d == 0 ? L.a_at(j) : L.b_at(j, d))] = true;
      // The vertical term has no kink: only the horizontal groups move together.
      if (d == 0 || static_cast<int>(group.size()) == N) continue;
      std::vector<double> move(n, 0.0);
      const bool with_first = group.front() == 1;
      for (int j = 2; j <= N; ++j) {
        const bool member = std::find(group.begin(), group.end(), j) != group.end();
        if (member != with_first) move[static_cast<std::size_t>(L.b_at(j, d))] = with_first ? -1.0 : 1.0;
      }
      moves.push_back(std::move(move));
    }
  }
  std::vector<std::vector<double>> singles;
  for (std::size_t k = 0; k < n; ++k) {
    if (!taken[k]) continue;
    std::vector<double> move(n, 0.0);
    move[k] = 1.0;
    singles.push_back(std::move(move));
  }
  singles.insert(singles.end(), std::make_move_iterator(moves.begin()), std::make_move_iterator(moves.end()));
  return singles;
}

// What the trial points of one move gave: the most the value falls per unit
// step either way (infinite where a fall is not finite), and the lowest
// trial point's value and step, the first met where several are equal.
struct MoveTrials {
  double most = 0.0;
  double best = std::numeric_limits<double>::infinity();
  double step = 0.0;
};

// The trial point STEP along the move V from X, into Y.
void trial_point(const double* X, const std::vector<double>& V, double STEP, std::vector<double>& Y) {
  for (std::size_t k = 0; k < Y.size(); ++k) Y[k] = V[k] != 0.0 ? X[k] + STEP * V[k] : X[k];
}

MoveTrials try_move(const SpaceProblem& P, const double* X, double F0, const std::vector<double>& V) {
  const auto n = static_cast<std::size_t>(P.n);
  MoveTrials t;
  std::vector<double> y(X, X + n);
  double size = 1.0;
  for (std::size_t k = 0; k < n; ++k)
    if (V[k] != 0.0) size = std::max(size, std::fabs(X[k]));
  // The fall each way: the least, over the steps, of the fall per unit step.
  std::array<double, 2> fall = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double h = EDGE_STEP * size;
  for (int m = 0; m < EDGE_STEPS; ++m, h *= EDGE_STEP_GROWTH) {
    for (std::size_t way = 0; way < 2; ++way) {
      const double step = way == 0 ? h : -h;
      trial_point(X, V, step, y);
      const double f = P.value(y.data());
      if (f < t.best) {
        t.best = f;
        t.step = step;
      }
      // A value that is not finite (an overflow) is no fall.
      fall[way] = std::min(fall[way], std::isfinite(f) ? (F0 - f) / h : 0.0);
    }
  }
  t.most = std::max({0.0, fall[0], fall[1]});
  return t;
}

// The tasks a probe of MOVES moves takes: one where its evaluations are too
// few to pay for the likelihood works of their own that tasks side by side
// take (each forms every pair's terms once), else one a thread of the budget:
// threads that free up while the probe runs take part in its tasks.
int probe_tasks(const SpaceProblem& P, std::size_t MOVES) {
  const double work = static_cast<double>(MOVES) * 2.0 * EDGE_STEPS * P.net.N * P.net.N;
  if (work < PROBE_TASK_WORK || MOVES < 2) return 1;
  return static_cast<int>(std::min<std::size_t>(MOVES, static_cast<std::size_t>(task_threads())));
}

}  // namespace

// The moves of probe_moves from X, judged by one-sided differences; with
// SHARED false only the parameters whose gradient entry is above the bound
// (the quick test by which BFGS descents decide to stop).
EdgeProbe probe_edges(const SpaceProblem& P, const double* X, bool SHARED) {
  const auto n = static_cast<std::size_t>(P.n);
  EdgeProbe probe;
  std::vector<double> g(n, 0.0);
  P.gradient(X, g.data());
  std::vector<std::vector<double>> moves = probe_moves(P, X, g, SHARED);
  if (moves.empty()) return probe;
  const double f0 = P.value(X);
  // The moves' trial points are independent of one another: the moves go
  // to tasks side by side, each a run of moves in their order, and their
  // results are folded in the order of the moves, so the probe is the same
  // on any number of threads (the lowest point the first met in that order).
  std::vector<MoveTrials> trials(moves.size());
  const int tasks = probe_tasks(P, moves.size());
  if (tasks <= 1) {
    for (std::size_t k = 0; k < moves.size(); ++k) trials[k] = try_move(P, X, f0, moves[k]);
  } else {
    side_by_side(P, tasks, [&](const SpaceProblem& Q, int t) {
      const std::size_t from = moves.size() * static_cast<std::size_t>(t) / static_cast<std::size_t>(tasks);
      const std::size_t to = moves.size() * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(tasks);
      for (std::size_t k = from; k < to; ++k) trials[k] = try_move(Q, X, f0, moves[k]);
    });
  }
  std::size_t lowest = moves.size();
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const MoveTrials& t = trials[k];
    if (t.best < probe.best) {
      probe.best = t.best;
      probe.step = t.step;
      lowest = k;
    }
    if (!std::isfinite(t.most)) {
      probe.fall = std::numeric_limits<double>::infinity();
      continue;
    }
    probe.fall = std::max(probe.fall, t.most);
  }
  // The lowest trial point, formed again as its move formed it.
  if (lowest < moves.size()) {
    probe.along = std::move(moves[lowest]);
    probe.at.resize(n);
    trial_point(X, probe.along, probe.step, probe.at);
  }
  return probe;
}

void descend(const SpaceProblem& P, SpaceState& S, int RUNS, StopTest STOP) {
  double reltol = SPACE_BFGS_RELTOL;
  for (int run = 1; run <= RUNS; ++run) {
    std::vector<double> y = S.X;
    const BfgsOutcome out = variable_metric(y, P.value, P.gradient, reltol, SPACE_BFGS_MAXIT);
    S.iterations += out.iterations;
    const double gain = S.value - out.value;
    if (gain > 0.0) {
      S.X = y;
      S.value = out.value;
    }
    const double slope =
        STOP == StopTest::GRADIENT ? gradient_slope(P, S.X.data()) : probe_edges(P, S.X.data(), /*SHARED=*/false).fall;
    if (!(gain >= DESCENT_GAIN) || slope <= SPACE_GRADIENT_BOUND) return;
    if (!out.limit) {
      if (reltol == FINE_RELTOL) return;
      reltol = FINE_RELTOL;
    }
  }
}

void fit_from_keep_better(const SpaceProblem& P, SpaceState& S, const std::vector<double>& START, int RUNS,
                          StopTest STOP) {
  SpaceState y{START, P.value(START.data()), 0};
  descend(P, y, RUNS, STOP);
  S.iterations += y.iterations;
  if (y.value < S.value) {
    S.X = std::move(y.X);
    S.value = y.value;
  }
}

std::vector<double> stretched(const SpaceProblem& P, const std::vector<double>& X, double FACTOR, Diagonal DIAGONAL) {
  const SpaceNetwork& pc = P.net;
  SpaceParams prm = params_of(P, X);
  const double alpha_factor = std::pow(FACTOR, 1.0 / prm.P);
  for (int i = 1; i <= pc.N; ++i) {
    for (int d = 1; d <= pc.NDIM; ++d) prm.b(i, d) = prm.b(1, d) + FACTOR * (prm.b(i, d) - prm.b(1, d));
    prm.alpha(i) *= alpha_factor;
    // The diagonal cells keep their probabilities: their distance term does not grow.
    if (!pc.BFIXFLG && DIAGONAL == Diagonal::MATCHED) prm.delta(i) /= alpha_factor;
  }
  return moving_of(P, prm);
}

StretchPath stretch_path(const SpaceProblem& P, const std::vector<double>& X, Diagonal DIAGONAL) {
  StretchPath path;
  if (P.net.N < 2) return path;
  for (int k = -STRETCH_IN; k <= STRETCH_OUT; ++k) {
    if (k == 0) continue;
    std::vector<double> y = stretched(P, X, std::ldexp(1.0, k), DIAGONAL);
    const double fy = P.value(y.data());
    if (!std::isfinite(fy)) continue;
    if (k >= 1 && k <= STRETCH_NEAR && fy < path.near_value) {
      path.near_value = fy;
      path.near_at = y;
    }
    if (fy < path.lowest) {
      path.lowest = fy;
      path.at = std::move(y);
    }
    if (k == STRETCH_OUT) path.far = fy;
  }
  path.inside = std::isfinite(path.lowest) && !(path.far <= path.lowest + STRETCH_LIMIT_TOL);
  return path;
}

}  // namespace kebo::strategy
