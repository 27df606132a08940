/*
 * Minimises a function by its values alone, moving a simplex of n + 1 vertices held as columns of
 * one array, each with its value in the last row. Every round finds the lowest vertex L and the
 * highest H and stops if their values are close. Otherwise H is replaced by a reflected, expanded
 * or contracted point, or all vertices shrink toward L. A shrink sets calcvert, so the next round
 * evaluates the moved vertices before comparing them.
 */
#include "spatial/space_optim_simplex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kebo {

namespace {

// The value that stands for one that is not finite.
constexpr double BIG = 1.0E35;
// Reflection, contraction and expansion.
constexpr double REFLECT = 1.0;
constexpr double CONTRACT = 0.5;
constexpr double EXPAND = 2.0;
// The start simplex: a tenth of the largest |x|, START_STEP where all are 0.
constexpr double START_FRACTION = 0.1;
constexpr double START_STEP = 0.1;

}  // namespace

OptimSimplexEnd optim_nelder_mead(const std::function<double(const double*)>& F, const std::vector<double>& X,
                                  double RELTOL, int EVALUATIONS) {
  const std::size_t n = X.size();
  OptimSimplexEnd end{X, 0.0, 0};
  std::vector<double> b = X;
  double f = F(b.data());
  int count = 1;
  end.value = f;
  end.evaluations = count;
  if (n == 0 || !std::isfinite(f) || EVALUATIONS <= 0) return end;
  // Fixed from the start value for the whole run; the added RELTOL keeps it above 0 where f is 0.
  const double convtol = RELTOL * (std::fabs(f) + RELTOL);
  // Vertex j (0..n) in column j: its n entries, then its value; column n + 1
  // the centroid.
  const std::size_t rows = n + 1;
  std::vector<double> P(rows * (n + 2), 0.0);
  auto at = [&P, rows](std::size_t i, std::size_t j) -> double& { return P[i + j * rows]; };
  for (std::size_t i = 0; i < n; ++i) at(i, 0) = b[i];
  at(n, 0) = f;
  double step = 0.0;
  // One step serves every parameter: a start of (2, -5) gives 0.5.
  for (std::size_t i = 0; i < n; ++i) step = std::max(step, START_FRACTION * std::fabs(b[i]));
  if (step == 0.0) step = START_STEP;
  double size = 0.0;
  for (std::size_t j = 1; j <= n; ++j) {
    for (std::size_t i = 0; i < n; ++i) at(i, j) = b[i];
    double trystep = step;
    // A step too small to change the entry is taken ten times larger.
    while (at(j - 1, j) == b[j - 1]) {
      at(j - 1, j) = b[j - 1] + trystep;
      trystep *= 10.0;
    }
    // trystep has been multiplied by ten once more after the step that took, so two steps of 0.5
    // make size 10. Only the shrink test reads it.
    size += trystep;
  }
  double oldsize = size;
  bool calcvert = true;
  std::size_t L = 0;  // the lowest vertex
  const std::size_t C = n + 1;
  auto value = [&F, &count](const std::vector<double>& v) {
    const double y = F(v.data());
    ++count;
    return std::isfinite(y) ? y : BIG;
  };
  do {
    if (calcvert) {
      for (std::size_t j = 0; j <= n; ++j) {
        // L's value is already known, from the start or because a shrink leaves L in place.
        if (j == L) continue;
        for (std::size_t i = 0; i < n; ++i) b[i] = at(i, j);
        at(n, j) = value(b);
      }
      calcvert = false;
    }
    // VH starts at the old lowest value, so where all other vertices are lower, H rightly stays on
    // the old L.
    double VL = at(n, L), VH = VL;
    std::size_t H = L;
    for (std::size_t j = 0; j <= n; ++j) {
      if (j == L) continue;
      const double fj = at(n, j);
      if (fj < VL) {
        L = j;
        VL = fj;
      }
      if (fj > VH) {
        H = j;
        VH = fj;
      }
    }
    if (VH <= VL + convtol) break;
    for (std::size_t i = 0; i < n; ++i) {
      // Starting from minus H's entry leaves H out of the mean: entries 1, 2 and 6 (H) give 3 / 2
      // = 1.5, and the reflection is then 3 - 6 = -3.
      double temp = -at(i, H);
      for (std::size_t j = 0; j <= n; ++j) temp += at(i, j);
      at(i, C) = temp / static_cast<double>(n);
    }
    for (std::size_t i = 0; i < n; ++i) b[i] = (1.0 + REFLECT) * at(i, C) - REFLECT * at(i, H);
    const double VR = value(b);
    if (VR < VL) {
      at(n, C) = VR;
      for (std::size_t i = 0; i < n; ++i) {
        const double e = EXPAND * b[i] + (1.0 - EXPAND) * at(i, C);
        // The centroid is no longer needed once e is formed, so its column keeps the reflected
        // point while b takes the expanded one, here 2 (-3) - 1.5 = -7.5.
        at(i, C) = b[i];
        b[i] = e;
      }
      const double fe = value(b);
      if (fe < VR) {
        for (std::size_t i = 0; i < n; ++i) at(i, H) = b[i];
        at(n, H) = fe;
      } else {
        for (std::size_t i = 0; i < n; ++i) at(i, H) = at(i, C);
        at(n, H) = VR;
      }
    } else {
      // A better reflection replaces H before the contraction, which then starts from the
      // reflected side: -0.75 in the example, against 3.75 from the old H.
      if (VR < VH) {
        for (std::size_t i = 0; i < n; ++i) at(i, H) = b[i];
        at(n, H) = VR;
      }
      for (std::size_t i = 0; i < n; ++i) b[i] = (1.0 - CONTRACT) * at(i, H) + CONTRACT * at(i, C);
      const double fc = value(b);
      if (fc < at(n, H)) {
        for (std::size_t i = 0; i < n; ++i) at(i, H) = b[i];
        at(n, H) = fc;
      } else if (VR >= VH) {
        // The contraction failed: every vertex shrinks toward the lowest.
        calcvert = true;
        size = 0.0;
        for (std::size_t j = 0; j <= n; ++j) {
          if (j == L) continue;
          for (std::size_t i = 0; i < n; ++i) {
            at(i, j) = CONTRACT * (at(i, j) - at(i, L)) + at(i, L);
            size += std::fabs(at(i, j) - at(i, L));
          }
        }
        // A shrink that no longer reduces the summed distances to L ends the run. L and its value
        // are untouched, so the result stays consistent.
        if (!(size < oldsize)) break;
        oldsize = size;
      }
    }
  } while (count <= EVALUATIONS);
  for (std::size_t i = 0; i < n; ++i) end.x[i] = at(i, L);
  end.value = at(n, L);
  // The limit is tested only between rounds, so the count can pass EVALUATIONS.
  end.evaluations = count;
  return end;
}

}  // namespace kebo
