#include "spatial/space_strategy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "fit/nelder_mead.h"
#include "spatial/space_bfgs.h"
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

// The scored cells of the dichotomous version: codes 0, 1 and 2, the
// diagonal only when it is fitted.
bool scored(const PeckCom& pc, int i, int j) {
  if (i == j && pc.BFIXFLG) return false;
  const int m = pc.matrix(i, j);
  return m == 0 || m == 1 || m == 2;
}

// The tie probability of pair (i, j) over the expansiveness at the positions
// of PRM: L(a(i) - a(j)) / (1 + (1 + S)^(1/p^2)), times DELTA on the diagonal.
double pair_scale(const PeckCom& pc, const SpaceParams& prm, int i, int j) {
  double B = 1.0;
  if (!pc.GSLPFLG) {
    const double d = prm.a(i) - prm.a(j);
    B = d >= 0.0 ? 1.0 / (1.0 + std::exp(-d)) : std::exp(d) / (1.0 + std::exp(d));
  }
  double S = 0.0;
  for (int k = 1; k <= pc.NDIM; ++k) S += std::pow(std::fabs(prm.b(i, k) - prm.b(j, k)), prm.P);
  double c = B / (1.0 + std::pow(1.0 + S, 1.0 / (prm.P * prm.P)));
  if (i == j) c *= prm.delta(i);
  return c;
}

// The null model inside the spatial one: all positions at person 1's (so
// every pair has the same vertical and distance terms) and alpha(i) giving
// row i its share of ties (one alpha: the share of all rows); the diagonal
// parameter, when fitted, gives the diagonal its share.
void null_model(SpaceParams& prm, double PFIX) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  for (int i = 1; i <= N; ++i) {
    prm.a(i) = 1.0;
    for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = 1.0;
    prm.delta(i) = 1.0;
  }
  prm.P = PFIX;
  const double c0 = pair_scale(pc, prm, 1, 2);
  double all_ties = 0.0, all_cells = 0.0;
  std::vector<double> ties(static_cast<std::size_t>(N), 0.0), cells(ties);
  double diag_ties = 0.0, diag_scale = 0.0;
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= N; ++j) {
      if (i == j || !scored(pc, i, j)) continue;
      cells[at] += 1.0;
      if (pc.matrix(i, j) == 1) ties[at] += 1.0;
    }
    all_ties += ties[at];
    all_cells += cells[at];
  }
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    const double share = pc.INDBFLG ? (all_cells > 0.0 ? all_ties / all_cells : 0.0)
                                    : (cells[at] > 0.0 ? ties[at] / cells[at] : 0.0);
    prm.alpha(i) = share / c0;
    if (scored(pc, i, i)) {
      diag_scale += std::max(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT) * c0;
      if (pc.matrix(i, i) == 1) diag_ties += 1.0;
    }
  }
  if (!pc.BFIXFLG) {
    const double delta = diag_scale > 0.0 ? diag_ties / diag_scale : 1.0;
    for (int i = 1; i <= N; ++i) prm.delta(i) = delta;
  }
}

// The moving vector of the person arrays PRM.
std::vector<double> moving_of(const SpaceProblem& P, const SpaceParams& prm) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0), x(static_cast<std::size_t>(P.n), 0.0);
  PARAMFOLD2(prm, packed.data());
  P.reduce(packed.data(), x.data());
  return x;
}

// The person arrays of the moving vector X.
SpaceParams params_of(const SpaceProblem& P, const std::vector<double>& X) {
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), 0.0);
  P.expand(X.data(), packed.data());
  SpaceParams prm = P.base;
  PARAMUNFOLD2(prm, packed.data());
  return prm;
}

// What the one-sided differences of descent_slope found at a point: the
// largest fall per unit step, and the lowest value among the trial points
// and where it lies (empty when no trial point was evaluated).
struct EdgeProbe {
  double fall = 0.0;
  double best = std::numeric_limits<double>::infinity();
  std::vector<double> at;
  std::size_t along = 0;  // the parameter the best trial point moved
  double step = 0.0;      // and by how much
};

EdgeProbe probe_edges(const SpaceProblem& P, const double* X) {
  const auto n = static_cast<std::size_t>(P.n);
  EdgeProbe probe;
  std::vector<double> g(n, 0.0);
  P.gradient(X, g.data());
  std::vector<double> y(X, X + n);
  double f0 = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t k = 0; k < n; ++k) {
    if (std::fabs(g[k]) <= SPACE_GRADIENT_BOUND) continue;
    if (std::isnan(f0)) f0 = P.value(X);
    // The fall each way: the least, over the steps, of the fall per unit step.
    std::array<double, 2> fall = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double h = EDGE_STEP * std::max(1.0, std::fabs(X[k]));
    for (int m = 0; m < EDGE_STEPS; ++m, h *= EDGE_STEP_GROWTH) {
      for (std::size_t way = 0; way < 2; ++way) {
        y[k] = way == 0 ? X[k] + h : X[k] - h;
        const double f = P.value(y.data());
        if (f < probe.best) {
          probe.best = f;
          probe.at = y;
          probe.along = k;
          probe.step = y[k] - X[k];
        }
        // A value that is not finite (an overflow) is no fall.
        fall[way] = std::min(fall[way], std::isfinite(f) ? (f0 - f) / h : 0.0);
      }
    }
    y[k] = X[k];
    const double most = std::max({0.0, fall[0], fall[1]});
    if (!std::isfinite(most)) {
      probe.fall = std::numeric_limits<double>::infinity();
      continue;
    }
    probe.fall = std::max(probe.fall, most);
  }
  return probe;
}

// The size of a fit as the extra starts and the large-fit limits reckon it:
// pairs times moving parameters.
double fit_work(const SpaceProblem& P) {
  return static_cast<double>(PECKCOM.NPERS) * PECKCOM.NPERS * std::max(P.n, 1);
}

// BFGS runs from X (objective FX; both in/out, the better end kept): the
// first to optim's rule; while the gradient test fails, more from a fresh
// metric, as long as a run gains at least DESCENT_GAIN, at most RUNS: after a
// run cut off at its iteration limit, by the same rule; after one that
// stopped by its rule, by the finer rule, once. Adds the iterations to ITER.
void descend(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int RUNS) {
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
    if (!(gain >= DESCENT_GAIN) || descent_slope(P, X.data()) <= SPACE_GRADIENT_BOUND) return;
    if (!out.limit) {
      if (reltol == FINE_RELTOL) return;
      reltol = FINE_RELTOL;
    }
  }
}

// A BFGS fit from START; its end replaces (X, FX) when better.
void fit_from_keep_better(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER,
                          const std::vector<double>& START, int RUNS) {
  std::vector<double> y = START;
  double fy = P.value(y.data());
  descend(P, y, fy, ITER, RUNS);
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
    if (!std::isfinite(f)) return;
    for (const auto& e : ends_)
      if (std::fabs(e.first - f) <= RUNNER_GAP) return;
    ends_.emplace_back(f, x);
    std::stable_sort(ends_.begin(), ends_.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    if (ends_.size() > static_cast<std::size_t>(MOVE_STARTS)) ends_.pop_back();
  }
  const std::vector<std::pair<double, std::vector<double>>>& ends() const { return ends_; }

 private:
  std::vector<std::pair<double, std::vector<double>>> ends_;
};

// One extra start: the alphas of PRM refitted, a BFGS fit from there; its
// end replaces (X, FX) when better and is offered to RUNNERS.
void spread_fit(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, SpaceParams prm,
                Runners& runners) {
  dichotomous_alphas(prm);
  std::vector<double> y = moving_of(P, prm);
  double fy = P.value(y.data());
  descend(P, y, fy, ITER, SPREAD_RUNS);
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
                   const std::vector<double>& START, Runners& runners) {
  const PeckCom& pc = PECKCOM;
  const SpaceParams base = params_of(P, START);
  for (double factor : SPREAD_FACTORS) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.NPERS; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + factor * (base.a(i) - base.a(1));
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + factor * (base.b(i, k) - base.b(1, k));
    }
    spread_fit(P, X, FX, ITER, prm, runners);
  }
  // Positions spread evenly over [0, 2] by a low-discrepancy (Halton) sequence,
  // one base per coordinate: shapes unlike the start's, with no draws.
  for (int round = 0; round < SPREAD_HALTON_STARTS; ++round) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.NPERS; ++i) {
      const int index = round * pc.NPERS + i;
      if (!pc.GSLPFLG) prm.a(i) = 2.0 * halton(index, HALTON_BASES[0]);
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = 2.0 * halton(index, HALTON_BASES[static_cast<std::size_t>(k)]);
    }
    spread_fit(P, X, FX, ITER, prm, runners);
  }
  if (!P.fixp) {
    for (double power : SPREAD_POWERS) {
      SpaceParams prm = base;
      prm.P = power;
      spread_fit(P, X, FX, ITER, prm, runners);
    }
  }
  // With two dimensions or more, also shapes other than the start's: one
  // dimension at a time flattened, or stretched by the largest factor.
  if (pc.NDIM < 2) return;
  for (int d = 1; d <= pc.NDIM; ++d) {
    for (double factor : {0.0, SPREAD_FACTORS.back()}) {
      SpaceParams prm = base;
      for (int i = 2; i <= pc.NPERS; ++i) prm.b(i, d) = base.b(1, d) + factor * (base.b(i, d) - base.b(1, d));
      spread_fit(P, X, FX, ITER, prm, runners);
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
  const PeckCom& pc = PECKCOM;
  const double work = fit_work(P);
  const int starts = static_cast<int>(std::clamp(RANDOM_WORK / work, static_cast<double>(RANDOM_FEWEST),
                                                 static_cast<double>(RANDOM_MOST)));
  Draws draws(RANDOM_SEED);
  const SpaceParams base = params_of(P, X);
  for (int s = 0; s < starts; ++s) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.NPERS; ++i) {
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

RowShare row_share(const SpaceParams& prm, int I) {
  const PeckCom& pc = PECKCOM;
  RowShare r;
  for (int j = 1; j <= pc.NPERS; ++j) {
    if (!scored(pc, I, j)) continue;
    const double c = pair_scale(pc, prm, I, j);
    r.sum += c;
    r.top = std::max(r.top, c);
    if (pc.matrix(I, j) == 1) r.ties += 1.0;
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
double row_alpha(const SpaceParams& prm, int I) {
  const RowShare r = row_share(prm, I);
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
double person_terms(const SpaceParams& prm, int I) {
  const PeckCom& pc = PECKCOM;
  double sum = 0.0;
  auto term = [&](int i, int j) {
    if (!scored(pc, i, j)) return;
    const double A = prm.alpha(i) > 0.0 ? prm.alpha(i) : SPACE_ALPHA_FLOOR_DICHOT;
    const double pr = std::clamp(A * pair_scale(pc, prm, i, j), SPACE_PROB_BOUND, 1.0 - SPACE_PROB_BOUND);
    sum -= pc.matrix(i, j) == 1 ? std::log(pr) : std::log(1.0 - pr);
  };
  for (int j = 1; j <= pc.NPERS; ++j) {
    term(I, j);
    if (j != I) term(j, I);
  }
  return sum;
}

// Single-person moves. Many valleys differ by where one person lies (in
// which cluster, on which side of another), and gradient steps cannot carry
// a person across. Each person in turn (person 1 is the reference and stays)
// is tried at every other person's place, a little off it, with its alpha
// as it was and refitted to its row. The MOVE_TRIES places whose terms
// (person_terms) are lowest go on by the downhill simplex over the person's
// own parameters (vertical position, horizontal positions, alpha) on those
// terms alone; the best end is kept where the whole objective is lower by
// DESCENT_GAIN. A pass that moved anyone goes on by BFGS; passes repeat while
// they gain MOVE_GAIN. True when the moves lowered the value.
bool person_moves(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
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
    for (int i = 2; i <= N; ++i) {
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
      const double here = person_terms(prm, i);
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
            if (refit == 1) trial.alpha(i) = row_alpha(trial, i);
            const double f = person_terms(trial, i);
            if (std::isfinite(f)) places.emplace_back(f, take(trial));
          }
        }
      }
      // Equal values keep the order of the places, so the choice does not depend on the sort.
      std::stable_sort(places.begin(), places.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      SpaceParams work = prm;
      const SimplexObjective local = [&work, &put, i](const double* v, int, int) {
        put(work, v);
        return person_terms(work, i);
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
      std::vector<double> x = moving_of(P, trial);
      const double f = P.value(x.data());
      if (f < FX - DESCENT_GAIN) {
        prm = trial;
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

// At the likelihood's edges gradient steps stall, and the best move may be
// along one parameter only. With p at most 1, |d|^p has a kink wherever two
// persons share a coordinate, and minima often lie there: a coordinate
// within CUSP_GAP (relative) of another person's is set to it where that
// lowers the value. Then the lowest of descent_slope's trial points is taken
// where it lowers the value, and BFGS goes on; at most EDGE_ROUNDS rounds,
// while a round gains. True when the value was lowered.
bool edge_steps(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int RUNS) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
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
      // Along the best trial point's parameter, the step doubles while the value falls.
      std::vector<double> y = probe.at;
      for (int grow = 0; grow < EDGE_GROWTHS; ++grow) {
        probe.step *= 2.0;
        y[probe.along] = X[probe.along] + probe.step;
        const double f = P.value(y.data());
        if (!(f < probe.best)) break;
        probe.best = f;
        probe.at[probe.along] = y[probe.along];
      }
      X = probe.at;
      FX = probe.best;
    }
    if (!(FX < before)) break;
    descend(P, X, FX, ITER, RUNS);
  }
  return FX < first;
}

// Gradient steps stop at the likelihood's edges (a probability held at its
// bound is flat; with p below 1, |d|^p has a cusp wherever two persons share
// a coordinate, where minima often lie). From the best end (X, FX), rounds
// of the downhill simplex step across them, each from a fresh simplex of
// large steps (those of R's optim(method = "Nelder-Mead")), its best vertex
// handed to BFGS; the better end is kept. The simplex's random contraction
// is seeded by its count. True when the rounds lowered the value.
bool simplex_rounds(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS) {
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
    fit_from_keep_better(P, X, FX, ITER, start, SPREAD_RUNS);
    if (!(FX < before - POLISH_GAIN * std::max(1.0, std::fabs(before)))) break;
  }
  return FX < first;
}

}  // namespace

void dichotomous_alphas(SpaceParams& prm) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  if (pc.INDBFLG) {
    double t = 0.0, c = 0.0, largest = 0.0;
    for (int i = 1; i <= N; ++i) {
      const RowShare r = row_share(prm, i);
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
  for (int i = 1; i <= N; ++i) prm.alpha(i) = row_alpha(prm, i);
}

double descent_slope(const SpaceProblem& P, const double* X) { return probe_edges(P, X).fall; }

SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START) {
  SpaceFitReport r;
  r.end = END;
  r.value = VALUE;
  r.iterations = ITERATIONS;
  r.handed = AFTER_CG && !(descent_slope(P, END.data()) <= SPACE_GRADIENT_BOUND);
  if (r.handed) {
    descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
    fit_from_keep_better(P, r.end, r.value, r.iterations, START, DESCENT_RUNS);
  }
  SpaceParams null_prm = P.base;
  null_model(null_prm, P.pvalue);
  const std::vector<double> null_moving = moving_of(P, null_prm);
  const double null_value = P.value(null_moving.data());
  r.from_null = r.value > null_value;
  if (r.from_null) {
    r.end = null_moving;
    r.value = null_value;
    descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  }
  const double before_spread = r.value;
  Runners runners;
  runners.offer(r.value, r.end);
  spread_starts(P, r.end, r.value, r.iterations, START, runners);
  random_starts(P, r.end, r.value, r.iterations, runners);
  // The best extra start goes on as far as the hand-over does.
  if (r.value < before_spread) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  const double work = fit_work(P);
  const bool large = work > LARGE_WORK;
  const int move_rounds = large ? LARGE_MOVE_ROUNDS : MOVE_ROUNDS;
  const double before_moves = r.value;
  person_moves(P, r.end, r.value, r.iterations, move_rounds);
  // The runners-up in other valleys go on as far, and move persons too.
  const std::size_t move_starts = static_cast<std::size_t>(large ? LARGE_MOVE_STARTS : MOVE_STARTS);
  for (std::size_t k = 1; k < std::min(runners.ends().size(), move_starts); ++k) {
    std::vector<double> y = runners.ends()[k].second;
    double fy = runners.ends()[k].first;
    descend(P, y, fy, r.iterations, DESCENT_RUNS);
    person_moves(P, y, fy, r.iterations, move_rounds);
    if (fy < r.value) {
      r.end = y;
      r.value = fy;
    }
  }
  r.moved = r.value < before_moves;
  r.polished = simplex_rounds(P, r.end, r.value, r.iterations, large ? LARGE_POLISH_ROUNDS : POLISH_ROUNDS);
  if (r.polished) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  r.edged = edge_steps(P, r.end, r.value, r.iterations, large ? LARGE_EDGE_RUNS : DESCENT_RUNS);
  r.slope = descent_slope(P, r.end.data());
  r.converged = r.slope <= SPACE_GRADIENT_BOUND;
  return r;
}

}  // namespace kebo
