#include "spatial/space_scaled.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "fit/nelder_mead.h"
#include "platform/parallel_tasks.h"
#include "spatial/space_bfgs.h"
#include "spatial/space_centre.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_optim_simplex.h"
#include "spatial/space_pairs.h"
#include "spatial/space_refit.h"
#include "spatial/space_search.h"

namespace kebo {

using namespace strategy;

namespace {

// What an entry of the moving vector is.
enum Kind : char { POSITION, ALPHA, POWER, DIAGONAL };

std::vector<char> kinds_of(const SpaceProblem& P) {
  const SpaceLayout& L = P.layout;
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), POSITION);
  const int alphas = L.one_alpha ? 1 : L.N;
  for (int t = 0; t < alphas; ++t) packed[static_cast<std::size_t>(L.alpha0 + t)] = ALPHA;
  packed[static_cast<std::size_t>(L.p)] = POWER;
  if (L.delta >= 0) packed[static_cast<std::size_t>(L.delta)] = DIAGONAL;
  std::vector<double> moving(static_cast<std::size_t>(P.n), POSITION);
  P.reduce(packed.data(), moving.data());
  std::vector<char> kinds(moving.size());
  for (std::size_t k = 0; k < moving.size(); ++k) kinds[k] = static_cast<char>(moving[k]);
  return kinds;
}

// A person's move takes REFIT_PER_DOUBLING steps a doubling, then golden
// sections (MOVE_REFINE_STEPS) between the neighbours of its lowest step.
constexpr int REFIT_PER_DOUBLING = 4;
constexpr int MOVE_REFINE_STEPS = 24;
// BFGS stopped by its iteration limit goes on this many times more at most.
constexpr int RUN_OUT_ROUNDS = 4;
// A person's steps never take more doublings than this, and a farther step
// is taken only where it falls more than MOVE_SAME below a nearer one.
constexpr int MOVE_MOST_DOUBLINGS = 64;
constexpr double MOVE_SAME = 1.0E-9;
// The likelihood's guard on a vertical difference: a person moved up or down
// stays within it of everyone else.
constexpr double VERTICAL_GUARD = 70.0;

// The lower of END and (Y, its value), as an end from VALUE.
void keep_lower(ScaledEnd& END, std::vector<double> Y, double FY) {
  if (std::isfinite(FY) && FY < END.value) {
    END.X = std::move(Y);
    END.value = FY;
  }
}

ScaledEnd bfgs_from(const SpaceProblem& P, const SpaceScale& S, std::vector<double> Z, const std::vector<double>& X,
                    double VALUE, double RELTOL, int MAXIT) {
  ScaledEnd end{X, VALUE, 0};
  const BfgsOutcome out = variable_metric(
      Z, [&](const double* z) { return S.value(P, z); }, [&](const double* z, double* g) { S.gradient(P, z, g); },
      RELTOL, MAXIT);
  end.iterations = out.iterations;
  end.limit = out.limit;
  std::vector<double> y = S.unscaled(Z.data());
  const double fy = P.value(y.data());
  keep_lower(end, std::move(y), fy);
  return end;
}

}  // namespace

namespace {

// The largest coordinate on axis D at X less the smallest (person 1 at 1).
double coordinate_range(const SpaceProblem& P, const std::vector<double>& X, int D) {
  double lo = 1.0, hi = 1.0;
  for (int i = 2; i <= P.layout.N; ++i) {
    const double v = coordinate(P, X.data(), i, D);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi - lo;
}

}  // namespace

double layout_spread(const SpaceProblem& P, const std::vector<double>& X) {
  const SpaceLayout& L = P.layout;
  double most = 0.0;
  for (int d = L.a0 >= 0 ? 0 : 1; d <= L.NDIM; ++d) most = std::max(most, coordinate_range(P, X, d));
  return most > 0.0 && std::isfinite(most) ? most : 1.0;
}

namespace {

// The axis of each entry of the moving vector (0 the vertical one, d a
// horizontal one), -1 for an entry that is no position.
std::vector<int> axes_of(const SpaceProblem& P) {
  const SpaceLayout& L = P.layout;
  std::vector<double> packed(static_cast<std::size_t>(P.nfree), -1.0);
  for (int i = 2; i <= L.N; ++i) {
    if (L.a0 >= 0) packed[static_cast<std::size_t>(L.a_at(i))] = 0.0;
    for (int d = 1; d <= L.NDIM; ++d) packed[static_cast<std::size_t>(L.b_at(i, d))] = d;
  }
  std::vector<double> moving(static_cast<std::size_t>(P.n), -1.0);
  P.reduce(packed.data(), moving.data());
  std::vector<int> axes(moving.size());
  for (std::size_t k = 0; k < moving.size(); ++k) axes[k] = static_cast<int>(moving[k]);
  return axes;
}

// The range of the persons' coordinates on axis D at X, 1 where that is 0
// or not finite.
double axis_spread(const SpaceProblem& P, const std::vector<double>& X, int D) {
  const double range = coordinate_range(P, X, D);
  return range > 0.0 && std::isfinite(range) ? range : 1.0;
}

// The centre of the persons' coordinates on axis D at X as the records
// centre them (spatial/space_centre.h), 0 where it is not finite.
double axis_centre(const SpaceProblem& P, const std::vector<double>& X, int D) {
  const int N = P.layout.N;
  std::vector<double> v(static_cast<std::size_t>(N));
  for (int i = 1; i <= N; ++i) v[static_cast<std::size_t>(i - 1)] = coordinate(P, X.data(), i, D);
  const ColumnCentre c = column_centre(v.data(), N);
  double centre = c.median;
  if (!c.far_out) {
    centre = 0.0;
    for (const double x : v) centre += x;
    centre /= N;
  }
  return std::isfinite(centre) ? centre : 0.0;
}

}  // namespace

SpaceScale::SpaceScale(const SpaceProblem& P, const std::vector<double>& X, bool RAW_POSITIONS, bool CENTRED)
    : log_(static_cast<std::size_t>(P.n), 0), spread_(layout_spread(P, X)) {
  const std::vector<char> kinds = kinds_of(P);
  const std::vector<int> axes = axes_of(P);
  std::vector<double> spreads(static_cast<std::size_t>(P.layout.NDIM + 1), 1.0);
  std::vector<double> centres(static_cast<std::size_t>(P.layout.NDIM + 1), 0.0);
  for (int d = P.layout.a0 >= 0 ? 0 : 1; d <= P.layout.NDIM; ++d) {
    spreads[static_cast<std::size_t>(d)] = axis_spread(P, X, d);
    if (CENTRED) centres[static_cast<std::size_t>(d)] = axis_centre(P, X, d);
  }
  unit_.assign(kinds.size(), 1.0);
  offset_.assign(kinds.size(), 0.0);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    switch (kinds[k]) {
      case ALPHA: log_[k] = 1; break;
      // p and the diagonal factor are not floored: held as logarithms only where positive.
      case POWER:
      case DIAGONAL: log_[k] = X[k] > 0.0 ? 1 : 0; break;
      // A position in units of its own axis's range: the vertical positions
      // stay within the exponent's guard, whatever the horizontal layout's size.
      default:
        unit_[k] = RAW_POSITIONS ? 1.0 : axes[k] >= 0 ? spreads[static_cast<std::size_t>(axes[k])] : spread_;
        if (RAW_POSITIONS && axes[k] >= 0) offset_[k] = centres[static_cast<std::size_t>(axes[k])];
    }
  }
}

std::vector<double> SpaceScale::scaled(const std::vector<double>& X) const {
  std::vector<double> z(X.size());
  for (std::size_t k = 0; k < X.size(); ++k)
    z[k] = log_[k] ? std::log(X[k] > 0.0 ? X[k] : SPACE_ALPHA_FLOOR_DICHOT) : (X[k] - offset_[k]) / unit_[k];
  return z;
}

std::vector<double> SpaceScale::unscaled(const double* Z) const {
  std::vector<double> x(log_.size());
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = log_[k] ? std::exp(Z[k]) : Z[k] * unit_[k] + offset_[k];
  return x;
}

double SpaceScale::value(const SpaceProblem& P, const double* Z) const {
  const std::vector<double> x = unscaled(Z);
  return P.value(x.data());
}

void SpaceScale::gradient(const SpaceProblem& P, const double* Z, double* G) const {
  const std::vector<double> x = unscaled(Z);
  (P.flat_gradient ? P.flat_gradient : P.gradient)(x.data(), G);
  for (std::size_t k = 0; k < x.size(); ++k) G[k] *= log_[k] ? x[k] : unit_[k];
}

ScaledEnd scaled_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double RELTOL, int MAXIT) {
  // On the scaled vector, and with the positions as they are: BFGS is not
  // invariant to the positions' unit, and either may go further.
  auto run_out = [&](const SpaceScale& S) {
    ScaledEnd end = bfgs_from(P, S, S.scaled(X), X, VALUE, RELTOL, MAXIT);
    for (int round = 0; round < RUN_OUT_ROUNDS && end.limit; ++round) {
      ScaledEnd next = bfgs_from(P, S, S.scaled(end.X), end.X, end.value, RELTOL, MAXIT);
      if (!(next.value < end.value)) break;
      next.iterations += end.iterations;
      end = std::move(next);
    }
    return end;
  };
  ScaledEnd scaled = run_out(SpaceScale(P, X));
  ScaledEnd raw = run_out(SpaceScale(P, X, /*RAW_POSITIONS=*/true));
  return raw.value < scaled.value ? raw : scaled;
}

namespace {

// The simplex on the vector that S scales, then BFGS from its best vertex.
ScaledEnd simplex_then_bfgs(const SpaceProblem& P, const SpaceScale& S, const std::vector<double>& X, double VALUE,
                            int EVALUATIONS, double RELTOL, int MAXIT) {
  const std::vector<double> z = S.scaled(X);
  double size = 0.0;
  for (double v : z) size = std::max(size, std::fabs(v));
  if (!(size > 0.0) || !std::isfinite(size)) size = 1.0;
  const std::vector<double> steps(z.size(), 0.1 * size);
  const SimplexObjective funk = [&](const double* v, int, int) { return S.value(P, v); };
  auto [best, fbest] = simplex_from(funk, z, steps, 1.0E-8, EVALUATIONS);
  (void)fbest;
  return bfgs_from(P, S, std::move(best), X, VALUE, RELTOL, MAXIT);
}

}  // namespace

ScaledEnd scaled_simplex_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, int EVALUATIONS,
                              double RELTOL, int MAXIT) {
  if (X.empty()) return ScaledEnd{X, VALUE, 0};
  // As BFGS, on the scaled vector and with the positions as they are.
  ScaledEnd scaled = simplex_then_bfgs(P, SpaceScale(P, X), X, VALUE, EVALUATIONS, RELTOL, MAXIT);
  ScaledEnd raw = simplex_then_bfgs(P, SpaceScale(P, X, /*RAW_POSITIONS=*/true), X, VALUE, EVALUATIONS, RELTOL, MAXIT);
  return raw.value < scaled.value ? raw : scaled;
}

ScaledEnd shaken_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, std::uint64_t SEED,
                      double STEP, double RELTOL, int MAXIT, bool RAW_POSITIONS) {
  const SpaceScale S(P, X, RAW_POSITIONS);
  std::vector<double> z = S.scaled(X);
  Draws draws(SEED);
  for (double& v : z) v += STEP * draws.normal();
  return bfgs_from(P, S, std::move(z), X, VALUE, RELTOL, MAXIT);
}

namespace {

// The interquartile range of the persons' coordinates on axis D of PRM (the
// quantiles as R's default type 7 takes them), the axis's range where that
// is 0, 1 where both are.
double axis_unit(const SpaceNetwork& net, const SpaceParams& prm, int D) {
  std::vector<double> v;
  for (int i = 1; i <= net.N; ++i) v.push_back(D == 0 ? prm.a(i) : prm.b(i, D));
  std::sort(v.begin(), v.end());
  auto quantile = [&v](double q) {
    const double h = (static_cast<double>(v.size()) - 1.0) * q;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (h - std::floor(h)) * (v[hi] - v[lo]);
  };
  const double iqr = quantile(0.75) - quantile(0.25);
  if (iqr > 0.0 && std::isfinite(iqr)) return iqr;
  const double range = v.back() - v.front();
  return range > 0.0 && std::isfinite(range) ? range : 1.0;
}

}  // namespace

namespace {

// Person I's lowest move from PRM: its alpha refitted where it stands, and
// the person moved alone along each axis (the vertical one too), each way,
// its alpha refitted at every step (person_refit_moves tells the steps).
// CHANGE(trial, ROOTS) is the change of the value a trial makes (infinite
// where it is not finite), ROOTS the person's pair roots at the trial's
// positions where its alpha was refitted (row_cells), else null; the lowest
// change below 0 and where it lies go to BEST_CHANGE and BEST_AT (left where
// nothing is lower).
void best_person_move(const SpaceNetwork& net, const SpaceParams& prm, int i, double spread, double FIRST_STEP,
                      int STEPS, const std::function<double(const SpaceParams&, const double*)>& CHANGE,
                      double& best_change, SpaceParams& best_at) {
  const int N = net.N;
  // A farther step is kept only where it is lower by more than MOVE_SAME:
  // where the fall levels off far out, the nearest step that reaches it is
  // taken, whose place the anchored vector can still hold.
  auto keep = [&](double change, const SpaceParams& trial) {
    if (change < best_change - MOVE_SAME) {
      best_change = change;
      best_at = trial;
    }
  };
  if (!net.INDBFLG) {
    // The alpha alone, the person where it is.
    SpaceParams trial = prm;
    const RowCells cells = row_cells(net, trial, i);
    refit_alpha(trial, i, cells);
    if (const double change = CHANGE(trial, cells.root.data()); std::isfinite(change)) keep(change, trial);
  }
  for (int d = net.GSLPFLG ? 1 : 0; d <= net.NDIM; ++d) {
    // A small unit where a few persons far out stretch the layout: the
    // steps start within the bulk and go on past the whole layout.
    const double unit = axis_unit(net, prm, d);
    const double reach = 2.0 * std::max(spread, unit);
    // The change of the value with person I moved by H along axis D, its
    // alpha refitted (the moved arrays in TRIAL); not finite where the
    // vertical guard stops the move.
    auto moved = [&](double h, SpaceParams& trial) {
      trial = prm;
      if (d == 0) {
        const double place = prm.a(i) + h;
        for (int j = 1; j <= N; ++j)
          if (j != i && std::fabs(place - prm.a(j)) > VERTICAL_GUARD) return std::numeric_limits<double>::infinity();
        trial.a(i) = place;
      } else {
        trial.b(i, d) += h;
      }
      double change;
      if (!net.INDBFLG) {
        const RowCells cells = row_cells(net, trial, i);
        refit_alpha(trial, i, cells);
        change = CHANGE(trial, cells.root.data());
      } else {
        change = CHANGE(trial, nullptr);
      }
      return std::isfinite(change) ? change : std::numeric_limits<double>::infinity();
    };
    for (const double sign : {1.0, -1.0}) {
      // The steps FIRST_STEP times the unit times 2^(k / REFIT_PER_DOUBLING).
      auto step = [&](double k) { return sign * FIRST_STEP * unit * std::exp2(k / REFIT_PER_DOUBLING); };
      double lowest = std::numeric_limits<double>::infinity();
      int lowest_k = -1;
      const int points = STEPS * REFIT_PER_DOUBLING;
      int reached = 0;
      SpaceParams trial;
      for (int k = 0; k < MOVE_MOST_DOUBLINGS * REFIT_PER_DOUBLING && (k < points || std::fabs(step(k - 1)) <= reach);
           ++k, ++reached) {
        const double change = moved(step(k), trial);
        if (!std::isfinite(change)) {
          if (d == 0) break;
          continue;
        }
        keep(change, trial);
        if (change < lowest) {
          lowest = change;
          lowest_k = k;
        }
      }
      // Between the lowest step's neighbours, golden sections on the
      // exponent: a valley narrower than the grid's spacing.
      if (lowest_k < 0) continue;
      double lo = std::max(0, lowest_k - 1), hi = std::min(reached - 1, lowest_k + 1);
      if (!(hi > lo)) continue;
      const double k = golden_least([&](double v) { return moved(step(v), trial); }, lo, hi, MOVE_REFINE_STEPS);
      keep(moved(step(k), trial), trial);
    }
  }
}

}  // namespace

ScaledEnd person_refit_moves(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double FIRST_STEP,
                             int STEPS, ScaledEnd* IN_TURN) {
  ScaledEnd end{X, VALUE, 0};
  const SpaceNetwork& net = P.net;
  const int N = net.N;
  if (N < 2) return end;
  const SpaceParams prm = params_of(P, X);
  const double spread = layout_spread(P, X);
  // Each person's lowest move, found by a task of its own (the moves read
  // only the network and PRM), and the change of the value it makes.
  const auto persons = static_cast<std::size_t>(N);
  std::vector<double> changes(persons, 0.0);
  std::vector<SpaceParams> moves(persons);
  run_tasks(N, [&](int t) {
    const int i = t + 1;
    const double here = person_terms(net, prm, i);
    best_person_move(
        net, prm, i, spread, FIRST_STEP, STEPS,
        [&](const SpaceParams& trial, const double* roots) { return person_terms(net, trial, i, roots) - here; },
        changes[static_cast<std::size_t>(t)], moves[static_cast<std::size_t>(t)]);
  });
  // Each person's lowest move as the moving vector holds it (person 1 back
  // at its anchor, which rounds everyone else's places where person 1 went
  // far out), valued whole; the lowest of them (the first of equal ones).
  for (std::size_t t = 0; t < persons; ++t) {
    if (!(changes[t] < 0.0)) continue;
    std::vector<double> y = anchored(P, moves[t]);
    const double fy = P.value(y.data());
    keep_lower(end, std::move(y), fy);
  }
  if (IN_TURN != nullptr) {
    // Each person's lowest move made in turn, the largest fall first, each
    // kept where the whole value falls with it (the others may have moved).
    *IN_TURN = ScaledEnd{X, VALUE, 0};
    std::vector<std::size_t> order;
    for (std::size_t t = 0; t < persons; ++t)
      if (changes[t] < 0.0) order.push_back(t);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return changes[l] < changes[r]; });
    SpaceParams now = prm;
    for (const std::size_t t : order) {
      const int i = static_cast<int>(t) + 1;
      SpaceParams trial = now;
      trial.a(i) = moves[t].a(i);
      for (int d = 1; d <= net.NDIM; ++d) trial.b(i, d) = moves[t].b(i, d);
      trial.alpha(i) = moves[t].alpha(i);
      std::vector<double> y = anchored(P, trial);
      const double fy = P.value(y.data());
      if (std::isfinite(fy) && fy < IN_TURN->value) {
        keep_lower(*IN_TURN, std::move(y), fy);
        now = trial;
      }
    }
  }
  return end;
}

ScaledEnd anchor_moves(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double FIRST_STEP,
                       int STEPS) {
  ScaledEnd end{X, VALUE, 0};
  if (P.net.N < 2) return end;
  const SpaceParams prm = params_of(P, X);
  double change = 0.0;
  SpaceParams at;
  best_person_move(
      P.net, prm, 1, layout_spread(P, X), FIRST_STEP, STEPS,
      [&](const SpaceParams& trial, const double*) {
        const std::vector<double> y = anchored(P, trial);
        return P.value(y.data()) - VALUE;
      },
      change, at);
  if (change < 0.0) {
    std::vector<double> y = anchored(P, at);
    const double fy = P.value(y.data());
    keep_lower(end, std::move(y), fy);
  }
  return end;
}

namespace {

// R's optim's relative rule for its Nelder-Mead (the square root of the
// machine epsilon).
constexpr double OPTIM_RELTOL = 1.490116119384765625E-8;

// optim's Nelder-Mead on the vector that S scales from X, then BFGS from
// the lower of its end and X. (A simplex that gains goes on anyway: the
// closing rounds go on from the lower end and run this descent again.)
ScaledEnd optim_simplex_then_bfgs(const SpaceProblem& P, const SpaceScale& S, const std::vector<double>& X,
                                  double VALUE, int EVALUATIONS, double RELTOL, int MAXIT) {
  std::vector<double> z = S.scaled(X);
  double fz = S.value(P, z.data());
  if (!std::isfinite(fz)) return ScaledEnd{X, VALUE, 0};
  const auto F = [&](const double* v) { return S.value(P, v); };
  OptimSimplexEnd e = optim_nelder_mead(F, z, OPTIM_RELTOL, EVALUATIONS);
  if (e.value < fz) {
    z = std::move(e.x);
    fz = e.value;
  }
  ScaledEnd end = bfgs_from(P, S, z, X, VALUE, RELTOL, MAXIT);
  keep_lower(end, S.unscaled(z.data()), fz);
  return end;
}

}  // namespace

ScaledEnd optim_simplex_bfgs(const SpaceProblem& P, const std::vector<double>& X, double VALUE, int EVALUATIONS,
                             double RELTOL, int MAXIT) {
  if (X.empty()) return ScaledEnd{X, VALUE, 0};
  ScaledEnd scaled = optim_simplex_then_bfgs(P, SpaceScale(P, X), X, VALUE, EVALUATIONS, RELTOL, MAXIT);
  ScaledEnd raw =
      optim_simplex_then_bfgs(P, SpaceScale(P, X, /*RAW_POSITIONS=*/true), X, VALUE, EVALUATIONS, RELTOL, MAXIT);
  ScaledEnd centred = optim_simplex_then_bfgs(P, SpaceScale(P, X, /*RAW_POSITIONS=*/true, /*CENTRED=*/true), X, VALUE,
                                              EVALUATIONS, RELTOL, MAXIT);
  ScaledEnd& lower = raw.value < scaled.value ? raw : scaled;
  return centred.value < lower.value ? centred : lower;
}

}  // namespace kebo
