#include "spatial/space_strategy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
constexpr int SPREAD_RUNS = 10;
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
    if (!(gain >= DESCENT_GAIN) || largest_slope(P, X.data()) <= SPACE_GRADIENT_BOUND) return;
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

// One extra start: the alphas of PRM refitted, a BFGS fit from there.
void spread_fit(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, SpaceParams prm) {
  dichotomous_alphas(prm);
  fit_from_keep_better(P, X, FX, ITER, moving_of(P, prm), SPREAD_RUNS);
}

// BFGS fits from spread copies of START (every vertical and horizontal
// position's distance from person 1's times each of SPREAD_FACTORS, the
// alphas refitted to the rows' ties), from evenly spread positions, other
// powers and reshaped dimensions; the best end is kept in (X, FX).
void spread_starts(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER,
                   const std::vector<double>& START) {
  const PeckCom& pc = PECKCOM;
  const SpaceParams base = params_of(P, START);
  for (double factor : SPREAD_FACTORS) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.NPERS; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + factor * (base.a(i) - base.a(1));
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + factor * (base.b(i, k) - base.b(1, k));
    }
    spread_fit(P, X, FX, ITER, prm);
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
    spread_fit(P, X, FX, ITER, prm);
  }
  if (!P.fixp) {
    for (double power : SPREAD_POWERS) {
      SpaceParams prm = base;
      prm.P = power;
      spread_fit(P, X, FX, ITER, prm);
    }
  }
  // With two dimensions or more, also shapes other than the start's: one
  // dimension at a time flattened, or stretched by the largest factor.
  if (pc.NDIM < 2) return;
  for (int d = 1; d <= pc.NDIM; ++d) {
    for (double factor : {0.0, SPREAD_FACTORS.back()}) {
      SpaceParams prm = base;
      for (int i = 2; i <= pc.NPERS; ++i) prm.b(i, d) = base.b(1, d) + factor * (base.b(i, d) - base.b(1, d));
      spread_fit(P, X, FX, ITER, prm);
    }
  }
}

// Gradient steps stop at the likelihood's edges (a probability held at its
// bound is flat; with p below 1, |d|^p has a cusp wherever two persons share
// a coordinate, where minima often lie). From the best end (X, FX), rounds
// of the downhill simplex step across them, each from a fresh simplex of
// large steps (those of R's optim(method = "Nelder-Mead")), its best vertex
// handed to BFGS; the better end is kept. The simplex's random contraction
// is seeded by its count. True when the rounds lowered the value.
bool simplex_rounds(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER) {
  const int n = P.n;
  if (n < 1) return false;
  const auto un = static_cast<std::size_t>(n);
  const int ld = n + 1;
  auto cell = [ld](int vertex, int k) {
    return static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld);
  };
  std::vector<double> S(static_cast<std::size_t>(ld) * un), Y(static_cast<std::size_t>(ld)),
      PARAMV(static_cast<std::size_t>(ld));
  const SimplexObjective funk = [&P](const double* x, int, int) { return P.value(x); };
  SimplexHooks quiet;
  const double first = FX;
  for (int round = 1; round <= POLISH_ROUNDS; ++round) {
    double size = 0.0;
    for (std::size_t k = 0; k < un; ++k) size = std::max(size, std::fabs(X[k]));
    size = POLISH_SIZE * (size > 0.0 ? size : 1.0);
    for (int i = 1; i <= n + 1; ++i) {
      for (int k = 1; k <= n; ++k) {
        const double x = X[static_cast<std::size_t>(k - 1)];
        S[cell(i, k)] = i == k ? x + size : x;
        PARAMV[static_cast<std::size_t>(k - 1)] = S[cell(i, k)];
      }
      Y[static_cast<std::size_t>(i - 1)] = funk(PARAMV.data(), 0, 0);
    }
    SimplexReport report;
    nelder_mead(S.data(), Y.data(), ld, n, POLISH_FTOL, funk, std::min(POLISH_EVALUATIONS * n, POLISH_MOST), 0, 0, PARAMV.data(),
                /*HOLDLAST=*/false, /*OVERFLOWCHK=*/false, /*POSONLY=*/false, /*POSCLAMP=*/false, quiet, report);
    int best = 1;
    for (int i = 2; i <= n + 1; ++i)
      if (Y[static_cast<std::size_t>(i - 1)] < Y[static_cast<std::size_t>(best - 1)]) best = i;
    std::vector<double> start(un);
    for (int k = 1; k <= n; ++k) start[static_cast<std::size_t>(k - 1)] = S[cell(best, k)];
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
  std::vector<double> ties(static_cast<std::size_t>(N), 0.0), sum(ties), top(ties);
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= N; ++j) {
      if (!scored(pc, i, j)) continue;
      const double c = pair_scale(pc, prm, i, j);
      sum[at] += c;
      top[at] = std::max(top[at], c);
      if (pc.matrix(i, j) == 1) ties[at] += 1.0;
    }
  }
  auto capped = [](double alpha, double largest) {
    return largest > 0.0 ? std::min(alpha, START_PROB_CAP / largest) : alpha;
  };
  if (pc.INDBFLG) {
    double t = 0.0, c = 0.0, largest = 0.0;
    for (int i = 1; i <= N; ++i) {
      const auto at = static_cast<std::size_t>(i - 1);
      t += ties[at];
      c += sum[at];
      largest = std::max(largest, top[at]);
    }
    if (c > 0.0) {
      const double alpha = capped(t / c, largest);
      for (int i = 1; i <= N; ++i) prm.alpha(i) = alpha;
    }
    return;
  }
  for (int i = 1; i <= N; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    if (sum[at] > 0.0) prm.alpha(i) = capped(ties[at] / sum[at], top[at]);
  }
}

double largest_slope(const SpaceProblem& P, const double* X) {
  std::vector<double> g(static_cast<std::size_t>(P.n), 0.0);
  P.gradient(X, g.data());
  double largest = 0.0;
  for (double v : g) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::infinity();
    largest = std::max(largest, std::fabs(v));
  }
  return largest;
}

SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START) {
  SpaceFitReport r;
  r.end = END;
  r.value = VALUE;
  r.iterations = ITERATIONS;
  r.handed = AFTER_CG && !(largest_slope(P, END.data()) <= SPACE_GRADIENT_BOUND);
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
  spread_starts(P, r.end, r.value, r.iterations, START);
  // The best extra start goes on as far as the hand-over does.
  if (r.value < before_spread) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  r.polished = simplex_rounds(P, r.end, r.value, r.iterations);
  if (r.polished) descend(P, r.end, r.value, r.iterations, DESCENT_RUNS);
  r.slope = largest_slope(P, r.end.data());
  r.converged = r.slope <= SPACE_GRADIENT_BOUND;
  return r;
}

}  // namespace kebo
