#include "spatial/space_refit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "spatial/space_pairs.h"
#include "spatial/space_shortcuts.h"

namespace kebo::strategy {

namespace {

// The golden-section steps of a factor's refit, over the logarithm within
// REFIT_WIDTH of where it starts: the width shrinks to about 1e-13 of itself.
constexpr double REFIT_WIDTH = 30.0;
constexpr int REFIT_STEPS = 64;
// Golden sections within a unit step of the grid's lowest point.
constexpr int REFIT_GRID_STEPS = 40;
// A least within REFIT_EDGE of the bracket's width from an end moves the
// bracket on, at most REFIT_SHIFTS times; the logarithm stays within
// REFIT_LOG_LIMIT (factors from 1e-300 to 1e300).
constexpr double REFIT_EDGE = 1.0E-3;
constexpr int REFIT_SHIFTS = 20;
constexpr double REFIT_LOG_LIMIT = 690.0;
// The passes of refit_expansiveness go on while one lowers the value by
// more than PASS_GAIN, PASSES at most.
constexpr int PASSES = 40;
constexpr double PASS_GAIN = 1.0E-10;

// The factor of CELLS refitted from OLD: whether a lower value was found, and where.
std::pair<bool, double> refit_log(const RowCells& cells, double old) {
  const double u0 = std::log(old);
  if (!std::isfinite(u0)) return {false, old};
  // The cells' value at the last few logarithms asked for: the searches ask
  // again for points they valued (the end of a golden section, u0 on the
  // grid), and the value there is the same.
  constexpr std::size_t KEPT = 4;
  const bool keep_values = spatial_shortcuts().KEEP_REFIT_VALUES;
  double kept_u[KEPT], kept_value[KEPT];
  std::size_t kept = 0, next = 0;
  const auto row = [&](double v) {
    for (std::size_t k = 0; k < kept; ++k)
      if (kept_u[k] == v) return kept_value[k];
    const double value = row_value(cells, v);
    if (keep_values) {
      kept_u[next] = v;
      kept_value[next] = value;
      next = (next + 1) % KEPT;
      kept = std::min(kept + 1, KEPT);
    }
    return value;
  };
  double centre = u0, u = u0;
  for (int shift = 0; shift <= REFIT_SHIFTS; ++shift) {
    const double from = std::max(centre - REFIT_WIDTH, -REFIT_LOG_LIMIT);
    const double to = std::min(centre + REFIT_WIDTH, REFIT_LOG_LIMIT);
    u = golden_least(row, from, to, REFIT_STEPS);
    const double edge = REFIT_EDGE * (to - from);
    if (u - from <= edge && from > -REFIT_LOG_LIMIT) {
      centre = from;
    } else if (to - u <= edge && to < REFIT_LOG_LIMIT) {
      centre = to;
    } else {
      break;
    }
  }
  const double at_u0 = row(u0);
  double grid = u0, lowest = at_u0;
  for (double k = -REFIT_WIDTH; k <= REFIT_WIDTH; k += 1.0) {
    const double value = row(u0 + k);
    if (value < lowest) {
      lowest = value;
      grid = u0 + k;
    }
  }
  const double refined = golden_least(row, grid - 1.0, grid + 1.0, REFIT_GRID_STEPS);
  double at_u = row(u);
  if (lowest < at_u) {
    u = grid;
    at_u = lowest;
  }
  if (const double at_refined = row(refined); at_refined < at_u) {
    u = refined;
    at_u = at_refined;
  }
  if (at_u < at_u0) return {true, std::exp(u)};
  return {false, old};
}

std::size_t at(int N, int i, int j) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(N);
}

// The scored cells of row I over the expansiveness at PRM (the diagonal
// factor in), from the pairs' roots.
RowCells cells_of_row(const SpaceNetwork& net, const SpaceParams& prm, int I, const std::vector<double>& roots) {
  RowCells row;
  for (int j = 1; j <= net.N; ++j) {
    if (!net.scored(I, j)) continue;
    row.scale.push_back(pair_scale_at(net, prm, I, j, roots[at(net.N, I, j)]));
    row.code.push_back(net.code(I, j));
  }
  bound_terms(row);
  return row;
}

// Minus the log-likelihood of PRM by the strategy's pair terms, from the pairs' roots.
double value_at(const SpaceNetwork& net, const SpaceParams& prm, const std::vector<double>& roots) {
  double sum = 0.0;
  for (int i = 1; i <= net.N; ++i) {
    const double A = floored_alpha(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT);
    for (int j = 1; j <= net.N; ++j) {
      if (!net.scored(i, j)) continue;
      sum -= dichotomous_term(net.code(i, j),
                              bounded_probability(A * pair_scale_at(net, prm, i, j, roots[at(net.N, i, j)])));
    }
  }
  return sum;
}

}  // namespace

void bound_terms(RowCells& CELLS) {
  for (int c = 0; c < 3; ++c) {
    CELLS.at_top[c] = dichotomous_term(c, bounded_probability(1.0));
    CELLS.at_bottom[c] = dichotomous_term(c, bounded_probability(0.0));
  }
}

RowCells row_cells(const SpaceNetwork& net, const SpaceParams& prm, int I) {
  RowCells row;
  row.root.assign(static_cast<std::size_t>(net.N + 1), 0.0);
  for (int j = 1; j <= net.N; ++j) {
    const bool scored = net.scored(I, j);
    if (!scored && !(j != I && net.scored(j, I))) continue;
    const double root = pair_root(net, prm, I, j);
    row.root[static_cast<std::size_t>(j)] = root;
    if (!scored) continue;
    row.scale.push_back(pair_scale_at(net, prm, I, j, root));
    row.code.push_back(net.code(I, j));
  }
  bound_terms(row);
  return row;
}

double row_value(const RowCells& CELLS, double U) {
  const double A = std::exp(U);
  double sum = 0.0;
  for (std::size_t k = 0; k < CELLS.scale.size(); ++k) {
    const double pr = A * CELLS.scale[k];
    const int c = CELLS.code[k];
    if (pr >= 1.0) {
      sum -= CELLS.at_top[c];
    } else if (pr <= 0.0) {
      sum -= CELLS.at_bottom[c];
    } else {
      sum -= dichotomous_term(c, pr);
    }
  }
  return sum;
}

double golden_least(const std::function<double(double)>& F, double LO, double HI, int STEPS) {
  const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
  double lo = LO, hi = HI;
  double c = hi - golden * (hi - lo), d = lo + golden * (hi - lo);
  double fc = F(c), fd = F(d);
  for (int step = 0; step < STEPS; ++step) {
    if (fc <= fd) {
      hi = d;
      d = c;
      fd = fc;
      c = hi - golden * (hi - lo);
      fc = F(c);
    } else {
      lo = c;
      c = d;
      fc = fd;
      d = lo + golden * (hi - lo);
      fd = F(d);
    }
  }
  return fc <= fd ? c : d;
}

double refit_factor(const RowCells& CELLS, double OLD) { return refit_log(CELLS, OLD).second; }

// The row's terms need not have one valley in the logarithm (a non-tie's term
// drops to the bound's where its probability passes 1), so besides the
// golden sections (whose bracket moves on where the least lies at an end: a
// row whose probabilities go on falling as its alpha shrinks toward 1e-16 and
// below) a grid of unit steps over the first bracket, then golden sections
// between the neighbours of its lowest point, gives a second candidate. The
// lowest is kept, and only where the row's terms are lower than with the
// alpha it had.
void refit_alpha(SpaceParams& prm, int I, const RowCells& cells) {
  const auto [lower, alpha] = refit_log(cells, floored_alpha(prm.alpha(I), SPACE_ALPHA_FLOOR_DICHOT));
  if (lower) prm.alpha(I) = alpha;
}

std::vector<double> pair_roots(const SpaceNetwork& net, const SpaceParams& prm) {
  const int N = net.N;
  std::vector<double> roots(static_cast<std::size_t>(N) * static_cast<std::size_t>(N), 0.0);
  for (int i = 1; i <= N; ++i)
    for (int j = i; j <= N; ++j) {
      if (!net.scored(i, j) && !net.scored(j, i)) continue;
      const double root = pair_root(net, prm, i, j);
      roots[at(N, i, j)] = root;
      roots[at(N, j, i)] = root;
    }
  return roots;
}

double refit_expansiveness(const SpaceNetwork& net, SpaceParams& prm, const std::vector<double>& ROOTS) {
  const int N = net.N;
  const bool diagonal = !net.BFIXFLG;
  double value = value_at(net, prm, ROOTS);
  for (int pass = 0; pass < PASSES; ++pass) {
    if (diagonal && prm.delta(1) > 0.0) {
      // The diagonal cells over the diagonal factor.
      RowCells cells;
      for (int i = 1; i <= N; ++i) {
        if (!net.scored(i, i)) continue;
        const double A = floored_alpha(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT);
        const double B = net.GSLPFLG ? 1.0 : vertical_term_safe(0.0);
        cells.scale.push_back(A * pair_probability(1.0, B, ROOTS[at(N, i, i)], 1.0));
        cells.code.push_back(net.code(i, i));
      }
      bound_terms(cells);
      const auto [lower, delta] = refit_log(cells, prm.delta(1));
      if (lower)
        for (int i = 1; i <= N; ++i) prm.delta(i) = delta;
    }
    if (net.INDBFLG) {
      // Every scored cell over the one alpha.
      RowCells cells;
      for (int i = 1; i <= N; ++i) {
        const RowCells row = cells_of_row(net, prm, i, ROOTS);
        cells.scale.insert(cells.scale.end(), row.scale.begin(), row.scale.end());
        cells.code.insert(cells.code.end(), row.code.begin(), row.code.end());
      }
      bound_terms(cells);
      const auto [lower, alpha] = refit_log(cells, floored_alpha(prm.alpha(1), SPACE_ALPHA_FLOOR_DICHOT));
      if (lower)
        for (int i = 1; i <= N; ++i) prm.alpha(i) = alpha;
    } else {
      for (int i = 1; i <= N; ++i) refit_alpha(prm, i, cells_of_row(net, prm, i, ROOTS));
    }
    const double after = value_at(net, prm, ROOTS);
    const bool gained = value - after > PASS_GAIN;
    value = after;
    // Without the diagonal the alphas do not meet: one pass is all.
    if (!diagonal || !gained) break;
  }
  return value;
}

}  // namespace kebo::strategy
