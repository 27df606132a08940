#include "spatial/space_strategy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "fit/nelder_mead.h"
#include "spatial/space_bfgs.h"
#include "spatial/space_drift.h"
#include "spatial/space_likelihood.h"

namespace kebo {

namespace {

// The largest tie probability of a row at the start values.
constexpr double START_PROB_CAP = 0.9;
// While the gradient test fails, BFGS runs go on from a fresh metric as long
// as a run lowers the value by DESCENT_GAIN at least; after a run that
// stopped by its rule, by the finer rule FINE_RELTOL. A fit takes at most
// DESCENT_RUNS runs, an extra start at most SPREAD_RUNS (the best start's
// end then goes on as far as a fit).
constexpr double FINE_RELTOL = 1.0E-14;
constexpr double DESCENT_GAIN = 1.0E-6;
constexpr int DESCENT_RUNS = 10;
constexpr int SPREAD_RUNS = 2;
// The first road of a fit (first_road): its extra starts and simplex rounds
// take FIRST_ROAD_RUNS BFGS runs each, and its runs stop where the analytic
// gradient's largest entry is within the bound.
constexpr int FIRST_ROAD_RUNS = 10;
// The end stands where a BFGS run from it, to optim's rule, gains at most
// SPACE_BFGS_GAIN; while a run gains more the fit goes on from the run's end,
// in at most FINAL_ROUNDS rounds.
constexpr int FINAL_ROUNDS = 10;
// The factors by which the extra starts spread the start positions about
// person 1's.
constexpr std::array<double, 8> SPREAD_FACTORS = {-1.0, 0.5, 2.0, 4.0, -0.5, -2.0, 8.0, 64.0};
// The number of extra starts from evenly spread positions, and the prime
// bases of their coordinates (vertical first).
constexpr int SPREAD_HALTON_STARTS = 4;
constexpr std::array<int, SPACE_MAXDIM + 1> HALTON_BASES = {2, 3, 5, 7, 11, 13};
// p free: the powers of the extra starts that keep the start's positions.
constexpr std::array<double, 2> SPREAD_POWERS = {1.0, 3.0};
// Rounds of the downhill simplex from the best end, at most POLISH_ROUNDS,
// each with at most POLISH_EVALUATIONS evaluations per moving parameter (and
// POLISH_MOST in all) and the stopping tolerance POLISH_FTOL, each followed
// by BFGS as an extra start is; each vertex of a starting simplex
// moves one parameter by POLISH_SIZE times the largest parameter's size. The
// rounds stop when one lowers the value by less than POLISH_GAIN times
// max(1, |value|).
constexpr int POLISH_ROUNDS = 10;
constexpr int POLISH_EVALUATIONS = 100;
constexpr int POLISH_MOST = 3000;
constexpr double POLISH_FTOL = 1.0E-10;
constexpr double POLISH_SIZE = 0.1;
constexpr double POLISH_GAIN = 1.0E-6;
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
// Single-person moves (person_moves): at most MOVE_ROUNDS passes, ending
// when one lowers the value by less than MOVE_GAIN (the precision the fit
// aims at is far coarser), each pass followed by at most MOVE_RUNS BFGS runs.
// A person is tried at MOVE_SHAPES places for each other person: MOVE_OFFSET
// times the spread of the positions off the other's place, mirrored through
// it, half-way to it. Of those, the MOVE_TRIES lowest go on by the downhill
// simplex over the person's own parameters (steps MOVE_STEP times the spread,
// or times the alpha; tolerance MOVE_FTOL, at most MOVE_EVALUATIONS
// evaluations). The moves run from the best end and from the next best ends
// of the extra starts in other valleys (values more than RUNNER_GAP apart),
// MOVE_STARTS ends in all.
constexpr int MOVE_ROUNDS = 20;
constexpr double MOVE_GAIN = 0.05;
constexpr int MOVE_RUNS = 3;
constexpr int MOVE_SHAPES = 3;
constexpr double MOVE_OFFSET = 1.0E-3;
constexpr int MOVE_TRIES = 4;
constexpr double MOVE_STEP = 0.05;
constexpr double MOVE_FTOL = 1.0E-8;
constexpr int MOVE_EVALUATIONS = 200;
constexpr int MOVE_STARTS = 3;
constexpr double RUNNER_GAP = 1.0E-3;
// Large fits: (pairs x moving parameters) above LARGE_WORK (a fit of 40
// persons in one dimension and up). They run shorter last stages, so that
// they stay within about half a minute: the single-person moves from
// LARGE_MOVE_STARTS ends in at most LARGE_MOVE_ROUNDS passes,
// LARGE_POLISH_ROUNDS simplex rounds, and at most LARGE_EDGE_RUNS BFGS runs
// after each round of steps across the edges (DESCENT_RUNS otherwise).
constexpr double LARGE_WORK = 1.0E5;
constexpr int LARGE_MOVE_STARTS = 2;
constexpr int LARGE_MOVE_ROUNDS = 10;
constexpr int LARGE_POLISH_ROUNDS = 5;
constexpr int LARGE_EDGE_RUNS = 3;
// The steps of the one-sided differences that test a parameter whose
// gradient entry is above the bound: EDGE_STEPS steps from EDGE_STEP times
// max(1, |x|), each EDGE_STEP_GROWTH times the one before (up to 1e-4).
constexpr double EDGE_STEP = 1.0E-7;
constexpr int EDGE_STEPS = 4;
constexpr double EDGE_STEP_GROWTH = 10.0;
// Rounds of steps across the edges at the end (edge_steps), the doublings of
// a step that still lowers the value, and how near (relative) a coordinate
// must lie to another person's to be set to it (p at most 1).
constexpr int EDGE_ROUNDS = 20;
constexpr int EDGE_GROWTHS = 40;
constexpr double CUSP_GAP = 1.0E-2;
// The stages that look for lower valleys from the end (group_moves, the
// runners-up, kicks) replace it only by an end lower by more than
// VALLEY_GAIN, the precision at which the end is judged (smaller gains are
// what BFGS from the end may give anyway, where persons drift slowly out).
constexpr double VALLEY_GAIN = SPACE_BFGS_GAIN;
// Moves of many persons at once (group_moves): at most GROUP_ROUNDS rounds
// (LARGE_GROUP_ROUNDS for large fits), ending when one lowers the value by
// less than GROUP_GAIN; of each kind of move the GROUP_TRIES of lowest value
// go on by at most GROUP_RUNS BFGS runs.
constexpr int GROUP_ROUNDS = 10;
constexpr int LARGE_GROUP_ROUNDS = 2;
constexpr double GROUP_GAIN = 0.05;
constexpr int GROUP_TRIES = 2;
constexpr int GROUP_RUNS = 2;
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
// Stretches of the whole end (stretches): every horizontal coordinate moved
// away from person 1's by each of STRETCH_FACTORS times its distance, each
// alpha times the factor to the power 1/p (far out the distance term grows as
// the distance to the power 1/p, so the rows' probabilities stay near where
// they were), then BFGS (at most DESCENT_RUNS runs) and single-person moves
// (person 1's too); the factor 1 leaves the end as it is.
constexpr std::array<double, 4> STRETCH_FACTORS = {1.0, 2.0, 4.0, 8.0};
// After them, and in the test of a minimum, the path of the whole end
// stretched by 2^k (alphas to match), k from -STRETCH_IN to STRETCH_OUT: far
// out the value along it tends to a limit, and the valley runs along the
// scale so flatly that BFGS stops on its own rule long before its floor.
// Where the path's lowest point lies inside it and below the end by more
// than VALLEY_GAIN, the fit goes on from there by BFGS; where the path falls
// on to its far end (its far end within STRETCH_LIMIT_TOL of its lowest), it
// goes on from the lowest of the stretches by 2 to 2^STRETCH_NEAR where that
// is lower by VALLEY_GAIN (BFGS from there often finds a valley the path
// itself misses); at most STRETCH_STEPS steps. Where the path at the end
// still falls on to its far end, below the end by more than VALLEY_GAIN, the
// persons drift ever further out along it.
constexpr int STRETCH_IN = 3;
constexpr int STRETCH_OUT = 30;
constexpr double STRETCH_LIMIT_TOL = 1.0E-6;
constexpr int STRETCH_STEPS = 8;
constexpr int STRETCH_NEAR = 3;
// The runners-up: the lowest ends of the extra starts (in other valleys),
// as many as RUNNERS_WORK allows at (pairs x moving parameters) per end, at
// least RUNNERS_FEWEST and at most RUNNERS_MORE (which the list keeps), each
// go on by BFGS as far as a fit does.
constexpr int RUNNERS_MORE = 8;
constexpr double RUNNERS_WORK = 8.0E5;
constexpr int RUNNERS_FEWEST = 3;

// The pieces of the tie probability of pair (i, j) at the positions of PRM:
// the vertical term L(a(i) - a(j)) (by the form that cannot overflow), the
// root (1 + S)^(1/p^2) of the distance term, and DELTA on the diagonal (1
// elsewhere); pair_probability puts them together.
struct PairPieces {
  double B = 1.0, root = 0.0, diag = 1.0;
};

PairPieces pair_pieces(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  PairPieces q;
  if (!net.GSLPFLG) {
    const double d = prm.a(i) - prm.a(j);
    q.B = d >= 0.0 ? 1.0 / (1.0 + std::exp(-d)) : std::exp(d) / (1.0 + std::exp(d));
  }
  double S = 0.0;
  for (int k = 1; k <= net.NDIM; ++k) S += std::pow(std::fabs(prm.b(i, k) - prm.b(j, k)), prm.P);
  q.root = std::pow(1.0 + S, 1.0 / (prm.P * prm.P));
  if (i == j) q.diag = prm.delta(i);
  return q;
}

// The tie probability of pair (i, j) over the expansiveness:
// L(a(i) - a(j)) / (1 + (1 + S)^(1/p^2)), times DELTA on the diagonal.
double pair_scale(const SpaceNetwork& net, const SpaceParams& prm, int i, int j) {
  const PairPieces q = pair_pieces(net, prm, i, j);
  return pair_probability(1.0, q.B, q.root, q.diag);
}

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

// The moving vector of the person arrays PRM.
std::vector<double> moving_of(const SpaceProblem& P, const SpaceParams& prm) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0), x(static_cast<std::size_t>(P.n), 0.0);
  fold_params(P.layout, prm, packed.data());
  P.reduce(packed.data(), x.data());
  return x;
}

// The person arrays of the moving vector X.
SpaceParams params_of(const SpaceProblem& P, const std::vector<double>& X) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0);
  P.expand(X.data(), packed.data());
  SpaceParams prm = P.base;
  unfold_params(P.layout, prm, packed.data());
  return prm;
}

// The moving vector of the person arrays PRM after every coordinate has been
// shifted so that person 1's are 1.0 again: the likelihood depends on the
// positions only through their differences, so a move may carry person 1
// along and the shift undoes it.
std::vector<double> anchored(const SpaceProblem& P, SpaceParams prm) {
  const SpaceNetwork& pc = P.net;
  if (!pc.GSLPFLG) {
    const double shift = 1.0 - prm.a(1);
    for (int i = 1; i <= pc.N; ++i) prm.a(i) += shift;
  }
  for (int d = 1; d <= pc.NDIM; ++d) {
    const double shift = 1.0 - prm.b(1, d);
    for (int i = 1; i <= pc.N; ++i) prm.b(i, d) += shift;
  }
  return moving_of(P, prm);
}

// What the one-sided differences of descent_slope found at a point: the
// largest fall per unit step, and the lowest value among the trial points,
// where it lies, and the move that led there (empty when no trial point was
// evaluated).
struct EdgeProbe {
  double fall = 0.0;
  double best = std::numeric_limits<double>::infinity();
  std::vector<double> at;
  std::vector<double> along;  // the direction of the best trial point's move
  double step = 0.0;          // and how far along it
};

// A coordinate of person I (dimension D; 0: the vertical position) at the
// moving vector X; person 1's are 1.0.
double coordinate(const SpaceProblem& P, const double* X, int I, int D) {
  if (I == 1) return 1.0;
  return X[D == 0 ? P.layout.a_at(I) : P.layout.b_at(I, D)];
}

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

// The moves of probe_moves from X, judged by one-sided differences; with
// SHARED false only the parameters whose gradient entry is above the bound
// (the quick test by which BFGS descents decide to stop).
EdgeProbe probe_edges(const SpaceProblem& P, const double* X, bool SHARED = true) {
  const auto n = static_cast<std::size_t>(P.n);
  EdgeProbe probe;
  std::vector<double> g(n, 0.0);
  P.gradient(X, g.data());
  const std::vector<std::vector<double>> moves = probe_moves(P, X, g, SHARED);
  if (moves.empty()) return probe;
  const double f0 = P.value(X);
  std::vector<double> y(X, X + n);
  for (const std::vector<double>& v : moves) {
    double size = 1.0;
    for (std::size_t k = 0; k < n; ++k)
      if (v[k] != 0.0) size = std::max(size, std::fabs(X[k]));
    // The fall each way: the least, over the steps, of the fall per unit step.
    std::array<double, 2> fall = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double h = EDGE_STEP * size;
    for (int m = 0; m < EDGE_STEPS; ++m, h *= EDGE_STEP_GROWTH) {
      for (std::size_t way = 0; way < 2; ++way) {
        const double step = way == 0 ? h : -h;
        for (std::size_t k = 0; k < n; ++k) y[k] = v[k] != 0.0 ? X[k] + step * v[k] : X[k];
        const double f = P.value(y.data());
        if (f < probe.best) {
          probe.best = f;
          probe.at = y;
          probe.along = v;
          probe.step = step;
        }
        // A value that is not finite (an overflow) is no fall.
        fall[way] = std::min(fall[way], std::isfinite(f) ? (f0 - f) / h : 0.0);
      }
    }
    const double most = std::max({0.0, fall[0], fall[1]});
    if (!std::isfinite(most)) {
      probe.fall = std::numeric_limits<double>::infinity();
      continue;
    }
    probe.fall = std::max(probe.fall, most);
  }
  return probe;
}

// The largest entry of the analytic gradient: the first road's test of a
// minimum (infinite when an entry is not finite).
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

// How far the persons lie from person 1: the largest distance of a
// coordinate from person 1's.
double spread_of(const SpaceProblem& P, const std::vector<double>& X) {
  const SpaceLayout& L = P.layout;
  double most = 0.0;
  for (int i = 2; i <= L.N; ++i) {
    for (int d = L.a0 >= 0 ? 0 : 1; d <= L.NDIM; ++d) most = std::max(most, std::fabs(coordinate(P, X.data(), i, d) - 1.0));
  }
  return most;
}

// How a BFGS descent decides that it stands at a minimum: the first road by
// the analytic gradient's largest entry, the rest by the one-sided
// differences along the parameters whose gradient entry is above the bound
// (probe_edges without the shared coordinates; the whole test of a minimum
// is for the end).
enum class StopTest { GRADIENT, SLOPE };

// The size of a fit as the extra starts and the large-fit limits reckon it:
// pairs times moving parameters.
double fit_work(const SpaceProblem& P) {
  return static_cast<double>(P.net.N) * P.net.N * std::max(P.n, 1);
}

// BFGS runs from X (objective FX; both in/out, the better end kept): the
// first to optim's rule; while the test STOP fails, more from a fresh
// metric, as long as a run gains at least DESCENT_GAIN, at most RUNS: after a
// run cut off at its iteration limit, by the same rule; after one that
// stopped by its rule, by the finer rule, once. Adds the iterations to ITER.
void descend(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int RUNS,
             StopTest STOP = StopTest::SLOPE) {
  double reltol = SPACE_BFGS_RELTOL;
  for (int run = 1; run <= RUNS; ++run) {
    std::vector<double> y = X;
    const BfgsOutcome out = variable_metric(y, P.value, P.gradient, reltol, SPACE_BFGS_MAXIT);
    ITER += out.iterations;
    const double gain = FX - out.value;
    if (gain > 0.0) {
      X = y;
      FX = out.value;
    }
    const double slope =
        STOP == StopTest::GRADIENT ? gradient_slope(P, X.data()) : probe_edges(P, X.data(), /*SHARED=*/false).fall;
    if (!(gain >= DESCENT_GAIN) || slope <= SPACE_GRADIENT_BOUND) return;
    if (!out.limit) {
      if (reltol == FINE_RELTOL) return;
      reltol = FINE_RELTOL;
    }
  }
}

// A BFGS fit from START; its end replaces (X, FX) when better.
void fit_from_keep_better(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER,
                          const std::vector<double>& START, int RUNS, StopTest STOP = StopTest::SLOPE) {
  std::vector<double> y = START;
  double fy = P.value(y.data());
  descend(P, y, fy, ITER, RUNS, STOP);
  if (fy < FX) {
    X = y;
    FX = fy;
  }
}

// The radical inverse of INDEX in BASE: the Halton sequence's INDEX-th term, in [0, 1).
double halton(int index, int base) {
  double value = 0.0, scale = 1.0 / base;
  for (; index > 0; index /= base, scale /= base) value += scale * (index % base);
  return value;
}

// The lowest ends of the extra starts, in other valleys than one another:
// at most MOVE_STARTS, lowest first, values more than RUNNER_GAP apart.
class Runners {
 public:
  void offer(double f, const std::vector<double>& x) {
    keep(ends_, f, x, static_cast<std::size_t>(MOVE_STARTS));
    keep(more_, f, x, static_cast<std::size_t>(RUNNERS_MORE));
  }
  const std::vector<std::pair<double, std::vector<double>>>& ends() const { return ends_; }
  // The same, at most RUNNERS_MORE.
  const std::vector<std::pair<double, std::vector<double>>>& more() const { return more_; }

 private:
  static void keep(std::vector<std::pair<double, std::vector<double>>>& ends, double f, const std::vector<double>& x,
                   std::size_t most) {
    if (!std::isfinite(f)) return;
    for (const auto& e : ends)
      if (std::fabs(e.first - f) <= RUNNER_GAP) return;
    ends.emplace_back(f, x);
    std::stable_sort(ends.begin(), ends.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    if (ends.size() > most) ends.pop_back();
  }
  std::vector<std::pair<double, std::vector<double>>> ends_, more_;
};

// How the BFGS fits of a stage go: at most RUNS runs each, standing where
// STOP holds.
struct Road {
  int runs = SPREAD_RUNS;
  StopTest stop = StopTest::SLOPE;
};

// One extra start: the alphas of PRM refitted, a BFGS fit from there; its
// end replaces (X, FX) when better and is offered to RUNNERS.
void spread_fit(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, SpaceParams prm,
                Runners& runners, Road road = {}) {
  dichotomous_alphas(P.net, prm);
  std::vector<double> y = moving_of(P, prm);
  double fy = P.value(y.data());
  descend(P, y, fy, ITER, road.runs, road.stop);
  runners.offer(fy, y);
  if (fy < FX) {
    X = y;
    FX = fy;
  }
}

// BFGS fits from spread copies of START (every vertical and horizontal
// position's distance from person 1's times each of SPREAD_FACTORS, the
// alphas refitted to the rows' ties), from evenly spread positions, other
// powers and reshaped dimensions; the best end is kept in (X, FX).
void spread_starts(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER,
                   const std::vector<double>& START, Runners& runners, Road road) {
  const SpaceNetwork& pc = P.net;
  const SpaceParams base = params_of(P, START);
  for (double factor : SPREAD_FACTORS) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.N; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + factor * (base.a(i) - base.a(1));
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + factor * (base.b(i, k) - base.b(1, k));
    }
    spread_fit(P, X, FX, ITER, prm, runners, road);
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
    spread_fit(P, X, FX, ITER, prm, runners, road);
  }
  if (!P.fixp) {
    for (double power : SPREAD_POWERS) {
      SpaceParams prm = base;
      prm.P = power;
      spread_fit(P, X, FX, ITER, prm, runners, road);
    }
  }
  // With two dimensions or more, also shapes other than the start's: one
  // dimension at a time flattened, or stretched by the largest factor.
  if (pc.NDIM < 2) return;
  for (int d = 1; d <= pc.NDIM; ++d) {
    for (double factor : {0.0, SPREAD_FACTORS.back()}) {
      SpaceParams prm = base;
      for (int i = 2; i <= pc.N; ++i) prm.b(i, d) = base.b(1, d) + factor * (base.b(i, d) - base.b(1, d));
      spread_fit(P, X, FX, ITER, prm, runners, road);
    }
  }
}

// A draw generator of our own (64-bit linear congruential, the high bits
// taken), so that the same data give the same fit on every machine.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  // Evenly from (0, 1).
  double uniform() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  // A unit normal (Box-Muller).
  double normal() {
    const double u = uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }

 private:
  std::uint64_t state_;
};

// BFGS fits from starts drawn at random (positions, p when free; the alphas
// fitted to the rows' ties), as many as the size allows; the best end is
// kept in (X, FX).
void random_starts(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, Runners& runners) {
  const SpaceNetwork& pc = P.net;
  const double work = fit_work(P);
  const int starts = static_cast<int>(std::clamp(RANDOM_WORK / work, static_cast<double>(RANDOM_FEWEST),
                                                 static_cast<double>(RANDOM_MOST)));
  Draws draws(RANDOM_SEED);
  const SpaceParams base = params_of(P, X);
  for (int s = 0; s < starts; ++s) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.N; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + draws.normal();
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + draws.normal();
    }
    if (!P.fixp) prm.P = RANDOM_P_LOW + (RANDOM_P_HIGH - RANDOM_P_LOW) * draws.uniform();
    spread_fit(P, X, FX, ITER, prm, runners);
  }
}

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

// Row I's start alpha at the positions of PRM, as dichotomous_alphas gives
// it; its present value when the row has no scored cell.
double row_alpha(const SpaceNetwork& net, const SpaceParams& prm, int I) {
  const RowShare r = row_share(net, prm, I);
  return r.sum > 0.0 ? capped_alpha(r.ties, r.sum, r.top) : prm.alpha(I);
}

// The downhill simplex from X, its starting simplex moving one parameter
// by STEPS(k) at each vertex, to FTOL or EVALUATIONS evaluations: the best
// vertex and its value. The simplex's random contraction is seeded by its
// count, so the result depends on nothing else.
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

// The terms of the objective that hold person I: the scored pairs of row I
// and of column I, at the positions of PRM (the tie probability as
// pair_scale gives it, times the row's alpha or its floor, kept within the
// bounds). The other terms do not depend on person I's parameters, so a move
// of person I changes the objective by the change of these.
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
// is kept where the whole objective is lower by DESCENT_GAIN. A pass that moved anyone goes on by BFGS; passes repeat while
// they gain MOVE_GAIN. True when the moves lowered the value.
bool person_moves(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS, bool PERSON_ONE) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  const bool own_alpha = !pc.INDBFLG;
  const double first = FX;
  for (int round = 1; round <= ROUNDS; ++round) {
    const double before = FX;
    SpaceParams prm = params_of(P, X);
    double spread = 0.0;
    for (int k = 1; k <= pc.NDIM; ++k) {
      double lo = prm.b(1, k), hi = lo;
      for (int i = 2; i <= N; ++i) {
        lo = std::min(lo, prm.b(i, k));
        hi = std::max(hi, prm.b(i, k));
      }
      spread = std::max(spread, hi - lo);
    }
    if (!(spread > 0.0)) spread = 1.0;
    const double off = MOVE_OFFSET * spread;
    bool moved = false;
    for (int i = PERSON_ONE ? 1 : 2; i <= N; ++i) {
      // Person i's own parameters as one vector: a(i), b(i, 1..NDIM), alpha(i).
      auto put = [&pc, own_alpha, i](SpaceParams& to, const double* v) {
        int k = 0;
        if (!pc.GSLPFLG) to.a(i) = v[k++];
        for (int d = 1; d <= pc.NDIM; ++d) to.b(i, d) = v[k++];
        if (own_alpha) to.alpha(i) = v[k];
      };
      auto take = [&pc, own_alpha, i](const SpaceParams& from) {
        std::vector<double> v;
        if (!pc.GSLPFLG) v.push_back(from.a(i));
        for (int d = 1; d <= pc.NDIM; ++d) v.push_back(from.b(i, d));
        if (own_alpha) v.push_back(from.alpha(i));
        return v;
      };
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
            if (std::isfinite(f)) places.emplace_back(f, take(trial));
          }
        }
      }
      // Equal values keep the order of the places, so the choice does not depend on the sort.
      std::stable_sort(places.begin(), places.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      SpaceParams work = prm;
      const SimplexObjective local = [&pc, &work, &put, i](const double* v, int, int) {
        put(work, v);
        return person_terms(pc, work, i);
      };
      double best_terms = here;
      std::vector<double> best_own;
      const std::size_t tries = std::min(places.size(), static_cast<std::size_t>(MOVE_TRIES));
      for (std::size_t t = 0; t < tries; ++t) {
        const std::vector<double>& v = places[t].second;
        std::vector<double> steps(v.size(), MOVE_STEP * spread);
        if (own_alpha) steps.back() = MOVE_STEP * std::max(std::fabs(v.back()), MOVE_STEP);
        auto [end, value] = simplex_from(local, v, steps, MOVE_FTOL, MOVE_EVALUATIONS);
        if (value < best_terms) {
          best_terms = value;
          best_own = std::move(end);
        }
      }
      if (best_own.empty()) continue;
      SpaceParams trial = prm;
      put(trial, best_own.data());
      std::vector<double> x = anchored(P, trial);
      const double f = P.value(x.data());
      if (f < FX - DESCENT_GAIN) {
        prm = params_of(P, x);
        X = std::move(x);
        FX = f;
        moved = true;
      }
    }
    if (!moved) break;
    descend(P, X, FX, ITER, MOVE_RUNS);
    if (!(FX < before - MOVE_GAIN)) break;
  }
  return FX < first;
}

namespace {

// Gradient steps stop at the likelihood's edges (a probability held at its
// bound is flat; with p below 1, |d|^p has a cusp wherever two persons share
// a coordinate, where minima often lie). From the best end (X, FX), rounds
// of the downhill simplex step across them, each from a fresh simplex of
// large steps (those of R's optim(method = "Nelder-Mead")), its best vertex
// handed to BFGS; the better end is kept. The simplex's random contraction
// is seeded by its count. True when the rounds lowered the value.
bool simplex_rounds(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS, Road road) {
  const int n = P.n;
  if (n < 1) return false;
  const SimplexObjective funk = [&P](const double* x, int, int) { return P.value(x); };
  const double first = FX;
  for (int round = 1; round <= ROUNDS; ++round) {
    double size = 0.0;
    for (double x : X) size = std::max(size, std::fabs(x));
    const std::vector<double> steps(X.size(), POLISH_SIZE * (size > 0.0 ? size : 1.0));
    const std::vector<double> start =
        simplex_from(funk, X, steps, POLISH_FTOL, std::min(POLISH_EVALUATIONS * n, POLISH_MOST)).first;
    const double before = FX;
    fit_from_keep_better(P, X, FX, ITER, start, road.runs, road.stop);
    if (!(FX < before - POLISH_GAIN * std::max(1.0, std::fabs(before)))) break;
  }
  return FX < first;
}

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
bool group_moves(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  if (N < 3) return false;
  const auto uN = static_cast<std::size_t>(N);
  const std::vector<std::vector<double>> dirs = sort_directions(pc.NDIM);
  const double first = FX;
  for (int round = 1; round <= ROUNDS; ++round) {
    const double before = FX;
    const SpaceParams prm = params_of(P, X);
    std::array<std::vector<std::pair<double, std::vector<double>>>, GROUP_KINDS> found;
    auto offer = [&](GroupMove kind, const SpaceParams& trial) {
      std::vector<double> x = anchored(P, trial);
      const double f = P.value(x.data());
      // A move that changes nothing (persons at one place) is no move.
      if (std::isfinite(f) && f != FX) found[kind].emplace_back(f, std::move(x));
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
    double best_f = FX - VALLEY_GAIN;
    for (auto& moves : found) {
      // Equal values keep the order of the moves, so the choice does not depend on the sort.
      std::stable_sort(moves.begin(), moves.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      const std::size_t tries = std::min(moves.size(), static_cast<std::size_t>(GROUP_TRIES));
      for (std::size_t k = 0; k < tries; ++k) {
        std::vector<double> y = std::move(moves[k].second);
        double fy = moves[k].first;
        descend(P, y, fy, ITER, GROUP_RUNS);
        if (fy < best_f) {
          best_f = fy;
          best_x = std::move(y);
        }
      }
    }
    if (best_x.empty()) break;
    X = std::move(best_x);
    FX = best_f;
    if (!(FX < before - GROUP_GAIN)) break;
  }
  return FX < first;
}

namespace {

// Basin hopping from the best end: KICKS times, the end is kicked and BFGS
// (at most RUNS runs) goes on from there; the kicked end is kept where it lowers
// the value by VALLEY_GAIN, and the next kick starts from the best end. The
// kicks take turns: a share KICK_SHARE of the persons (at least one; person
// 1 too, the positions then shifted back) drawn at random, each put at
// another person's place, drawn at random, give or take a normal draw of
// KICK_SIZE times the spread of the positions (the alphas kept: a row
// without ties refitted would start at 0, on the edge of the alpha's floor);
// or every position moved by a normal draw of KICK_SIZE times the spread. The
// draws come from the fit's own generator with a fixed seed. True when the
// kicks lowered the value.
bool kicks(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int KICKS, int RUNS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  if (N < 2) return false;
  Draws draws(KICK_SEED);
  const double first = FX;
  for (int kick = 0; kick < KICKS; ++kick) {
    SpaceParams prm = params_of(P, X);
    // The spread of the positions, vertical and horizontal apart.
    auto spread_along = [&](int d) {
      double lo = d == 0 ? prm.a(1) : prm.b(1, d), hi = lo;
      for (int i = 2; i <= N; ++i) {
        const double v = d == 0 ? prm.a(i) : prm.b(i, d);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      return hi > lo ? hi - lo : 1.0;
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
    std::vector<double> y = anchored(P, prm);
    double fy = P.value(y.data());
    descend(P, y, fy, ITER, RUNS);
    if (fy < FX - VALLEY_GAIN) {
      X = std::move(y);
      FX = fy;
    }
  }
  return FX < first;
}

// The end X stretched by FACTOR: every horizontal coordinate moved away from
// person 1's by FACTOR times its distance, each alpha times FACTOR^(1/p) (far
// out the distance term grows as the distance to the power 1/p, so the rows'
// probabilities stay near where they were).
std::vector<double> stretched(const SpaceProblem& P, const std::vector<double>& X, double FACTOR) {
  const SpaceNetwork& pc = P.net;
  SpaceParams prm = params_of(P, X);
  const double alpha_factor = std::pow(FACTOR, 1.0 / prm.P);
  for (int i = 1; i <= pc.N; ++i) {
    for (int d = 1; d <= pc.NDIM; ++d) prm.b(i, d) = prm.b(1, d) + FACTOR * (prm.b(i, d) - prm.b(1, d));
    prm.alpha(i) *= alpha_factor;
  }
  return moving_of(P, prm);
}

// The path of X stretched by 2^k, k = -STRETCH_IN..STRETCH_OUT, 0 left out
// (values that are not finite left out too): its lowest value and where it
// lies, the value at its far end, and the lowest of its first outward steps.
struct StretchPath {
  double lowest = std::numeric_limits<double>::infinity();
  std::vector<double> at;  // the stretched end at the lowest value
  bool inside = false;     // the lowest lies inside the path (not at its far end, within STRETCH_LIMIT_TOL)
  double far = std::numeric_limits<double>::infinity();
  double near_value = std::numeric_limits<double>::infinity();  // the lowest of the stretches by 2 to 2^STRETCH_NEAR
  std::vector<double> near_at;                                  // and where it lies
};

StretchPath stretch_path(const SpaceProblem& P, const std::vector<double>& X) {
  StretchPath path;
  if (P.net.N < 2) return path;
  for (int k = -STRETCH_IN; k <= STRETCH_OUT; ++k) {
    if (k == 0) continue;
    std::vector<double> y = stretched(P, X, std::ldexp(1.0, k));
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

// Steps along the scale of the whole end: while the lowest point of the
// stretch path lies inside it and below the end by VALLEY_GAIN, or (where the
// path falls on to its far end) the lowest of its first outward steps does,
// the end moves there and BFGS goes on (at most STRETCH_STEPS times). True
// when the value was lowered.
bool stretch_steps(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER) {
  const double first = FX;
  for (int step = 0; step < STRETCH_STEPS; ++step) {
    StretchPath path = stretch_path(P, X);
    std::vector<double> y;
    double fy = FX;
    if (path.inside && path.lowest < FX - VALLEY_GAIN) {
      y = std::move(path.at);
      fy = path.lowest;
    } else if (path.near_value < FX - VALLEY_GAIN) {
      y = std::move(path.near_at);
      fy = path.near_value;
    } else {
      break;
    }
    descend(P, y, fy, ITER, DESCENT_RUNS);
    X = std::move(y);
    FX = fy;
  }
  return FX < first;
}

// Stretches of the whole end: where the likelihood's minimum lies far out,
// its valleys run along the scale of the positions, and an end at too small
// a scale keeps persons where, further out, they would lie otherwise. From
// the best end, for each of STRETCH_FACTORS in turn, the end is stretched
// (stretched), BFGS goes on and then the single-person moves, person 1's
// included (at most ROUNDS passes; the first factor, 1, is those moves from
// the end itself); the end is kept where it lowers the value by VALLEY_GAIN,
// and the next stretch starts from the best end. Then the steps along the
// scale (stretch_steps) go on from the best end. The earlier single-person
// moves leave person 1 where it is, so the stages before this one take the
// path they took before it was added. True when the stretches lowered the
// value.
bool stretches(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS) {
  const SpaceNetwork& pc = P.net;
  if (pc.N < 2) return false;
  const double first = FX;
  for (double factor : STRETCH_FACTORS) {
    std::vector<double> y = stretched(P, X, factor);
    double fy = P.value(y.data());
    if (!std::isfinite(fy)) continue;
    descend(P, y, fy, ITER, DESCENT_RUNS);
    person_moves(P, y, fy, ITER, ROUNDS, /*PERSON_ONE=*/true);
    if (fy < FX - VALLEY_GAIN) {
      X = std::move(y);
      FX = fy;
    }
  }
  stretch_steps(P, X, FX, ITER);
  return FX < first;
}

}  // namespace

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
  for (int i = 1; i <= N; ++i) prm.alpha(i) = row_alpha(pc, prm, i);
}

double descent_slope(const SpaceProblem& P, const double* X) { return probe_edges(P, X).fall; }

// At the likelihood's edges gradient steps stall, and the best move may be
// along one parameter only. With p at most 1, |d|^p has a kink wherever two
// persons share a coordinate, and minima often lie there: a coordinate
// within CUSP_GAP (relative) of another person's is set to it where that
// lowers the value. Then the lowest of descent_slope's trial points (a
// single parameter, or a group of persons sharing a coordinate, moved) is
// taken where it lowers the value, and BFGS goes on; at most EDGE_ROUNDS
// rounds, while a round gains. True when the value was lowered.
bool edge_steps(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int RUNS) {
  const SpaceNetwork& pc = P.net;
  const int N = pc.N;
  const double first = FX;
  for (int round = 1; round <= EDGE_ROUNDS; ++round) {
    const double before = FX;
    SpaceParams prm = params_of(P, X);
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
          if (f < FX) {
            prm = trial;
            X = x;
            FX = f;
          }
        }
      }
    }
    EdgeProbe probe = probe_edges(P, X.data());
    if (probe.best < FX) {
      // Along the best trial point's move, the step doubles while the value falls.
      std::vector<double> y = probe.at;
      for (int grow = 0; grow < EDGE_GROWTHS; ++grow) {
        probe.step *= 2.0;
        for (std::size_t k = 0; k < y.size(); ++k)
          if (probe.along[k] != 0.0) y[k] = X[k] + probe.step * probe.along[k];
        const double f = P.value(y.data());
        if (!(f < probe.best)) break;
        probe.best = f;
        probe.at = y;
      }
      X = probe.at;
      FX = probe.best;
    }
    if (!(FX < before)) break;
    descend(P, X, FX, ITER, RUNS);
  }
  return FX < first;
}


namespace {

// The start of either road: after the conjugate gradients (AFTER_CG) an end
// that is not a minimum by the test STOP goes on by BFGS, and BFGS also runs
// from START (the better end kept); an end above the null model goes on from
// the null model's values.
void hand_over(const SpaceProblem& P, SpaceFitReport& r, bool AFTER_CG, const std::vector<double>& START,
               StopTest STOP) {
  const double slope = STOP == StopTest::GRADIENT ? gradient_slope(P, r.end.data())
                                                  : probe_edges(P, r.end.data(), /*SHARED=*/false).fall;
  r.handed = AFTER_CG && !(slope <= SPACE_GRADIENT_BOUND);
  if (r.handed) {
    descend(P, r.end, r.value, r.iterations, DESCENT_RUNS, STOP);
    fit_from_keep_better(P, r.end, r.value, r.iterations, START, DESCENT_RUNS, STOP);
  }
  SpaceParams null_prm = P.base;
  null_model(P.net, null_prm, P.pvalue);
  const std::vector<double> null_moving = moving_of(P, null_prm);
  const double null_value = P.value(null_moving.data());
  r.from_null = r.value > null_value;
  if (r.from_null) {
    r.end = null_moving;
    r.value = null_value;
    descend(P, r.end, r.value, r.iterations, DESCENT_RUNS, STOP);
  }
}

// The first road of a fit, the one it took before the random starts,
// single-person moves and edge steps were added: the hand-over, BFGS fits
// from the spread starts and rounds of the downhill simplex, every BFGS fit
// standing where the analytic gradient's largest entry is within the bound.
// Its end is kept among the candidates, so no fit ends above it.
void first_road(const SpaceProblem& P, SpaceFitReport& r, bool AFTER_CG, const std::vector<double>& START) {
  const Road road{FIRST_ROAD_RUNS, StopTest::GRADIENT};
  hand_over(P, r, AFTER_CG, START, road.stop);
  const double before_spread = r.value;
  Runners runners;
  spread_starts(P, r.end, r.value, r.iterations, START, runners, road);
  // The best extra start goes on as far as the hand-over does.
  if (r.value < before_spread) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS, road.stop);
  r.polished = simplex_rounds(P, r.end, r.value, r.iterations, POLISH_ROUNDS, road);
  if (r.polished) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS, road.stop);
}

// The last rounds of a fit from its end R: steps across the edges, then a
// BFGS run to optim's rule; while that run gains more than SPACE_BFGS_GAIN
// the fit goes on from the run's end (more edge steps, BFGS), at most
// FINAL_ROUNDS times. Records what the last run gained.
void final_rounds(const SpaceProblem& P, SpaceFitReport& r, int EDGE_RUNS) {
  for (int round = 1;; ++round) {
    if (edge_steps(P, r.end, r.value, r.iterations, EDGE_RUNS)) r.edged = true;
    std::vector<double> y = r.end;
    const BfgsOutcome out = variable_metric(y, P.value, P.gradient, SPACE_BFGS_RELTOL, SPACE_BFGS_MAXIT);
    r.iterations += out.iterations;
    r.bfgs_gain = r.value - out.value;
    if (!(r.bfgs_gain > SPACE_BFGS_GAIN)) break;
    r.end = y;
    r.value = out.value;
    r.went_on = true;
    if (round == FINAL_ROUNDS) break;
    descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  }
}

}  // namespace

SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START) {
  SpaceFitReport first;
  first.end = END;
  first.value = VALUE;
  first_road(P, first, AFTER_CG, START);
  SpaceFitReport r;
  r.end = END;
  r.value = VALUE;
  r.iterations = ITERATIONS;
  hand_over(P, r, AFTER_CG, START, StopTest::SLOPE);
  const double before_spread = r.value;
  Runners runners;
  runners.offer(r.value, r.end);
  spread_starts(P, r.end, r.value, r.iterations, START, runners, Road{});
  random_starts(P, r.end, r.value, r.iterations, runners);
  // The best extra start goes on as far as the hand-over does.
  if (r.value < before_spread) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  const double work = fit_work(P);
  const bool large = work > LARGE_WORK;
  const int move_rounds = large ? LARGE_MOVE_ROUNDS : MOVE_ROUNDS;
  const double before_moves = r.value;
  person_moves(P, r.end, r.value, r.iterations, move_rounds, /*PERSON_ONE=*/false);
  // The runners-up in other valleys go on as far, and move persons too.
  const std::size_t move_starts = static_cast<std::size_t>(large ? LARGE_MOVE_STARTS : MOVE_STARTS);
  for (std::size_t k = 1; k < std::min(runners.ends().size(), move_starts); ++k) {
    std::vector<double> y = runners.ends()[k].second;
    double fy = runners.ends()[k].first;
    descend(P, y, fy, r.iterations, DESCENT_RUNS);
    person_moves(P, y, fy, r.iterations, move_rounds, /*PERSON_ONE=*/false);
    if (fy < r.value) {
      r.end = y;
      r.value = fy;
    }
  }
  r.moved = r.value < before_moves;
  r.polished = simplex_rounds(P, r.end, r.value, r.iterations, large ? LARGE_POLISH_ROUNDS : POLISH_ROUNDS, Road{});
  if (r.polished) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  // The lower of the two roads' ends goes on.
  r.iterations += first.iterations;
  r.handed = r.handed || first.handed;
  r.from_null = r.from_null || first.from_null;
  if (first.value < r.value) {
    r.end = first.end;
    r.value = first.value;
    r.polished = first.polished;
    r.moved = false;
  }
  // Steps across the edges, then a BFGS run from the end to optim's rule: the
  // end stands only where that run gains at most SPACE_BFGS_GAIN; otherwise
  // the fit goes on from the run's end. Persons that drift ever further out
  // (no finite minimum) keep the runs gaining: the rounds end at FINAL_ROUNDS.
  const double spread_before = spread_of(P, r.end);
  const int edge_runs = large ? LARGE_EDGE_RUNS : DESCENT_RUNS;
  final_rounds(P, r, edge_runs);
  // From that end (which stays the candidate: the stages below only ever
  // replace it by a lower one), moves of many persons at once and basin
  // hopping look for lower valleys; where they gain, the steps across the
  // edges and the BFGS runs to optim's rule go on from their end.
  const double before_valleys = r.value;
  r.regrouped = group_moves(P, r.end, r.value, r.iterations, large ? LARGE_GROUP_ROUNDS : GROUP_ROUNDS);
  // The runners-up (the best end's own valley left out) go on as far as a fit does.
  const double ends = std::clamp(RUNNERS_WORK / work, static_cast<double>(RUNNERS_FEWEST),
                                static_cast<double>(RUNNERS_MORE));
  const std::size_t more = std::min(runners.more().size(), static_cast<std::size_t>(ends));
  for (std::size_t k = 1; k < more; ++k) {
    std::vector<double> y = runners.more()[k].second;
    double fy = runners.more()[k].first;
    descend(P, y, fy, r.iterations, DESCENT_RUNS);
    if (fy < r.value - VALLEY_GAIN) {
      r.end = y;
      r.value = fy;
      r.runners_up = true;
    }
  }
  const int kick_count = static_cast<int>(std::clamp(KICK_WORK / work, static_cast<double>(KICK_FEWEST),
                                                    static_cast<double>(large ? LARGE_KICKS : KICK_MOST)));
  r.kicked = kicks(P, r.end, r.value, r.iterations, kick_count, large ? LARGE_EDGE_RUNS : KICK_RUNS);
  if (r.value < before_valleys) final_rounds(P, r, edge_runs);
  // The stretches start from that end, so their end is judged against it
  // after the last BFGS runs (which may carry drifting persons further out).
  r.stretched = stretches(P, r.end, r.value, r.iterations, move_rounds);
  if (r.stretched) {
    final_rounds(P, r, edge_runs);
    // Those rounds can end where a stretch lowers the value again.
    if (stretch_steps(P, r.end, r.value, r.iterations)) final_rounds(P, r, edge_runs);
  }
  r.slope = descent_slope(P, r.end.data());
  const StretchPath path = stretch_path(P, r.end);
  r.stretch_gain = std::isfinite(path.lowest) ? std::max(0.0, r.value - path.lowest) : 0.0;
  // The value falls on along the stretch path to a limit below the end: the
  // persons drift ever further out along it.
  const bool outward = !path.inside && r.stretch_gain > SPACE_BFGS_GAIN;
  // A network that falls apart into groups with no tie between them has no
  // finite minimum, whatever the end looks like: far out its slopes are tiny.
  const bool apart = falls_apart(P.net);
  r.converged = !apart && r.slope <= SPACE_GRADIENT_BOUND && !(r.bfgs_gain > SPACE_BFGS_GAIN) &&
                !(r.stretch_gain > SPACE_BFGS_GAIN);
  r.drifting = apart || outward || (!r.converged && r.went_on && spread_of(P, r.end) > spread_before);
  return r;
}

}  // namespace kebo
