// The variable-metric minimiser gives the same end, value, iteration count
// and limit flag bit for bit with its metric multiplied four rows at a time
// and one row at a time, on a generated family of smooth functions of 1 to
// 31 parameters (sizes below, at and above multiples of four), from starts
// far and near, run to the end and cut off at an iteration limit.
#include "spatial/space_bfgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "spatial/space_shortcuts.h"

namespace kebo::testing {
namespace {

// f(x) = sum_k w_k (x_k - c_k)^2 + s sum_k x_k^2 x_{k+1}^2 + sum_k log(1 + x_k^2) / 4:
// coupled and not quadratic, so the metric fills.
struct Smooth {
  std::vector<double> w, c;
  double s;
  double value(const double* x) const {
    double f = 0.0;
    const std::size_t n = w.size();
    for (std::size_t k = 0; k < n; ++k) {
      f += w[k] * (x[k] - c[k]) * (x[k] - c[k]) + 0.25 * std::log(1.0 + x[k] * x[k]);
      if (k + 1 < n) f += s * x[k] * x[k] * x[k + 1] * x[k + 1];
    }
    return f;
  }
  void gradient(const double* x, double* g) const {
    const std::size_t n = w.size();
    for (std::size_t k = 0; k < n; ++k) {
      g[k] = 2.0 * w[k] * (x[k] - c[k]) + 0.5 * x[k] / (1.0 + x[k] * x[k]);
      if (k + 1 < n) g[k] += 2.0 * s * x[k] * x[k + 1] * x[k + 1];
      if (k > 0) g[k] += 2.0 * s * x[k - 1] * x[k - 1] * x[k];
    }
  }
};

struct MinimiserRun {
  std::vector<double> x;
  BfgsOutcome out;
};

MinimiserRun run(const Smooth& fn, std::vector<double> x, int maxit, bool together) {
  SpatialShortcuts s;
  s.ROWS_TOGETHER = together;
  spatial_shortcuts() = s;
  MinimiserRun r;
  r.out = variable_metric(x, [&fn](const double* v) { return fn.value(v); },
                          [&fn](const double* v, double* g) { fn.gradient(v, g); }, 1.0E-10, maxit);
  r.x = x;
  spatial_shortcuts() = SpatialShortcuts{};
  return r;
}

TEST(SpatialBfgs, MetricRowsTogetherGiveTheSameRunBitForBit) {
  unsigned state = 987654321u;
  auto uniform = [&state](double lo, double hi) {
    state = state * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<double>((state >> 8) & 0xFFFFFF) / 16777216.0;
  };
  int cases = 0;
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 16, 31}) {
    for (double far : {0.5, 4.0}) {
      for (int maxit : {5, 500}) {
        Smooth fn;
        for (int k = 0; k < n; ++k) {
          fn.w.push_back(uniform(0.2, 3.0));
          fn.c.push_back(uniform(-1.0, 1.0));
        }
        fn.s = uniform(0.05, 0.5);
        std::vector<double> x0;
        for (int k = 0; k < n; ++k) x0.push_back(uniform(-far, far));
        SCOPED_TRACE(::testing::Message() << n << " parameters, start within " << far << ", limit " << maxit);
        const MinimiserRun plain = run(fn, x0, maxit, false);
        const MinimiserRun fast = run(fn, x0, maxit, true);
        EXPECT_EQ(std::memcmp(fast.x.data(), plain.x.data(), static_cast<std::size_t>(n) * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&fast.out.value, &plain.out.value, sizeof(double)), 0);
        EXPECT_EQ(fast.out.iterations, plain.out.iterations);
        EXPECT_EQ(fast.out.limit, plain.out.limit);
        if (maxit == 500) {
          EXPECT_FALSE(plain.out.limit);
          EXPECT_GT(plain.out.iterations, 2);  // the metric was updated
        }
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 48);
}

}  // namespace
}  // namespace kebo::testing
