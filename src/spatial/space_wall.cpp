#include "spatial/space_wall.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/interrupt_note.h"

namespace kebo {

namespace {

// The descent's steps, the halvings of a step, the Armijo fraction, and the
// gain of a step under which it ends.
constexpr int WALL_STEPS = 500;
constexpr int WALL_HALVINGS = 60;
constexpr double WALL_ARMIJO = 1.0E-4;
constexpr double WALL_LEAST_GAIN = 1.0E-12;
// The window is centred afresh on the positions' mid-range after each run
// of steps (the limit is on their spread, not on a fixed window), at most
// WALL_ROUNDS times, while a run gains more than WALL_ROUND_GAIN.
constexpr int WALL_ROUNDS = 20;
constexpr double WALL_ROUND_GAIN = 1.0E-6;

// Projected gradient steps from X (value F) on the entries AT, each kept
// within [BOTTOM, TOP]; X and F become the end's.
void steps_in_window(const SpaceProblem& P, const std::vector<std::size_t>& AT, double BOTTOM, double TOP,
                     std::vector<double>& X, double& F) {
  const auto& gradient = P.flat_gradient ? P.flat_gradient : P.gradient;
  std::vector<double> y = X, g(X.size(), 0.0);
  double step = 0.0;
  for (int s = 0; s < WALL_STEPS; ++s) {
    interruption_point();
    gradient(X.data(), g.data());
    double largest = 0.0;
    for (const std::size_t k : AT) {
      const bool held = (X[k] <= BOTTOM && g[k] > 0.0) || (X[k] >= TOP && g[k] < 0.0);
      if (!held && std::isfinite(g[k])) largest = std::max(largest, std::fabs(g[k]));
    }
    if (!(largest > 0.0)) return;
    // The first step moves the steepest free position by a hundredth.
    if (!(step > 0.0)) step = 0.01 / largest;
    bool took = false;
    for (int h = 0; h < WALL_HALVINGS; ++h, step *= 0.5) {
      double predicted = 0.0;
      for (const std::size_t k : AT) {
        const double g_k = std::isfinite(g[k]) ? g[k] : 0.0;
        y[k] = std::clamp(X[k] - step * g_k, BOTTOM, TOP);
        predicted += g_k * (X[k] - y[k]);
      }
      if (!(predicted > 0.0)) continue;
      const double fy = P.value(y.data());
      if (std::isfinite(fy) && fy <= F - WALL_ARMIJO * predicted) {
        took = true;
        const double gained = F - fy;
        X = y;
        F = fy;
        if (h == 0) step *= 2.0;
        if (gained < WALL_LEAST_GAIN) return;
        break;
      }
    }
    if (!took) return;
  }
}

}  // namespace

WallEnd wall_descent(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  WallEnd out;
  out.value = VALUE;
  const SpaceLayout& L = P.layout;
  if (L.a0 < 0 || L.N < 2 || X.empty() || !std::isfinite(VALUE)) return out;
  // The vertical entries of the moving vector; person 1 stands at 1.
  std::vector<std::size_t> at;
  for (int i = 2; i <= L.N; ++i) at.push_back(static_cast<std::size_t>(L.a_at(i)));
  std::vector<double> x = X;
  double f = VALUE;
  for (int round = 0; round < WALL_ROUNDS; ++round) {
    double lo = 1.0, hi = 1.0;
    for (const std::size_t k : at) {
      lo = std::min(lo, x[k]);
      hi = std::max(hi, x[k]);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo > SPACE_VERTICAL_LIMIT) break;
    // The window: width SPACE_VERTICAL_LIMIT about the mid-range, its top
    // taken down an ulp where rounding would widen it past the limit.
    const double bottom = 0.5 * (lo + hi) - 0.5 * SPACE_VERTICAL_LIMIT;
    double top = bottom + SPACE_VERTICAL_LIMIT;
    while (top - bottom > SPACE_VERTICAL_LIMIT) top = std::nextafter(top, bottom);
    const double before = f;
    steps_in_window(P, at, bottom, top, x, f);
    if (!(before - f > WALL_ROUND_GAIN)) break;
  }
  if (f < VALUE) {
    out.X = std::move(x);
    out.value = f;
    out.gain = VALUE - f;
  }
  return out;
}

}  // namespace kebo
