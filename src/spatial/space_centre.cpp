/*
 * Decides whether a column's mean is dragged off by an outlier, comparing its gap from the median
 * with a spread taken around that median.
 */
#include "spatial/space_centre.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kebo {

namespace {

// The median of the entries of W (reordered; not empty).
double median_of(std::vector<double>& W) {
  const std::size_t n = W.size();
  const auto mid = W.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(W.begin(), mid, W.end());
  const double upper = *mid;
  if (n % 2 == 1) return upper;
  // nth_element left nothing larger before mid, so the front half's maximum is the lower middle
  // value.
  const double lower = *std::max_element(W.begin(), mid);
  return lower + (upper - lower) / 2.0;
}

}  // namespace

ColumnCentre column_centre(const double* V, int N) {
  ColumnCentre c;
  if (N < 1) return c;
  std::vector<double> w(V, V + N);
  double sum = 0.0;
  for (const double v : w) {
    if (!std::isfinite(v)) return c;
    sum += v;
  }
  const double mean = sum / N;
  c.median = median_of(w);
  std::vector<double> dist;
  double most = 0.0, least = INFINITY;
  for (int i = 1; i <= N; ++i) {
    // Read from V, since median_of reordered w and farthest needs person numbers.
    const double d = std::fabs(V[i - 1] - c.median);
    if (d > most) {
      most = d;
      c.farthest = i;
    }
    if (d > 0.0) least = std::min(least, d);
    dist.push_back(d);
  }
  if (most == 0.0) return c;
  double spread = median_of(dist);
  if (spread == 0.0) spread = least;
  // Finite entries can still sum to infinity; then far_out stays false.
  c.far_out = std::isfinite(mean) && std::fabs(mean - c.median) > FAR_OUT_RATIO * spread;
  return c;
}

}  // namespace kebo
