#include "spatial/space_rescale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/interrupt_note.h"
#include "spatial/space_moving.h"
#include "spatial/space_refit.h"
#include "spatial/space_search.h"

namespace kebo {

using namespace strategy;

namespace {

// The steps of the logarithm of the factor: from FIRST_STEP, doubling, to
// the far edge FAR_LOG (a factor of 2^30 either way, as far as the stretch
// path goes); golden sections between the lowest point's neighbours.
constexpr double FIRST_STEP = 1.0 / 128.0;
const double FAR_LOG = 30.0 * std::log(2.0);
constexpr int SECTIONS = 40;

// The steps of the whole walk, in order out from the end: the doubling
// steps, and factors of 2^(k/4) up to 16 and of 2^k beyond, to the far edge.
// Where the factors are refitted from the neighbour's, the value along the
// walk follows one fixed point of the refit, which can rise at the first
// steps and fall further out, or fall and jump: every step is valued.
std::vector<double> whole_walk_steps() {
  const double ln2 = std::log(2.0);
  std::vector<double> u;
  for (double step = FIRST_STEP; step < FAR_LOG; step *= 2.0) u.push_back(step);
  for (int k = 1; k <= 16; ++k) u.push_back(k * ln2 / 4.0);
  for (int k = 5; k < 30; ++k) u.push_back(k * ln2);
  u.push_back(FAR_LOG);
  std::sort(u.begin(), u.end());
  u.erase(std::unique(u.begin(), u.end(), [](double a, double b) { return b - a < 1e-12; }), u.end());
  return u;
}

// The person arrays of X's layout scaled by e^T along AXIS, the factors
// refitted; their value by the strategy's terms. The refit of the alphas and
// the diagonal factor has more than one fixed point where probabilities meet
// their bounds, so it runs from the starts STARTS (RefitStarts): those that
// keep the rows' probabilities far out (every alpha times e^(T/p), the
// diagonal factor over it), the end's own, and NEAR's (the factors refitted
// at a point beside this one, where given); the lowest is kept (of equal
// values, the first of these). With RESCALED_ONLY, as the search was before:
// the whole layout from the rescaled factors alone, a dimension alone from
// the end's.
std::pair<SpaceParams, double> scaled_at(const SpaceNetwork& net, const SpaceParams& prm, double T, int AXIS,
                                         RefitStarts STARTS, const SpaceParams* NEAR = nullptr) {
  SpaceParams q = prm;
  const double s = std::exp(T);
  for (int d = 1; d <= net.NDIM; ++d) {
    if (AXIS != 0 && d != AXIS) continue;
    for (int i = 2; i <= net.N; ++i) q.b(i, d) = prm.b(1, d) + s * (prm.b(i, d) - prm.b(1, d));
  }
  const std::vector<double> roots = pair_roots(net, q);
  if (STARTS == RefitStarts::RESCALED_ONLY && AXIS != 0) {
    // As before: a dimension scaled alone refitted from the end's own factors alone.
    const double value = refit_expansiveness(net, q, roots);
    return {std::move(q), value};
  }
  SpaceParams own = q;
  const double match = std::exp(T / prm.P);
  bool moved = false;
  for (int i = 1; i <= net.N; ++i) {
    if (q.alpha(i) > 0.0 && q.alpha(i) * match != q.alpha(i)) {
      q.alpha(i) *= match;
      moved = true;
    }
    if (!net.BFIXFLG && q.delta(i) > 0.0 && q.delta(i) / match != q.delta(i)) {
      q.delta(i) /= match;
      moved = true;
    }
  }
  double value = refit_expansiveness(net, q, roots);
  if (STARTS == RefitStarts::RESCALED_ONLY) return {std::move(q), value};
  // The start R ending at V is kept where it is the lower.
  auto take = [&](SpaceParams& r, double v) {
    if (v < value || (std::isnan(value) && !std::isnan(v))) {
      q = std::move(r);
      value = v;
    }
  };
  // The neighbour's factors at this point's positions (copied before the end's own may be taken).
  const bool from_near = STARTS == RefitStarts::WITH_NEIGHBOUR && NEAR != nullptr;
  SpaceParams near;
  if (from_near) {
    near = own;
    for (int i = 1; i <= net.N; ++i) {
      near.alpha(i) = NEAR->alpha(i);
      near.delta(i) = NEAR->delta(i);
    }
  }
  if (moved) {
    const double own_value = refit_expansiveness(net, own, roots);
    take(own, own_value);
  }
  if (from_near) {
    const double near_value = refit_expansiveness(net, near, roots);
    take(near, near_value);
  }
  return {std::move(q), value};
}

}  // namespace

RescaleEnd rescaled_layout(const SpaceProblem& P, const std::vector<double>& X, double VALUE, RefitStarts STARTS) {
  RescaleEnd out;
  out.value = VALUE;
  const SpaceNetwork& net = P.net;
  if (net.N < 2 || X.empty()) return out;
  const SpaceParams prm = params_of(P, X);
  if (!(prm.P > 0.0) || !std::isfinite(prm.P)) return out;
  const int scalings = net.NDIM >= 2 ? net.NDIM + 1 : 1;
  const bool whole_walk = STARTS == RefitStarts::WITH_NEIGHBOUR;
  const std::vector<double> walk = whole_walk ? whole_walk_steps() : std::vector<double>{};
  for (int axis = 0; axis < scalings; ++axis) {
    // A point of the search: the factor's logarithm, its value, and the
    // layout there with its factors refitted (from NEAR's too, where given).
    struct Point {
      double t;
      double g;
      SpaceParams q;
    };
    const auto at = [&](double t, const SpaceParams* near) {
      interruption_point();
      auto [q, g] = scaled_at(net, prm, t, axis, STARTS, near);
      return Point{t, std::isfinite(g) ? g : std::numeric_limits<double>::infinity(), std::move(q)};
    };
    // The points valued, in order of t; a side that falls on to its far
    // edge, or that stops falling by no more than STRETCH_LIMIT_TOL where its
    // value at the far edge lies within that of its lowest (a fall that
    // levels off toward a limit far out, as the stretch path judges its own).
    // Each point of the walk out has the one before it as its neighbour.
    std::vector<Point> points;
    points.push_back(at(0.0, nullptr));
    bool far_side[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
      const double sign = side == 0 ? 1.0 : -1.0;
      double last = points.front().g;
      std::size_t before = 0;
      if (whole_walk) {
        // Every step of the side's walk, whatever the value does (it can
        // rise at the first steps and fall beyond): the side falls on where
        // its value at the far edge lies below the end's and within
        // STRETCH_LIMIT_TOL of the side's lowest.
        double lowest = last;
        for (const double u : walk) {
          points.push_back(at(sign * u, &points[before].q));
          before = points.size() - 1;
          lowest = std::min(lowest, points.back().g);
        }
        far_side[side] = points.back().g < last && points.back().g <= lowest + STRETCH_LIMIT_TOL;
      } else {
        // The walk as it was: doubling steps while the value falls.
        bool fell = false;
        for (double step = FIRST_STEP;; step *= 2.0) {
          const double t = sign * std::min(step, FAR_LOG);
          points.push_back(at(t, &points[before].q));
          before = points.size() - 1;
          const double g = points.back().g;
          if (!(g < last)) break;
          last = g;
          fell = true;
          if (std::fabs(t) >= FAR_LOG) {
            far_side[side] = true;
            break;
          }
        }
        if (fell && !far_side[side] && points.back().g <= last + STRETCH_LIMIT_TOL)
          far_side[side] = at(sign * FAR_LOG, &points[before].q).g <= last + STRETCH_LIMIT_TOL;
      }
      if (far_side[side]) {
        std::vector<double> y =
            anchored(P, whole_walk ? points.back().q : at(sign * FAR_LOG, &points[before].q).q);
        const double fy = P.value(y.data());
        // The whole layout's fall is the one told where it passes the
        // bound; else the largest of any scaling.
        const bool whole_told = out.far_axis == 0 && out.far_gain > SPACE_BFGS_GAIN;
        const bool takes = axis == 0 && VALUE - fy > SPACE_BFGS_GAIN ? !whole_told || VALUE - fy > out.far_gain
                                                                      : !whole_told && VALUE - fy > out.far_gain;
        if (std::isfinite(fy) && takes) {
          out.far_gain = VALUE - fy;
          out.far_factor = std::exp(sign * FAR_LOG);
          out.far_axis = axis;
        }
      }
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.t < b.t; });
    // The lowest point off a side that falls on to its far edge, and its neighbours.
    std::size_t m = points.size();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double t = points[k].t;
      if ((t > 0.0 && far_side[0]) || (t < 0.0 && far_side[1])) continue;
      if (m == points.size() || points[k].g < points[m].g) m = k;
    }
    if (m == points.size()) continue;
    Point best = points[m];
    // Golden sections between its neighbours, not into a side that falls on,
    // each point with the lowest point as its neighbour.
    auto off_far = [&](std::size_t k) {
      const double u = points[k].t;
      return (u > 0.0 && far_side[0]) || (u < 0.0 && far_side[1]) ? best.t : u;
    };
    const double lo = m > 0 ? off_far(m - 1) : best.t, hi = m + 1 < points.size() ? off_far(m + 1) : best.t;
    if (hi > lo) {
      const SpaceParams from = best.q;
      const auto G = [&](double t) { return at(t, &from).g; };
      const double section = golden_least(G, lo, hi, SECTIONS);
      if (Point p = at(section, &from); p.g < best.g) best = std::move(p);
    }
    std::vector<double> y = anchored(P, best.q);
    const double fy = P.value(y.data());
    if (std::isfinite(fy) && fy < out.value) {
      out.X = std::move(y);
      out.value = fy;
      out.factor = std::exp(best.t);
      out.axis = axis;
    }
  }
  return out;
}

}  // namespace kebo
