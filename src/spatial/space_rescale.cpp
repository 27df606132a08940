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

// The person arrays of X's layout scaled by e^T along AXIS, the factors
// refitted; their value by the strategy's terms. The refit of the alphas and
// the diagonal factor has more than one fixed point where probabilities meet
// their bounds, so it runs from two starts: the end's own factors, and those
// that keep the rows' probabilities far out (every alpha times e^(T/p), the
// diagonal factor over it); the lower is kept (of two equal values, the
// rescaled start's). Without FROM_OWN, as the search was before: the whole
// layout from the rescaled factors alone, a dimension alone from the end's.
std::pair<SpaceParams, double> scaled_at(const SpaceNetwork& net, const SpaceParams& prm, double T, int AXIS,
                                         bool FROM_OWN = true) {
  SpaceParams q = prm;
  const double s = std::exp(T);
  for (int d = 1; d <= net.NDIM; ++d) {
    if (AXIS != 0 && d != AXIS) continue;
    for (int i = 2; i <= net.N; ++i) q.b(i, d) = prm.b(1, d) + s * (prm.b(i, d) - prm.b(1, d));
  }
  const std::vector<double> roots = pair_roots(net, q);
  if (!FROM_OWN && AXIS != 0) {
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
  const double value = refit_expansiveness(net, q, roots);
  if (!moved || !FROM_OWN) return {std::move(q), value};
  const double own_value = refit_expansiveness(net, own, roots);
  if (own_value < value || (std::isnan(value) && !std::isnan(own_value))) return {std::move(own), own_value};
  return {std::move(q), value};
}

}  // namespace

std::vector<double> rescaled(const SpaceProblem& P, const std::vector<double>& X, double FACTOR, int AXIS) {
  return anchored(P, scaled_at(P.net, params_of(P, X), std::log(FACTOR), AXIS).first);
}

RescaleEnd rescaled_layout(const SpaceProblem& P, const std::vector<double>& X, double VALUE, bool FROM_OWN) {
  RescaleEnd out;
  out.value = VALUE;
  const SpaceNetwork& net = P.net;
  if (net.N < 2 || X.empty()) return out;
  const SpaceParams prm = params_of(P, X);
  if (!(prm.P > 0.0) || !std::isfinite(prm.P)) return out;
  const int scalings = net.NDIM >= 2 ? net.NDIM + 1 : 1;
  for (int axis = 0; axis < scalings; ++axis) {
    const auto G = [&](double t) {
      interruption_point();
      const double g = scaled_at(net, prm, t, axis, FROM_OWN).second;
      return std::isfinite(g) ? g : std::numeric_limits<double>::infinity();
    };
    // The points valued, in order of t; a side that falls on to its far
    // edge, or that stops falling by no more than STRETCH_LIMIT_TOL where its
    // value at the far edge lies within that of its lowest (a fall that
    // levels off toward a limit far out, as the stretch path judges its own).
    std::vector<std::pair<double, double>> points{{0.0, G(0.0)}};
    bool far_side[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
      const double sign = side == 0 ? 1.0 : -1.0;
      double last = points.front().second;
      bool fell = false;
      for (double step = FIRST_STEP;; step *= 2.0) {
        const double t = sign * std::min(step, FAR_LOG);
        const double g = G(t);
        points.emplace_back(t, g);
        if (!(g < last)) break;
        last = g;
        fell = true;
        if (std::fabs(t) >= FAR_LOG) {
          far_side[side] = true;
          break;
        }
      }
      if (fell && !far_side[side] && points.back().second <= last + STRETCH_LIMIT_TOL)
        far_side[side] = G(sign * FAR_LOG) <= last + STRETCH_LIMIT_TOL;
      if (far_side[side]) {
        std::vector<double> y = anchored(P, scaled_at(net, prm, sign * FAR_LOG, axis, FROM_OWN).first);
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
    std::sort(points.begin(), points.end());
    // The lowest point off a side that falls on to its far edge, and its neighbours.
    std::size_t m = points.size();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double t = points[k].first;
      if ((t > 0.0 && far_side[0]) || (t < 0.0 && far_side[1])) continue;
      if (m == points.size() || points[k].second < points[m].second) m = k;
    }
    if (m == points.size()) continue;
    double t = points[m].first, g = points[m].second;
    // Golden sections between its neighbours, not into a side that falls on.
    auto off_far = [&](std::size_t k) {
      const double u = points[k].first;
      return (u > 0.0 && far_side[0]) || (u < 0.0 && far_side[1]) ? t : u;
    };
    const double lo = m > 0 ? off_far(m - 1) : t, hi = m + 1 < points.size() ? off_far(m + 1) : t;
    if (hi > lo) {
      const double section = golden_least(G, lo, hi, SECTIONS);
      if (const double gs = G(section); gs < g) {
        t = section;
        g = gs;
      }
    }
    std::vector<double> y = anchored(P, scaled_at(net, prm, t, axis, FROM_OWN).first);
    const double fy = P.value(y.data());
    if (std::isfinite(fy) && fy < out.value) {
      out.X = std::move(y);
      out.value = fy;
      out.factor = std::exp(t);
      out.axis = axis;
    }
  }
  return out;
}

}  // namespace kebo
