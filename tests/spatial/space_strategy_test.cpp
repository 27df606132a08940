// The dichotomous fits' strategy: on a family of generated networks (both
// items, one and two dimensions, p fixed and free, missing cells), fitted
// through the program's own glue (spatial/space_problem.h, overflow wall
// included), an end called converged is a minimum along every parameter by
// one-sided differences of the objective (independent of the analytic
// gradient), and BFGS from it gains next to nothing; the report gives the
// objective at its own end, and the end is never above the start nor the
// null model. The test of a minimum itself, the fall-back to the null model
// and the step onto a shared coordinate are checked on functions worked by
// hand.
#include "spatial/space_strategy.h"
#include "spatial/space_bfgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <string>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_stages.h"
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
  std::vector<Net> nets = {{6, 1, false, true, 1u},  {8, 2, true, false, 2u}, {10, 1, true, true, 3u},
                           {10, 2, false, true, 4u}, {12, 1, false, false, 5u}, {14, 1, true, true, 6u}};
  // Under the sanitizers the fits take minutes; there the three smallest.
  int fewest_converged = 3;
#ifdef KEBO_SANITIZED
  nets.resize(3);
  fewest_converged = 1;
#endif
  int converged = 0;
  for (const Net& c : nets) {
    SCOPED_TRACE("N " + std::to_string(c.N) + (c.horiz ? " item 15 " : " item 14 ") + std::to_string(c.ndim) +
                 (c.fixp ? " dims, p fixed" : " dims, p free"));
    setup(c);
    SpaceWork W;
    SpaceGlue glue(W, c.fixp, 2.0);
    const SpaceProblem P = glue.problem(W.prm);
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
    std::vector<double> packed(static_cast<std::size_t>(P.nfree)), start(static_cast<std::size_t>(P.n));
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
  EXPECT_GE(converged, fewest_converged);
}

// The layout of an item-15 fit of N persons in one dimension, diagonal
// excluded, one alpha per row: the moving vector starts with b(2..N), so that
// its first N - 1 entries are the persons' coordinates (person 1's is 1.0).
SpaceLayout chain_layout(int N) {
  PeckCom pc;
  pc.NPERS = N;
  pc.NDIM = 1;
  pc.GSLPFLG = true;
  pc.BFIXFLG = true;
  return space_layout(pc);
}

// The test of a minimum on functions worked by hand: the slope of a smooth
// function; at a kink (|x - 1| at 1, where the analytic gradient is taken as
// +1) no fall although the gradient is large; beside the kink, the slope
// towards it. The rows with persons (N > 1) take their parameters as the
// coordinates b(2..N) of an item-15 fit in one dimension, person 1 at 1.0,
// and their gradient leaves out a pair at distance 0, as the likelihood's
// does: a kink maximum -|d|^p, where the gradient entry is 0, falls; and
// f(x, y) = sqrt|x - y| + (x + y - 2)^2 at (0, 0), where a move of x or y
// alone meets the cusp and rises, while the two together fall.
TEST(SpaceStrategy, DescentSlopeSeesFallsNotKinks) {
  using Fn = std::function<double(const double*)>;
  using Gr = std::function<void(const double*, double*)>;
  struct Case {
    const char* name;
    Fn f;
    Gr g;
    std::vector<double> x;
    double slope;
    int persons = 1;        // 1: the parameters are no coordinates
    bool at_least = false;  // the slope is a lower bound
  };
  auto one = [](double (*f)(double)) { return Fn([f](const double* x) { return f(x[0]); }); };
  auto one_g = [](double (*g)(double)) { return Gr([g](const double* x, double* d) { d[0] = g(x[0]); }); };
  const std::vector<Case> cases = {
      {"smooth (x - 2)^2 at 0: slope 4", one([](double x) { return (x - 2) * (x - 2); }),
       one_g([](double x) { return 2 * (x - 2); }), {0.0}, 4.0},
      {"smooth at its minimum", one([](double x) { return (x - 2) * (x - 2); }),
       one_g([](double x) { return 2 * (x - 2); }), {2.0}, 0.0},
      {"a slope of 0.0005 passes as none", one([](double x) { return 0.0005 * x; }),
       one_g([](double) { return 0.0005; }), {3.0}, 0.0},
      // Above the bound of 0.001 a slope is a fall: 0.005 by hand.
      {"a slope of 0.005 is a fall", one([](double x) { return 0.005 * x; }), one_g([](double) { return 0.005; }),
       {3.0}, 0.005},
      {"kink of |x - 1| + 0.3 x at 1: no fall", one([](double x) { return std::fabs(x - 1) + 0.3 * x; }),
       one_g([](double x) { return (x >= 1 ? 1.0 : -1.0) + 0.3; }), {1.0}, 0.0},
      {"beside the kink, at 0.9: falls 0.7 towards it", one([](double x) { return std::fabs(x - 1) + 0.3 * x; }),
       one_g([](double x) { return (x >= 1 ? 1.0 : -1.0) + 0.3; }), {0.9}, 0.7},
      // A fall of 4 within the largest step, 1e-4: at least 4 / 1e-4 per unit step.
      {"a jump down at 1 seen from 1 - 1e-9: falls steeply", one([](double x) { return x < 1 ? 5.0 - x : 0.0; }),
       one_g([](double) { return -1.0; }), {1.0 - 1e-9}, 4.0e4, 1, true},
      // Person 2 on person 1's coordinate: -|d|^0.5 falls by h^0.5 at a step
      // h, h^-0.5 per unit step, least at the largest step 1e-4: 100.
      {"kink maximum -|d|^0.5, gradient entry 0: falls", [](const double* x) { return -std::sqrt(std::fabs(x[0] - 1)); },
       [](const double* x, double* d) { d[0] = x[0] == 1.0 ? 0.0 : (x[0] > 1 ? -0.5 : 0.5) / std::sqrt(std::fabs(x[0] - 1)); },
       {1.0}, 100.0, 2},
      // Persons 2 and 3 share the coordinate 0: moved together by h the value
      // is (2h - 2)^2, a fall of (8h - 4h^2) / h = 8 - 4h per unit step, least
      // at h = 1e-4: 7.9996.
      {"sqrt|x - y| + (x + y - 2)^2 at (0, 0): the pair falls together",
       [](const double* x) { return std::sqrt(std::fabs(x[0] - x[1])) + (x[0] + x[1] - 2) * (x[0] + x[1] - 2); },
       [](const double* x, double* d) {
         const double smooth = 2 * (x[0] + x[1] - 2);
         const double gap = x[0] - x[1];
         const double cusp = gap == 0.0 ? 0.0 : (gap > 0 ? 0.5 : -0.5) / std::sqrt(std::fabs(gap));
         d[0] = smooth + cusp;
         d[1] = smooth - cusp;
       },
       {0.0, 0.0}, 7.9996, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpaceProblem P;
    P.n = static_cast<int>(c.x.size());
    P.layout = chain_layout(c.persons);
    P.value = c.f;
    P.gradient = c.g;
    const double slope = descent_slope(P, c.x.data());
    if (c.at_least) {
      EXPECT_GE(slope, c.slope);
    } else {
      EXPECT_NEAR(slope, c.slope, 1e-4);
    }
  }
}

// A problem of three persons (item 15, one dimension, p held at PVALUE, one
// alpha per row) whose objective F and gradient G are given: the moving
// vector is b(2), b(3), alpha(1..3). Person 1 ties to 2, person 2 to 1 and
// 3, person 3 to no one.
SpaceProblem three_persons(double PVALUE, std::function<double(const double*)> F,
                           std::function<void(const double*, double*)> G) {
  SpaceProblem P;
  P.net.N = 3;
  P.net.NDIM = 1;
  P.net.GSLPFLG = true;
  P.net.BFIXFLG = true;
  P.net.CODES = {0, 1, 0, 1, 0, 0, 0, 1, 0};  // column-major: MATRIX(i, j)
  P.layout = chain_layout(3);
  P.nfree = P.layout.NFREE;
  P.n = P.nfree - 1;
  P.fixp = true;
  P.pvalue = PVALUE;
  const SpaceLayout L = P.layout;
  P.expand = [L, PVALUE](const double* x, double* packed) {
    for (int t = 0, k = 0; t < L.NFREE; ++t) packed[t] = t == L.p ? PVALUE : x[k++];
  };
  P.reduce = [L](const double* packed, double* x) {
    for (int t = 0, k = 0; t < L.NFREE; ++t)
      if (t != L.p) x[k++] = packed[t];
  };
  P.value = std::move(F);
  P.gradient = std::move(G);
  return P;
}

// An end above the null model goes on from the null model's values. The
// null model of three_persons by hand: every coordinate 1.0, so S = 0 and
// each pair's probability over alpha is 1 / (1 + 1) = 0.5; alpha(i) = row i's
// share of ties / 0.5: 1, 2 and 0. The objective is 0 there and 1 plus a
// bowl about 5 elsewhere, so no other start reaches below 1.
// The simplex rounds search on the values of the copy that takes distance
// sums as they are, and BFGS goes on by the fit's own: here the fit's own
// objective has a shallow valley at x0 near 0.105 (about -0.0105) and a deep
// one at x0 near 4.093 (-0.8095, R's optimize) behind a ridge of 0.6 at x0 = 2, while the
// copy's values fall toward x0 = 4 alone. From the shallow end, where a
// simplex on the fit's own values has nowhere to go, the rounds reach the
// deep valley.
TEST(SpaceStrategy, SimplexRoundsSearchOnTheCopyThatTakesSumsAsTheyAre) {
  SpaceProblem P;
  P.n = 2;
  P.value = [](const double* x) {
    return x[0] * x[0] * (x[0] - 4) * (x[0] - 4) / 16 - 0.2 * x[0] + x[1] * x[1];
  };
  P.gradient = [](const double* x, double* g) {
    g[0] = (2 * x[0] * (x[0] - 4) * (x[0] - 4) + 2 * x[0] * x[0] * (x[0] - 4)) / 16 - 0.2;
    g[1] = 2 * x[1];
  };
  P.plain_sums = [] {
    SpaceProblem Q;
    Q.n = 2;
    Q.value = [](const double* x) { return (x[0] - 4) * (x[0] - 4) + x[1] * x[1]; };
    Q.gradient = [](const double* x, double* g) {
      g[0] = 2 * (x[0] - 4);
      g[1] = 2 * x[1];
    };
    return Q;
  };
  SpaceState S{{0.105, 0.0}, 0.0, 0};
  S.value = P.value(S.X.data());
  ASSERT_LT(S.value, -0.0104);
  EXPECT_TRUE(strategy::simplex_rounds(P, S, 1, strategy::Road{2, strategy::StopTest::GRADIENT}));
  EXPECT_LT(S.value, -0.79);
  EXPECT_NEAR(S.X[0], 4.093363, 1e-3);  // R: optimize over (3, 5)
}

TEST(SpaceStrategy, AnEndAboveTheNullModelGoesOnFromIt) {
  const std::vector<double> null = {1.0, 1.0, 1.0, 2.0, 0.0};
  auto at_null = [null](const double* x) { return std::equal(null.begin(), null.end(), x); };
  const SpaceProblem P = three_persons(
      2.0,
      [at_null](const double* x) {
        if (at_null(x)) return 0.0;
        double s = 1.0;
        for (int k = 0; k < 5; ++k) s += 0.01 * (x[k] - 5) * (x[k] - 5);
        return s;
      },
      [at_null](const double* x, double* g) {
        for (int k = 0; k < 5; ++k) g[k] = at_null(x) ? 0.0 : 0.02 * (x[k] - 5);
      });
  const std::vector<double> start = {3.0, -2.0, 0.5, 0.5, 0.5};
  const SpaceFitReport r = finish_dichotomous_fit(P, start, P.value(start.data()), 0, /*AFTER_CG=*/true, start);
  EXPECT_TRUE(r.from_null);
  EXPECT_EQ(r.value, 0.0);
  EXPECT_EQ(r.end, null);
}

// With p at most 1 a coordinate within 1% of another person's is set to it
// where that lowers the value: sqrt|x - y| + 0.01 (x + y)^2 from x = 0.3,
// y = 0.301 falls by sqrt(0.001) = 0.032 when y is set to x; the steps and
// BFGS after it move the pair together (equal gradient entries), so the two
// stay equal. Steps along the slope alone would stop short of the cusp.
TEST(SpaceStrategy, EdgeStepsSetAPersonOntoANearCoordinate) {
  const SpaceProblem P = three_persons(
      0.5,
      [](const double* x) { return std::sqrt(std::fabs(x[0] - x[1])) + 0.01 * (x[0] + x[1]) * (x[0] + x[1]); },
      [](const double* x, double* g) {
        const double gap = x[0] - x[1];
        const double cusp = gap == 0.0 ? 0.0 : (gap > 0 ? 0.5 : -0.5) / std::sqrt(std::fabs(gap));
        g[0] = 0.02 * (x[0] + x[1]) + cusp;
        g[1] = 0.02 * (x[0] + x[1]) - cusp;
        g[2] = g[3] = g[4] = 0.0;
      });
  SpaceState s;
  s.X = {0.3, 0.301, 1.0, 1.0, 1.0};
  s.value = P.value(s.X.data());
  const double before = s.value;
  EXPECT_TRUE(edge_steps(P, s, 10));
  EXPECT_EQ(s.X[0], s.X[1]);
  EXPECT_LT(s.value, before - 0.03);
  EXPECT_DOUBLE_EQ(s.value, P.value(s.X.data()));
}


// Two clusters of four, every tie inside a cluster and none across (item 15,
// one dimension, p 2), started with person 1, a member of the first cluster,
// lying amid the second: persons 5 to 8 at 0.0, 0.5, 1.5 and 2.0 around
// person 1 (at 1.0), its own cluster's persons 2 to 4 at 10.8 to 11.2. To
// join them person 1 must pass non-ties on either side, which gradient steps
// do not; and no other person's move carries it there (with person 1 left
// out of the moves, they end with it nearer the other cluster, 174 away from
// it against 454 from its own). The single-person moves must move person 1
// too, shifting the others back so that it stays at 1.0.
TEST(SpaceStrategy, PersonMovesCarryPersonOneIntoItsCluster) {
  constexpr int N = 8;
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = N;
  pc.NDIM = 1;
  pc.PMISS = MISS;
  pc.ASYMFLG = true;
  pc.BFIXFLG = true;
  pc.GSLPFLG = true;
  pc.INDBFLG = false;
  pc.WBGPBFLG = true;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) pc.matrix(i, j) = i != j && (i <= 4) == (j <= 4) ? 1 : 0;
  pc.NFREE = space_layout(pc).NFREE;
  SpaceWork W;
  SpaceGlue glue(W, /*FIXP=*/true, 2.0);
  const SpaceProblem P = glue.problem(W.prm);
  SpaceParams prm = P.base;
  const double start_b[N] = {1.0, 11.0, 11.2, 10.8, 0.0, 0.5, 1.5, 2.0};
  for (int i = 1; i <= N; ++i) prm.b(i, 1) = start_b[i - 1];
  prm.P = 2.0;
  dichotomous_alphas(P.net, prm);
  std::vector<double> packed(static_cast<std::size_t>(P.nfree)), x(static_cast<std::size_t>(P.n));
  fold_params(P.layout, prm, packed.data());
  P.reduce(packed.data(), x.data());
  SpaceState s{x, P.value(x.data()), 0};
  const double before = s.value;
  EXPECT_TRUE(person_moves(P, s, 3, /*PERSON_ONE=*/true));
  EXPECT_LT(s.value, before);
  EXPECT_DOUBLE_EQ(s.value, P.value(s.X.data()));
  P.expand(s.X.data(), packed.data());
  SpaceParams end = P.base;
  unfold_params(P.layout, end, packed.data());
  EXPECT_EQ(end.b(1, 1), 1.0);
  // Person 1 now lies nearer every member of its own cluster than any member of the other.
  double farthest_own = 0.0, nearest_other = std::numeric_limits<double>::infinity();
  for (int i = 2; i <= N; ++i) {
    const double gap = std::fabs(end.b(i, 1) - 1.0);
    if (i <= 4) farthest_own = std::max(farthest_own, gap);
    else nearest_other = std::min(nearest_other, gap);
  }
  EXPECT_LT(farthest_own, nearest_other);
}

// A chain of three persons that gradient steps leave folded: f(b2, b3) =
// (|b2 - 1| - 1)^2 + (|b3 - b2| - 1)^2 - 0.1 |b3 - 1| (person 1 at 1.0; the
// alphas do not enter) wants links of length 1 and person 3 far from person
// 1. By hand: folded, b3 between persons 1 and 2, the minimum lies at
// b2 = 2.05, b3 = 1.1 (f = 0.0025 + 0.0025 - 0.01 = -0.005), a valley BFGS
// does not leave; laid straight, at b2 = 2.05, b3 = 3.1 (f = 0.0025 + 0.0025 -
// 0.21 = -0.205). Sorted along the axis the persons are 1, 3, 2: reversing
// the run 3, 2 (or swapping persons 2 and 3) lays the chain straight, and
// BFGS goes on to the straight minimum.
TEST(SpaceStrategy, GroupMovesLayAFoldedChainStraight) {
  auto sgn = [](double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; };
  const SpaceProblem P = three_persons(
      2.0,
      [](const double* x) {
        const double l1 = std::fabs(x[0] - 1.0) - 1.0, l2 = std::fabs(x[1] - x[0]) - 1.0;
        return l1 * l1 + l2 * l2 - 0.1 * std::fabs(x[1] - 1.0);
      },
      [sgn](const double* x, double* g) {
        const double l1 = std::fabs(x[0] - 1.0) - 1.0, l2 = std::fabs(x[1] - x[0]) - 1.0;
        g[0] = 2.0 * l1 * sgn(x[0] - 1.0) - 2.0 * l2 * sgn(x[1] - x[0]);
        g[1] = 2.0 * l2 * sgn(x[1] - x[0]) - 0.1 * sgn(x[1] - 1.0);
        g[2] = g[3] = g[4] = 0.0;
      });
  const std::vector<double> folded = {2.05, 1.1, 1.0, 1.0, 1.0};
  EXPECT_NEAR(P.value(folded.data()), -0.005, 1e-12);
  // BFGS alone stays in the folded valley.
  std::vector<double> y = folded;
  const BfgsOutcome plain = variable_metric(y, P.value, P.gradient, SPACE_BFGS_RELTOL, SPACE_BFGS_MAXIT);
  EXPECT_GT(plain.value, -0.006);
  SpaceState s{folded, P.value(folded.data()), 0};
  EXPECT_TRUE(group_moves(P, s, 10));
  EXPECT_NEAR(s.value, -0.205, 1e-6);
  EXPECT_DOUBLE_EQ(s.value, P.value(s.X.data()));
  EXPECT_NEAR(std::fabs(s.X[1] - s.X[0]), 1.05, 1e-3);
  EXPECT_NEAR(std::fabs(s.X[1] - 1.0), 2.1, 1e-3);
}

}  // namespace
}  // namespace kebo::testing
