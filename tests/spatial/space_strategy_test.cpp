// The dichotomous fits' strategy: on a family of generated networks (both
// items, one and two dimensions, p fixed and free, missing cells) an end
// called converged is a minimum along every parameter by one-sided
// differences of the objective (independent of the analytic gradient), and
// BFGS from it gains next to nothing; the report gives the objective at its
// own end, and the end is never above the start nor the null model. The
// test of a minimum itself is checked on functions worked by hand.
#include "spatial/space_strategy.h"
#include "spatial/space_bfgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;

struct Net {
  int N, ndim;
  bool horiz, fixp;
  unsigned seed;
};

// A network drawn by a small linear congruential generator: person i's tie to
// j is likelier the closer i and j lie on a circle (with much noise), every
// 17th cell missing.
void setup(const Net& c) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = c.N;
  pc.NDIM = c.ndim;
  pc.PMISS = MISS;
  pc.ASYMFLG = true;
  pc.BFIXFLG = true;
  pc.GSLPFLG = c.horiz;
  pc.INDBFLG = false;
  pc.WBGPBFLG = true;
  unsigned state = c.seed;
  auto uniform = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0;
  };
  int cell = 0;
  for (int i = 1; i <= c.N; ++i)
    for (int j = 1; j <= c.N; ++j) {
      const int gap = std::min(std::abs(i - j), c.N - std::abs(i - j));
      const double prob = 0.2 + 0.5 / (1.0 + gap);
      pc.matrix(i, j) = i == j ? 0 : (++cell % 17 == 0 ? MISS : (uniform() < prob ? 1 : 0));
    }
  pc.NFREE = space_layout(pc).NFREE;
}

TEST(SpaceStrategy, ConvergedOnlyWhereTheSlopeIsNearZero) {
  const std::vector<Net> nets = {{6, 1, false, true, 1u},  {8, 2, true, false, 2u}, {10, 1, true, true, 3u},
                                 {10, 2, false, true, 4u}, {12, 1, false, false, 5u}, {14, 1, true, true, 6u}};
  int converged = 0;
  for (const Net& c : nets) {
    SCOPED_TRACE("N " + std::to_string(c.N) + (c.horiz ? " item 15 " : " item 14 ") + std::to_string(c.ndim) +
                 (c.fixp ? " dims, p fixed" : " dims, p free"));
    setup(c);
    const SpaceLayout L = space_layout(PECKCOM);
    SpaceWork W;
    SpaceProblem P;
    P.nfree = L.NFREE;
    P.n = L.NFREE - (c.fixp ? 1 : 0);
    P.fixp = c.fixp;
    P.pvalue = 2.0;
    P.base = W.prm;
    std::vector<double> full(static_cast<std::size_t>(L.NFREE)), grad(full);
    P.expand = [&](const double* x, double* packed) {
      for (int t = 0, k = 0; t < L.NFREE; ++t) packed[t] = (c.fixp && t == L.p) ? 2.0 : x[k++];
    };
    P.reduce = [&](const double* packed, double* x) {
      for (int t = 0, k = 0; t < L.NFREE; ++t)
        if (!(c.fixp && t == L.p)) x[k++] = packed[t];
    };
    // As the driver gives them: vertical positions more than 70 apart are a wall.
    P.value = [&](const double* x) {
      P.expand(x, full.data());
      const double v = SPACEFUNK(full.data(), W);
      if (!PECKCOM.OVERFLOW) return v;
      PECKCOM.OVERFLOW = false;
      return 1.0E30;
    };
    P.gradient = [&](const double* x, double* g) {
      P.expand(x, full.data());
      SDFUNC(full.data(), grad.data(), W);
      P.reduce(grad.data(), g);
      PECKCOM.OVERFLOW = false;
    };
    // Start: positions spread by person number, alphas 0.8, p 2.
    SpaceParams prm;
    for (int i = 1; i <= c.N; ++i) {
      prm.a(i) = 1.0 + 0.1 * i;
      for (int d = 1; d <= c.ndim; ++d) prm.b(i, d) = 1.0 + std::sin(i * d * 1.3);
      prm.alpha(i) = 0.8;
    }
    prm.a(1) = 1.0;
    for (int d = 1; d <= c.ndim; ++d) prm.b(1, d) = 1.0;
    prm.P = 2.0;
    std::vector<double> packed(full.size()), start(static_cast<std::size_t>(P.n));
    PARAMFOLD2(prm, packed.data());
    P.reduce(packed.data(), start.data());
    const double start_value = P.value(start.data());
    const SpaceFitReport r = finish_dichotomous_fit(P, start, start_value, 0, /*AFTER_CG=*/true, start);
    ASSERT_EQ(r.end.size(), start.size());
    std::vector<double> x = r.end;
    EXPECT_DOUBLE_EQ(P.value(x.data()), r.value);
    EXPECT_LE(r.value, start_value);
    // The null model by hand: one tie probability for every scored pair.
    double ties = 0, cells = 0;
    for (int i = 1; i <= c.N; ++i)
      for (int j = 1; j <= c.N; ++j)
        if (i != j && PECKCOM.matrix(i, j) != MISS) {
          cells += 1;
          ties += PECKCOM.matrix(i, j);
        }
    const double q = ties / cells;
    EXPECT_LE(r.value, -(ties * std::log(q) + (cells - ties) * std::log(1 - q)) + 1e-9);
    // An end called converged: along every parameter, at one of the steps
    // 1e-6, 1e-5 and 1e-4 times max(1, |x|), the value falls each way by at
    // most twice the bound per unit step (at a kink of the likelihood the
    // smallest step may still see the slope on its own side).
    if (!r.converged) continue;
    ++converged;
    const double f0 = P.value(x.data());
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double keep = x[k];
      for (double way : {1.0, -1.0}) {
        double least = 1e300;
        for (double step : {1e-6, 1e-5, 1e-4}) {
          const double h = step * std::max(1.0, std::fabs(keep));
          x[k] = keep + way * h;
          least = std::min(least, (f0 - P.value(x.data())) / h);
        }
        x[k] = keep;
        EXPECT_LE(least, 2 * SPACE_GRADIENT_BOUND) << "entry " << k << (way > 0 ? " up" : " down") << " at " << f0;
      }
    }
    // BFGS from there, to optim's rule, gains next to nothing.
    const BfgsOutcome more = variable_metric(x, P.value, P.gradient, SPACE_BFGS_RELTOL, SPACE_BFGS_MAXIT);
    EXPECT_GE(more.value, f0 - 1e-3);
  }
  // Most of these fits end at a minimum.
  EXPECT_GE(converged, 3);
}

// The test of a minimum on functions of one parameter worked by hand: the
// slope of a smooth function; at a kink (|x - 1| at 1, where the analytic
// gradient is taken as +1) no fall although the gradient is large; beside
// the kink, the slope towards it.
TEST(SpaceStrategy, DescentSlopeSeesFallsNotKinks) {
  struct Case {
    const char* name;
    std::function<double(double)> f, g;
    double x, slope;
    bool at_least = false;  // the slope is a lower bound
  };
  const std::vector<Case> cases = {
      {"smooth (x - 2)^2 at 0: slope 4", [](double x) { return (x - 2) * (x - 2); },
       [](double x) { return 2 * (x - 2); }, 0.0, 4.0},
      {"smooth at its minimum", [](double x) { return (x - 2) * (x - 2); }, [](double x) { return 2 * (x - 2); }, 2.0,
       0.0},
      {"a small slope passes as none", [](double x) { return 0.0005 * x; }, [](double) { return 0.0005; }, 3.0, 0.0},
      {"kink of |x - 1| + 0.3 x at 1: no fall", [](double x) { return std::fabs(x - 1) + 0.3 * x; },
       [](double x) { return (x >= 1 ? 1.0 : -1.0) + 0.3; }, 1.0, 0.0},
      {"beside the kink, at 0.9: falls 0.7 towards it", [](double x) { return std::fabs(x - 1) + 0.3 * x; },
       [](double x) { return (x >= 1 ? 1.0 : -1.0) + 0.3; }, 0.9, 0.7},
      // A fall of 4 within the largest step, 1e-4: at least 4 / 1e-4 per unit step.
      {"a jump down at 1 seen from 1 - 1e-9: falls steeply", [](double x) { return x < 1 ? 5.0 - x : 0.0; },
       [](double) { return -1.0; }, 1.0 - 1e-9, 4.0e4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceProblem P;
    P.n = 1;
    P.value = [&c](const double* x) { return c.f(x[0]); };
    P.gradient = [&c](const double* x, double* g) { g[0] = c.g(x[0]); };
    const double slope = descent_slope(P, &c.x);
    if (c.at_least) {
      EXPECT_GE(slope, c.slope);
    } else {
      EXPECT_NEAR(slope, c.slope, 1e-4);
    }
  }
}

}  // namespace
}  // namespace kebo::testing
