#include "spatial/space_wall.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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
// The rounds (gradient steps, then the moves by one-sided differences) go on
// while one gains more than WALL_ROUND_GAIN, WALL_ROUNDS at most.
constexpr int WALL_ROUNDS = 20;
constexpr double WALL_ROUND_GAIN = 1.0E-6;
// The one-sided differences: a move of WALL_PROBE; a move of one position
// starts there and doubles while the value falls, WALL_DOUBLINGS at most.
constexpr double WALL_PROBE = 1.0E-5;
constexpr int WALL_DOUBLINGS = 40;
// The bisections that place the window of a projection.
constexpr int WALL_BISECTIONS = 200;

// The vertical positions of the moving vector (person 1 stands at 1) and the limit on their spread.
struct Vertical {
  std::vector<std::size_t> at;  // the entries of persons 2 to N
  // The spread of X's positions with person 1's, and their least and largest.
  double spread(const std::vector<double>& X, double& LO, double& HI) const {
    LO = 1.0;
    HI = 1.0;
    for (const std::size_t k : at) {
      LO = std::min(LO, X[k]);
      HI = std::max(HI, X[k]);
    }
    return HI - LO;
  }
  bool inside(const std::vector<double>& X) const {
    double lo = 0.0, hi = 0.0;
    const double s = spread(X, lo, hi);
    return std::isfinite(s) && s <= SPACE_VERTICAL_LIMIT;
  }
  // Y's positions put in the window of width SPACE_VERTICAL_LIMIT that holds
  // person 1 and lies nearest them (least squares), each clamped into it.
  void project(std::vector<double>& Y) const {
    double lo = 0.0, hi = 0.0;
    if (!(spread(Y, lo, hi) > SPACE_VERTICAL_LIMIT)) return;
    // The window's bottom b: the clamped amounts above b + limit and below
    // b balance (their difference rises with b); person 1 inside.
    const auto excess = [&](double b) {
      double below = 0.0, above = 0.0;
      for (const std::size_t k : at) {
        below += std::max(0.0, b - Y[k]);
        above += std::max(0.0, Y[k] - b - SPACE_VERTICAL_LIMIT);
      }
      return below - above;
    };
    double b_lo = 1.0 - SPACE_VERTICAL_LIMIT, b_hi = 1.0;
    for (int s = 0; s < WALL_BISECTIONS && b_hi > b_lo; ++s) {
      const double mid = 0.5 * (b_lo + b_hi);
      if (mid <= b_lo || mid >= b_hi) break;
      (excess(mid) < 0.0 ? b_lo : b_hi) = mid;
    }
    const double bottom = b_lo;
    double top = bottom + SPACE_VERTICAL_LIMIT;
    while (top - bottom > SPACE_VERTICAL_LIMIT) top = std::nextafter(top, bottom);
    for (const std::size_t k : at) Y[k] = std::clamp(Y[k], bottom, top);
  }
};

// Projected gradient steps from X (value F), each trial point put back
// within the limit (Vertical::project); X and F become the end's.
void gradient_steps(const SpaceProblem& P, const Vertical& V, std::vector<double>& X, double& F) {
  const auto& gradient = P.flat_gradient ? P.flat_gradient : P.gradient;
  std::vector<double> y = X, g(X.size(), 0.0);
  double step = 0.0;
  for (int s = 0; s < WALL_STEPS; ++s) {
    interruption_point();
    gradient(X.data(), g.data());
    double largest = 0.0;
    for (const std::size_t k : V.at)
      if (std::isfinite(g[k])) largest = std::max(largest, std::fabs(g[k]));
    if (!(largest > 0.0)) return;
    // The first step moves the steepest position by a hundredth.
    if (!(step > 0.0)) step = 0.01 / largest;
    bool took = false;
    for (int h = 0; h < WALL_HALVINGS; ++h, step *= 0.5) {
      for (const std::size_t k : V.at) y[k] = X[k] - step * (std::isfinite(g[k]) ? g[k] : 0.0);
      V.project(y);
      double predicted = 0.0;
      for (const std::size_t k : V.at) predicted += (std::isfinite(g[k]) ? g[k] : 0.0) * (X[k] - y[k]);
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

// The value at X with entry K moved to U, where the positions stay within the limit (else infinite).
double moved_value(const SpaceProblem& P, const Vertical& V, std::vector<double>& X, std::size_t K, double U) {
  const double old = X[K];
  X[K] = U;
  const double f = V.inside(X) ? P.value(X.data()) : std::numeric_limits<double>::infinity();
  X[K] = old;
  return std::isfinite(f) ? f : std::numeric_limits<double>::infinity();
}

// Moves by one-sided differences from X (value F), where the gradient does
// not lead (a kink of the likelihood, where a probability meets its bound,
// or a position pressing on the limit): a step along the falls of the
// one-sided differences of every position, put back within the limit, its
// length halved until the value falls; then each position in turn moved the
// way it falls, the move doubled while the value falls on, within the limit.
// X and F become the end's.
void difference_moves(const SpaceProblem& P, const Vertical& V, std::vector<double>& X, double& F) {
  std::vector<double> d(X.size(), 0.0);
  double largest = 0.0;
  for (const std::size_t k : V.at) {
    interruption_point();
    const double h = WALL_PROBE * std::max(1.0, std::fabs(X[k]));
    const double up = (moved_value(P, V, X, k, X[k] + h) - F) / h;
    const double down = (moved_value(P, V, X, k, X[k] - h) - F) / h;
    if (up < 0.0 && up <= down) d[k] = -up;
    if (down < 0.0 && down < up) d[k] = down;
    largest = std::max(largest, std::fabs(d[k]));
  }
  if (largest > 0.0) {
    std::vector<double> y = X;
    // The first trial moves the steepest position by a hundredth.
    for (double t = 0.01 / largest; t * largest > 1.0E-12; t *= 0.5) {
      for (const std::size_t k : V.at) y[k] = X[k] + t * d[k];
      V.project(y);
      const double fy = P.value(y.data());
      if (std::isfinite(fy) && fy < F) {
        X = y;
        F = fy;
        break;
      }
    }
  }
  for (const std::size_t k : V.at) {
    interruption_point();
    const double h = WALL_PROBE * std::max(1.0, std::fabs(X[k]));
    for (const double sign : {1.0, -1.0}) {
      double best = X[k], f_best = F;
      for (int m = 0; m < WALL_DOUBLINGS; ++m) {
        const double u = X[k] + sign * h * std::ldexp(1.0, m);
        const double f = moved_value(P, V, X, k, u);
        if (!(f < f_best)) break;
        best = u;
        f_best = f;
      }
      if (f_best < F) {
        X[k] = best;
        F = f_best;
      }
    }
  }
}

}  // namespace

WallEnd wall_descent(const SpaceProblem& P, const std::vector<double>& X, double VALUE) {
  WallEnd out;
  out.value = VALUE;
  const SpaceLayout& L = P.layout;
  if (L.a0 < 0 || L.N < 2 || X.empty() || !std::isfinite(VALUE)) return out;
  Vertical V;
  for (int i = 2; i <= L.N; ++i) V.at.push_back(static_cast<std::size_t>(L.a_at(i)));
  if (!V.inside(X)) return out;
  std::vector<double> x = X;
  double f = VALUE;
  for (int round = 0; round < WALL_ROUNDS; ++round) {
    const double before = f;
    gradient_steps(P, V, x, f);
    difference_moves(P, V, x, f);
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
