#include "spatial/space_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/questions.h"
#include "describe/mds.h"
#include "fit/nelder_mead.h"
#include "fit/simplex.h"
#include "matrix/printers.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "spatial/space_bfgs.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_report.h"
#include "status/conjugate_dialogue.h"
#include "status/person_scores.h"
#include "status/stores.h"

namespace kebo {

namespace {

// A vertical start value nearer 0 than this (single-precision 0.001) is moved to +-0.01.
constexpr double NEAR_ZERO_START = static_cast<double>(0.001f);
constexpr double MOVED_START = 0.01;
// The conjugate gradients' stopping tolerance, that of the status models.
constexpr double SPACE_CG_FTOL = 1.0E-10;
// The simplex's "previous best" before its first run.
constexpr double NO_PREVIOUS_BEST = 99999999.0;
// The simplex's row extent and its vertex table's leading dimension.
constexpr int SPACE_SIMPLEX_MAXPAR = 698;
constexpr int SPACE_SIMPLEX_LD = 700;
// Dichotomous data: the largest tie probability of a row at the start values
// (so that no probability starts at its bound, where its derivative is 0).
constexpr double START_PROB_CAP = 0.9;
// A fit is near a minimum when moving no single parameter a little either
// way lowers the value faster than this times max(1, |value|).
constexpr double SPACE_GRAD_TOL = 1.0E-3;
// The one-sided steps of the test for a minimum, relative to the parameter.
constexpr double DESCENT_STEP = 1.0E-7;
// The step of the smoothed gradient (that of optim's numerical gradient).
constexpr double SMOOTH_STEP = 1.0E-3;
// The relative gain below which the variable-metric steps stop.
constexpr double SPACE_BFGS_RELTOL = 1.0E-12;
// Runs of the variable-metric steps (each from a fresh metric), at most.
constexpr int SPACE_BFGS_ROUNDS = 10;
// Dichotomous data: the factors by which the extra starts spread the start
// positions about person 1's, and the largest number of moving parameters for
// which they are tried (each start costs a full variable-metric fit).
constexpr std::array<double, 8> SPREAD_FACTORS = {-1.0, 0.5, 2.0, 4.0, -0.5, -2.0, 8.0, 64.0};
constexpr int SPREAD_MAX_MOVING = 60;
// The number of extra starts from evenly spread positions, and the prime bases
// of their coordinates (vertical first).
constexpr int SPREAD_HALTON_STARTS = 4;
constexpr std::array<int, SPACE_MAXDIM + 1> HALTON_BASES = {2, 3, 5, 7, 11, 13};
// p free: the powers of the extra starts that keep the start's positions.
constexpr std::array<double, 2> SPREAD_POWERS = {1.0, 3.0};
// Dichotomous data: rounds of the downhill simplex from the best end, at most
// POLISH_ROUNDS, each with at most POLISH_EVALUATIONS evaluations per moving
// parameter and the stopping tolerance POLISH_FTOL; each vertex of a starting
// simplex moves one parameter by POLISH_SIZE times the largest parameter's
// size. The rounds stop when one lowers the value by less than POLISH_GAIN
// times max(1, |value|).
constexpr int POLISH_ROUNDS = 10;
constexpr int POLISH_EVALUATIONS = 100;
constexpr double POLISH_FTOL = 1.0E-10;
constexpr double POLISH_SIZE = 0.1;
constexpr double POLISH_GAIN = 1.0E-6;
// Dichotomous data, conjugate gradients: the value of a point whose vertical
// positions overflow without handling, a wall the line searches stay behind.
constexpr double OVERFLOW_WALL = 1.0E30;

// The work of one call: the likelihood's arrays, the minimisers' storage and
// the vectors; p held fixed is left out of the vector the minimisers move.
struct Driver {
  SpaceWork W;
  CgWork cg;
  SimplexTable simplex;
  std::vector<double> PARAM, SAVEPARAM, moving, full, grad_full, PARAMV, STARTLLS;
  SpaceLayout L;
  bool fixp = false;
  double pvalue = 0.0;
  bool overflow_seen = false;
  bool wall = false;  // dichotomous conjugate gradients: an unhandled overflow is a wall

  int n_moving() const { return L.NFREE - (fixp ? 1 : 0); }
  void expand(const double* x) {
    int k = 0;
    for (int t = 0; t < L.NFREE; ++t) full[static_cast<std::size_t>(t)] = (fixp && t == L.p) ? pvalue : x[k++];
  }
  void reduce(const double* f, double* x) const {
    int k = 0;
    for (int t = 0; t < L.NFREE; ++t)
      if (!(fixp && t == L.p)) x[k++] = f[t];
  }
};

// Row i's total over the cells that do not hold the missing code (the diagonal included).
double row_total(const PeckCom& pc, int i, double missval) {
  double sum = 0.0;
  for (int j = 1; j <= pc.NPERS; ++j) {
    const int m = pc.matrix(i, j);
    if (static_cast<double>(m) != missval) sum += m;
  }
  return sum;
}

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

// Dichotomous data: alpha(i) such that row i's probabilities at the start
// positions add up to its ties (one alpha: all rows together), lowered where
// a probability of the row would pass START_PROB_CAP. A row without ties
// starts at 0 (the floor); a row without a scored cell keeps its row total.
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

// Dichotomous data: the null model inside the spatial one, all positions at
// person 1's (so every pair has the same vertical and distance terms) and
// alpha(i) giving row i its share of ties (one alpha: the share of all rows);
// the diagonal parameter, when fitted, gives the diagonal its share.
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

// The steepest rate at which the objective falls when one moving parameter
// alone moves a little either way from X (0 at a minimum, also where a
// probability meets its bound and the derivative jumps).
double steepest_descent_rate(Driver& D, const double* X) {
  const int n = D.n_moving();
  std::vector<double> y(X, X + n);
  const double f0 = D.cg.spatial.SPACEFUNK(y.data());
  double rate = 0.0;
  for (int k = 0; k < n; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const double h = DESCENT_STEP * std::max(1.0, std::fabs(X[k]));
    for (double step : {h, -h}) {
      y[at] = X[k] + step;
      rate = std::max(rate, (f0 - D.cg.spatial.SPACEFUNK(y.data())) / h);
    }
    y[at] = X[k];
  }
  return rate;
}

bool near_minimum(Driver& D, const double* X, double value) {
  return steepest_descent_rate(D, X) <= SPACE_GRAD_TOL * std::max(1.0, std::fabs(value));
}

// The gradient by central differences of step SMOOTH_STEP: the slope over a
// small stretch, which carries the line searches past the points where a
// probability meets its bound.
void smoothed_gradient(Driver& D, const double* X, double* G) {
  const int n = D.n_moving();
  std::vector<double> y(X, X + n);
  for (int k = 0; k < n; ++k) {
    const auto at = static_cast<std::size_t>(k);
    y[at] = X[k] + SMOOTH_STEP;
    const double up = D.cg.spatial.SPACEFUNK(y.data());
    y[at] = X[k] - SMOOTH_STEP;
    const double down = D.cg.spatial.SPACEFUNK(y.data());
    y[at] = X[k];
    G[k] = (up - down) / (2.0 * SMOOTH_STEP);
  }
}

char read_answer(std::string_view log_text) {
  Console& c = con();
  c.screen_open(" ? ");
  const char ch = c.read_char();
  c.log(free_form(log_text, std::string(1, ch)));
  return ch;
}

// The start values of a pass: vertical positions from wins and losses, horizontal ones by
// scaling, the diagonal parameter 1, alphas from the row totals, and the same-mass test.
void start_values(const SpaceCall& C, SpaceParams& prm, double PFIX) {
  PeckCom& pc = PECKCOM;
  const int N = C.N;
  std::vector<int> rawscr(NETDIM, 0);
  RANKEM(prm.A.data(), rawscr.data());
  for (int i = 2; i <= N; ++i) {
    if (std::fabs(prm.a(i)) < NEAR_ZERO_START) prm.a(i) = prm.a(i) >= 0.0 ? MOVED_START : -MOVED_START;
  }
  double stress = 0.0;
  MDSCAGE(pc.MATRIX.data(), NETDIM, N, prm.B.data(), NETDIM, pc.NDIM, stress, C.MISSVAL);
  if (!pc.BFIXFLG) {
    for (int i = 1; i <= N; ++i) prm.delta(i) = 1.0;
  }
  pc.GRANDTOT = 0.0;
  for (int i = 1; i <= N; ++i) {
    prm.alpha(i) = row_total(pc, i, C.MISSVAL);
    pc.GRANDTOT += prm.alpha(i);
  }
  bool same = true;
  for (int i = 2; i <= N; ++i) same = same && prm.alpha(i) == prm.alpha(i - 1);
  pc.INDBFLG = same;
  if (same) con().log(free_form("All rows have same mass; alpha is hence fixed."));
  prm.P = PFIX;
  if (pc.ASYMFLG) dichotomous_alphas(prm);
}

struct FitEnd {
  double FRET = 0.0;
  int ITER = 0;
  bool IERR = false;
};

// One run of the conjugate gradients from D.moving; the iterations add up in E.ITER.
void conjugate_run(const SpaceCall& C, Driver& D, FitEnd& E) {
  int iter = 0;
  PECK_FRPRMN(D.moving.data(), D.n_moving(), SPACE_CG_FTOL, iter, E.FRET, E.IERR, PECKOPTS.CGMAXIT, SIMPOPTS.DS_TOL,
              D.cg, C.BATCH);
  E.ITER += iter;
  con().screen("");  // ends the line of progress marks
}

// Dichotomous data: the conjugate gradients stop where a line search gains
// nothing, which need not be a minimum: where a probability meets its bound
// the derivative jumps and the gradient points nowhere useful, and where the
// data fit perfectly the minimum lies far out along narrow valleys. From
// D.moving the fit goes on by variable-metric (BFGS) steps on the smoothed
// gradient; E.FRET and E.ITER take the result.
void variable_metric_fit(Driver& D, FitEnd& E) {
  const auto F = [&D](const double* x) {
    std::vector<double> y(x, x + D.n_moving());
    return D.cg.spatial.SPACEFUNK(y.data());
  };
  const auto G = [&D](const double* x, double* g) { smoothed_gradient(D, x, g); };
  for (int round = 1; round <= SPACE_BFGS_ROUNDS; ++round) {
    std::vector<double> x(D.moving.begin(), D.moving.begin() + D.n_moving());
    const BfgsOutcome out = variable_metric(x, F, G, SPACE_BFGS_RELTOL, 10000);
    E.ITER += out.iterations;
    const double before = E.FRET;
    if (out.value < E.FRET) {
      std::copy(x.begin(), x.end(), D.moving.begin());
      E.FRET = out.value;
    }
    if (!(E.FRET < before - SPACE_BFGS_RELTOL * std::max(1.0, std::fabs(before)))) break;
  }
}

// The radical inverse of INDEX in BASE: the Halton sequence's INDEX-th term, in [0, 1).
double halton(int index, int base) {
  double value = 0.0, scale = 1.0 / base;
  for (; index > 0; index /= base, scale /= base) value += scale * (index % base);
  return value;
}

// A variable-metric fit from `start`; its end replaces (D.moving, E.FRET)
// when better, and E.ITER is its count.
void fit_from_keep_better(Driver& D, FitEnd& E, const std::vector<double>& start) {
  const std::vector<double> kept = D.moving;
  FitEnd other = E;
  D.moving = start;
  other.FRET = D.cg.spatial.SPACEFUNK(D.moving.data());
  variable_metric_fit(D, other);
  E.ITER = other.ITER;
  if (other.FRET < E.FRET) {
    E.FRET = other.FRET;
  } else {
    D.moving = kept;
  }
}

// One extra start: the alphas of PRM refitted, a variable-metric fit from
// there, its end kept in (D.moving, E.FRET) when better.
void spread_fit(Driver& D, FitEnd& E, SpaceParams& prm) {
  dichotomous_alphas(prm);
  std::vector<double> vec(D.PARAM.size(), 0.0);
  PARAMFOLD2(prm, vec.data());
  std::vector<double> start(D.moving.size());
  D.reduce(vec.data(), start.data());
  fit_from_keep_better(D, E, start);
}

// Dichotomous data: the likelihood has many valleys, and the one a fit ends in
// depends on where it starts. Variable-metric fits go on from spread copies of
// START (every vertical and horizontal position's distance from person 1's
// times each of SPREAD_FACTORS, the alphas refitted to the rows' ties), from
// evenly spread positions, other powers and reshaped dimensions; the best end
// (D.moving, E.FRET) is kept. No draws: the same data give the same fit.
void spread_starts(Driver& D, FitEnd& E, const std::vector<double>& START) {
  const PeckCom& pc = PECKCOM;
  D.expand(START.data());
  SpaceParams base = D.W.prm;
  PARAMUNFOLD2(base, D.full.data());
  for (double factor : SPREAD_FACTORS) {
    SpaceParams prm = base;
    for (int i = 2; i <= pc.NPERS; ++i) {
      if (!pc.GSLPFLG) prm.a(i) = base.a(1) + factor * (base.a(i) - base.a(1));
      for (int k = 1; k <= pc.NDIM; ++k) prm.b(i, k) = base.b(1, k) + factor * (base.b(i, k) - base.b(1, k));
    }
    spread_fit(D, E, prm);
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
    spread_fit(D, E, prm);
  }
  // p free: also the start's positions with other powers.
  if (!D.fixp) {
    for (double power : SPREAD_POWERS) {
      SpaceParams prm = base;
      prm.P = power;
      spread_fit(D, E, prm);
    }
  }
  // With two dimensions or more, also shapes other than the start's: one
  // dimension at a time flattened, or stretched by the largest factor.
  if (pc.NDIM < 2) return;
  for (int d = 1; d <= pc.NDIM; ++d) {
    for (double factor : {0.0, SPREAD_FACTORS.back()}) {
      SpaceParams prm = base;
      for (int i = 2; i <= pc.NPERS; ++i) prm.b(i, d) = base.b(1, d) + factor * (base.b(i, d) - base.b(1, d));
      spread_fit(D, E, prm);
    }
  }
}

// Dichotomous data: the likelihood is not smooth. A probability held at its
// bound is flat, and with p below 1 the distance term |d|^p has a cusp
// wherever two persons share a coordinate, where minima often lie; gradient
// steps stop at such edges short of the valley beyond them. From the best end
// (D.moving, E.FRET), rounds of the downhill simplex step across them, each
// from a fresh simplex of large steps (those of R's optim(method =
// "Nelder-Mead")), its best vertex handed to variable-metric steps; the better
// end is kept. No draws (the simplex's random contraction is seeded by its
// count): the same data give the same fit. True when the rounds lowered the value.
bool simplex_rounds(Driver& D, FitEnd& E) {
  const int n = D.n_moving();
  if (n < 1) return false;
  const auto un = static_cast<std::size_t>(n);
  const int ld = n + 1;
  auto cell = [ld](int vertex, int k) {
    return static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ld);
  };
  std::vector<double> P(static_cast<std::size_t>(ld) * un), Y(static_cast<std::size_t>(ld)),
      PARAMV(static_cast<std::size_t>(ld)), y(un);
  const SimplexObjective funk = [&D, &y, n](const double* x, int, int) {
    std::copy(x, x + n, y.begin());
    return D.cg.spatial.SPACEFUNK(y.data());
  };
  SimplexHooks quiet;
  const double first = E.FRET;
  for (int round = 1; round <= POLISH_ROUNDS; ++round) {
    double size = 0.0;
    for (std::size_t k = 0; k < un; ++k) size = std::max(size, std::fabs(D.moving[k]));
    size = POLISH_SIZE * (size > 0.0 ? size : 1.0);
    for (int i = 1; i <= n + 1; ++i) {
      for (int k = 1; k <= n; ++k) {
        const double x = D.moving[static_cast<std::size_t>(k - 1)];
        P[cell(i, k)] = i == k ? x + size : x;
        PARAMV[static_cast<std::size_t>(k - 1)] = P[cell(i, k)];
      }
      Y[static_cast<std::size_t>(i - 1)] = funk(PARAMV.data(), 0, 0);
    }
    SimplexReport report;
    nelder_mead(P.data(), Y.data(), ld, n, POLISH_FTOL, funk, POLISH_EVALUATIONS * n, 0, 0, PARAMV.data(),
                /*HOLDLAST=*/false, /*OVERFLOWCHK=*/false, /*POSONLY=*/false, /*POSCLAMP=*/false, quiet, report);
    int best = 1;
    for (int i = 2; i <= n + 1; ++i)
      if (Y[static_cast<std::size_t>(i - 1)] < Y[static_cast<std::size_t>(best - 1)]) best = i;
    std::vector<double> start(D.moving.size());
    for (int k = 1; k <= n; ++k) start[static_cast<std::size_t>(k - 1)] = P[cell(best, k)];
    const double before = E.FRET;
    fit_from_keep_better(D, E, start);
    if (!(E.FRET < before - POLISH_GAIN * std::max(1.0, std::fabs(before)))) break;
  }
  return E.FRET < first;
}

// Dichotomous data, after either minimiser (D.moving the end point, E.FRET
// its value; the wall up). After the conjugate gradients (AFTER_CG), an end
// short of a minimum is handed to variable-metric steps, from there and from
// the start values START, the better end kept. The null model is nested in
// the spatial model, so a fit that ends above it goes on from the null
// model's values. An end that is still short of a minimum is said so and
// not taken as converged.
void dichotomous_end(Driver& D, FitEnd& E, bool AFTER_CG, const std::vector<double>& START) {
  Console& c = con();
  const bool handed = AFTER_CG && !near_minimum(D, D.moving.data(), E.FRET);
  if (handed) {
    variable_metric_fit(D, E);
    fit_from_keep_better(D, E, START);
  }
  SpaceParams null_prm = D.W.prm;
  null_model(null_prm, D.pvalue);
  std::vector<double> null_vec(D.PARAM.size(), 0.0);
  PARAMFOLD2(null_prm, null_vec.data());
  std::vector<double> null_moving(D.moving.size(), 0.0);
  D.reduce(null_vec.data(), null_moving.data());
  const double null_value = D.cg.spatial.SPACEFUNK(null_moving.data());
  const bool from_null = E.FRET > null_value;
  if (from_null) {
    D.moving = null_moving;
    E.FRET = null_value;
    variable_metric_fit(D, E);
  }
  const bool spread = D.n_moving() <= SPREAD_MAX_MOVING;
  bool polished = false;
  if (spread) {
    spread_starts(D, E, START);
    polished = simplex_rounds(D, E);
  }
  if (handed) {
    c.log(free_form("The conjugate gradients stopped short of a minimum; variable-metric (BFGS) steps went on "
                    "from there and from the start values."));
  }
  if (from_null) {
    c.log(free_form("The fit ended above the null model; variable-metric (BFGS) steps went on from the null "
                    "model's values."));
  }
  if (polished) {
    c.log(free_form("Rounds of the downhill simplex went on from the best end, each followed by variable-metric "
                    "(BFGS) steps."));
  }
  if (!near_minimum(D, D.moving.data(), E.FRET)) {
    c.both(free_form("The fit ended short of a minimum; the estimates are not reliable."));
    E.IERR = true;
  } else if (handed || from_null) {
    E.IERR = false;
  }
}

void conjugate_fit(const SpaceCall& C, Driver& D, FitEnd& E) {
  con().log(free_form("Using Conjugate Gradient Technique...."));
  D.reduce(D.PARAM.data(), D.moving.data());
  const std::vector<double> start = D.moving;
  const bool dichot = PECKCOM.ASYMFLG;
  D.wall = dichot;
  conjugate_run(C, D, E);
  if (dichot) {
    dichotomous_end(D, E, /*AFTER_CG=*/true, start);
    D.wall = false;
    if (D.overflow_seen) PECKCOM.OVERFLOW = true;
  }
  D.expand(D.moving.data());
  D.PARAM = D.full;
}

void simplex_fit(const SpaceCall& C, Driver& D, FitEnd& E) {
  Console& c = con();
  PeckCom& pc = PECKCOM;
  const int n = D.n_moving();
  const int NFREE = D.L.NFREE;
  // An overflowing trial point is never an improvement; the switch is
  // cleared before each evaluation so that one bad point does not spoil the rest.
  const SimplexObjective funk = [&D, &pc](const double* x, int, int) {
    pc.OVERFLOW = false;
    D.expand(x);
    const double v = SPACEFUNK(D.full.data(), D.W);
    if (pc.OVERFLOW) D.overflow_seen = true;
    if (pc.OVERFLOW && !pc.HANDLOVF) return std::numeric_limits<double>::infinity();
    return v;
  };
  const SimplexKeepGoing keep = C.BATCH ? SimplexKeepGoing(simplex_stop_at_limit) : simplex_keep_going_dialogue;
  double previous = NO_PREVIOUS_BEST;
  bool wentback = false;
  auto cell = [&D](int vertex, int k) {
    return D.simplex.cells[static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * SPACE_SIMPLEX_LD];
  };
  // Every spatial simplex run traces its checkpoints; the switch is given back afterwards.
  struct KeepTrace {
    bool saved = SIMPFLAGS.SIMPDBG;
    ~KeepTrace() { SIMPFLAGS.SIMPDBG = saved; }
  } keep_trace;
  for (;;) {
    E.IERR = false;
    SIMPFLAGS.SIMPDBG = true;
    SIMPFLAGS.POSCLAMP = false;
    D.reduce(D.PARAM.data(), D.moving.data());
    INITAMOB(D.moving.data(), D.simplex.data(), D.STARTLLS.data(), /*PERTURB=*/true, /*FIXLAST=*/true, /*QUIET=*/true,
             /*NPAR=*/0, /*FUNKARG2=*/0, /*FUNKARG3=*/0, n, SPACE_SIMPLEX_MAXPAR, funk);
    AMOEBA(D.simplex.data(), D.STARTLLS.data(), SPACE_SIMPLEX_LD, n, n, SIMPOPTS.DS_TOL, funk, E.ITER, E.IERR,
           SIMPOPTS.DS_ITER, /*FUNKARG2=*/0, /*FUNKARG3=*/0, D.PARAMV.data(), /*HOLDLAST=*/false, /*QUIET=*/true,
           /*OVERFLOWCHK=*/true, /*POSONLY=*/false, keep);
    const double best = D.STARTLLS[0];
    if (previous < best) {
      wentback = true;
      c.both(free_form("Actually, we we're better off before!"));
    }
    for (int k = 1; k <= n; ++k) D.moving[static_cast<std::size_t>(k - 1)] = cell(1, k);
    D.expand(D.moving.data());
    D.PARAM = D.full;
    c.screen(" ");
    for (int k = 1; k <= NFREE; ++k) {
      c.screen(edit_result("(1X,'Parameter #',I2,':',5X,F7.3)", k, D.PARAM[static_cast<std::size_t>(k - 1)]));
    }
    if (!wentback) {
      D.SAVEPARAM = D.PARAM;
      previous = best;
    }
    c.screen(edit("(1X,'Log-likelihood: ',F10.4)", best));
    if (E.IERR) {
      c.screen(free_form("ERROR with routine"));
      c.log(free_form("ERROR with simplex routine"));
    }
    if (wentback) {
      CHGDFLT(std::vector<std::string>{"Restore previous values and end?"}, 1, E.IERR);
      if (E.IERR) {
        D.PARAM = D.SAVEPARAM;
        E.FRET = previous;
        return;
      }
    }
    if (!C.BATCH) {
      c.screen(free_form("Restart algorithm?"));
      const char ch = read_answer("Restart algorithm? (def=No) ");
      if (ch == 'y' || ch == 'Y') continue;
    }
    E.FRET = best;
    return;
  }
}

}  // namespace

void SPACE1(const SpaceCall& C, double& PFIX, double& MISSPCT) {
  Console& c = con();
  PeckCom& pc = PECKCOM;
  const int N = C.N;
  pc.SPATIAL = true;
  pc.PMISS = C.MISSVAL;
  pc.NDIM = C.NDIM;
  SIMPFLAGS.POSCLAMP = true;
  SIMPFLAGS.LSDEBUG = false;
  SIMPFLAGS.SETRACE = PECKOPTS.PRTSEFRM;
  pc.HANDLOVF = C.HANDLE;
  pc.BFIXFLG = C.QUASI;
  pc.ASYMFLG = C.DICHOT;
  pc.WBGPBFLG = true;
  pc.GSLPFLG = C.MODEL == 15;
  c.log(free_form(C.DICHOT ? "Fitting version for dichotomous data." : "Fitting version for count data."));
  pc.NPERS = N;
  c.both(edit("(1X,'Analysis of network number ',I2)", C.NETNUM));
  if (N < 2) {
    c.both(free_form("Network", C.NETNUM, "has fewer than two persons; it is not fitted."));
    pc.SPATIAL = false;
    return;
  }
  for (int j = 1; j <= NETDIM; ++j)
    for (int i = 1; i <= NETDIM; ++i) pc.matrix(i, j) = C.INMATRIX[PeckCom::cell(i, j)];
  // Row totals of the count version leave out the missing-coded cells, as the alpha start values do.
  for (int i = 1; i <= N; ++i) pc.ROWTOT[static_cast<std::size_t>(i - 1)] = row_total(pc, i, C.MISSVAL);

  auto D = std::make_unique<Driver>();
  D->fixp = C.FIXP;
  for (;;) {
    start_values(C, D->W.prm, PFIX);
    D->L = space_layout(pc);
    pc.NFREE = D->L.NFREE;
    const auto nfree = static_cast<std::size_t>(D->L.NFREE);
    D->PARAM.assign(nfree, 0.0);
    D->SAVEPARAM.assign(nfree, 0.0);
    D->full.assign(nfree, 0.0);
    D->grad_full.assign(nfree, 0.0);
    D->moving.assign(nfree, 0.0);
    D->PARAMV.assign(static_cast<std::size_t>(SPACE_SIMPLEX_LD), 0.0);
    D->STARTLLS.assign(static_cast<std::size_t>(SPACE_SIMPLEX_LD), 0.0);
    D->pvalue = PFIX;
    D->overflow_seen = false;
    Driver& d = *D;
    // With the wall up (dichotomous data, conjugate gradients) a point whose vertical positions
    // overflow without handling is worse than any other, and the line searches go on.
    d.cg.spatial.SPACEFUNK = [&d, &pc](double* x) {
      d.expand(x);
      const double v = SPACEFUNK(d.full.data(), d.W);
      if (d.wall && pc.OVERFLOW && !pc.HANDLOVF) {
        pc.OVERFLOW = false;
        d.overflow_seen = true;
        return OVERFLOW_WALL;
      }
      return v;
    };
    d.cg.spatial.SDFUNC = [&d, &pc](double* x, double* g) {
      d.expand(x);
      SDFUNC(d.full.data(), d.grad_full.data(), d.W);
      d.reduce(d.grad_full.data(), g);
      if (d.wall && pc.OVERFLOW && !pc.HANDLOVF) pc.OVERFLOW = false;
    };
    if (PECKOPTS.ECHODATA) {
      c.log(free_form("DATA MATRIX:"));
      c.log(free_form());
      INTMATDUMP(pc.MATRIX.data(), NETDIM, N, N, /*SHOWGRP=*/false, pc.GROUP.data(), /*CONSOLE=*/false);
    }
    pc.OVERFLOW = false;
    pc.OVFNOTED = false;
    PARAMFOLD2(d.W.prm, d.PARAM.data());

    c.screen(free_form("Method to use (C=Conjugate gradient; S=Simplex) ?"));
    const char method = read_answer("Method to use (C=Conjugate gradient;S=Simplex) ");
    FitEnd E;
    if (method == 'S' || method == 's') {
      simplex_fit(C, d, E);
      if (pc.ASYMFLG) {
        d.wall = true;
        d.reduce(d.PARAM.data(), d.moving.data());
        const std::vector<double> simplex_end = d.moving;
        dichotomous_end(d, E, /*AFTER_CG=*/false, simplex_end);
        d.wall = false;
        d.expand(d.moving.data());
        d.PARAM = d.full;
      }
      if (d.overflow_seen) pc.OVERFLOW = true;
    } else {
      conjugate_fit(C, d, E);
    }
    c.log(edit("(1X,'Final likelihood: ',F12.5)", E.FRET));
    if (pc.OVERFLOW) {
      if (pc.HANDLOVF) {
        c.screen(free_form("Handled overflow."));
        c.log(free_form("Handled overflow"));
      } else {
        c.screen(free_form("Stopped due to overflow"));
        c.log(free_form("Stopped due to overflow, probably some perfect fit"));
      }
    }
    if (E.IERR) {
      c.log(free_form("Stopped, at iteration ", E.ITER));
    } else {
      c.log(free_form("Converged at iteration: ", E.ITER));
    }
    SpaceReportIn in;
    in.PARAM = d.PARAM.data();
    in.NETNUM = C.NETNUM;
    in.PECKEGO = C.PECKEGO;
    in.IND = PECKOPTS.INDSCORE ? C.IND : nullptr;
    space_report(in, d.W, PFIX, MISSPCT);
    if (C.BATCH) break;
    c.screen(" Fit same group again? (default no)");
    c.screen_open(" ? ");
    const char again = c.read_char();
    if (again != 'y' && again != 'Y') break;
  }
  pc.SPATIAL = false;
}

}  // namespace kebo
