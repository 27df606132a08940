#include "status/conjugate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "status/objective.h"
#include "status_testing.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::load_generated;
using testing::load_network;
using testing::MISS;
using testing::near;
using testing::NetworkShape;
using testing::same_bits;
using testing::set_groups;
using testing::ShortcutsScope;
using testing::set_model;
using testing::StatusTest;

// Counts what the minimiser tells.
class CountingEvents : public CgEvents {
 public:
  int iterations = 0, brent_steps = 0, closing = 0, limit = 0, spoilt = 0, no_bracket_seen = 0;
  std::vector<int> overflow_notes;
  void iteration_done() override { ++iterations; }
  void brent_step() override { ++brent_steps; }
  void first_handled_overflow(int ITS) override { overflow_notes.push_back(ITS); }
  void bracket_overflow() override { ++spoilt; }
  void closing_line() override { ++closing; }
  void iteration_limit() override { ++limit; }
  void no_bracket() override { ++no_bracket_seen; }
};

// Objectives handed to the minimiser through the spatial hook; they keep the
// overflow protocol of the status objective (clear OVERFLOW at the start).
class Conjugate : public StatusTest {
 protected:
  CgWork work;
  CountingEvents events;
  void SetUp() override {
    StatusTest::SetUp();
    PECKCOM.SPATIAL = true;
  }
  void use(std::function<double(const double*)> f, std::function<void(const double*, double*)> g) {
    work.spatial.SPACEFUNK = [f](double* x) {
      PECKCOM.OVERFLOW = false;
      return f(x);
    };
    work.spatial.SDFUNC = [g](double* x, double* grad) { g(x, grad); };
  }
  struct Result {
    int iter = -1;
    double fret = -1.0;
    bool ierr = false;
  };
  Result minimise(std::vector<double>& x, int itmax = 400) {
    Result r;
    conjugate_gradients(x.data(), static_cast<int>(x.size()), CG_FTOL, r.iter, r.fret, r.ierr, itmax,
                        static_cast<double>(1.0E-11f), work, events);
    return r;
  }
};

// A bowl 1 + sum j (x_j - j)^2 in n dimensions, and its gradient.
double bowl(const double* x, int n) {
  double f = 1.0;
  for (int j = 1; j <= n; ++j) f += j * (x[j - 1] - j) * (x[j - 1] - j);
  return f;
}
void bowl_gradient(const double* x, double* g, int n) {
  for (int j = 1; j <= n; ++j) g[j - 1] = 2.0 * j * (x[j - 1] - j);
}
double rosenbrock(const double* x) {
  return 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1.0 - x[0]) * (1.0 - x[0]);
}
void rosenbrock_gradient(const double* x, double* g) {
  g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
  g[1] = 200.0 * (x[1] - x[0] * x[0]);
}

TEST_F(Conjugate, QuadraticBowlsConvergeWithinTheirDimensionAndOneStep) {
  for (int n : {1, 2, 5, 8}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    use([n](const double* x) { return bowl(x, n); }, [n](const double* x, double* g) { bowl_gradient(x, g, n); });
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    const Result r = minimise(x);
    EXPECT_FALSE(r.ierr);
    // n line searches reach the minimum; one more sees no change.
    EXPECT_LE(r.iter, n + 1);
    EXPECT_TRUE(near(r.fret, 1.0, 1e-9));  // by hand: the bowl's minimum
    for (int j = 1; j <= n; ++j) EXPECT_TRUE(near(x[j - 1], j, 1e-5));
  }
}

TEST_F(Conjugate, RosenbrocksValleyReachesItsMinimum) {
  use(rosenbrock, rosenbrock_gradient);
  std::vector<double> x = {-1.2, 1.0};
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_TRUE(near(x[0], 1.0, 1e-4));  // by hand: the minimum 0 at (1, 1)
  EXPECT_TRUE(near(x[1], 1.0, 1e-4));
  EXPECT_LT(r.fret, 1e-8);
}

TEST_F(Conjugate, FirstTrialStepReachesAtMostForty) {
  // From 0 along 100, the first trial point is 0.4 of the way: 40.
  std::vector<double> seen;
  use(
      [&seen](const double* x) {
        seen.push_back(x[0]);
        return (x[0] - 3.0) * (x[0] - 3.0);
      },
      [](const double* x, double* g) { g[0] = 2.0 * (x[0] - 3.0); });
  std::vector<double> p = {0.0}, xi = {100.0};
  double fret = 0.0;
  ASSERT_TRUE(PECK_LINMIN(p.data(), xi.data(), 1, fret, work, events));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0.0);
  EXPECT_EQ(seen[1], 40.0);
  EXPECT_TRUE(near(p[0], 3.0, 1e-6));
  EXPECT_TRUE(near(xi[0], 3.0, 1e-6));  // the step taken
}

TEST_F(Conjugate, StartAtTheMinimumStopsAfterOneIteration) {
  use([](const double* x) { return bowl(x, 3); }, [](const double* x, double* g) { bowl_gradient(x, g, 3); });
  std::vector<double> x = {1.0, 2.0, 3.0};
  const Result r = minimise(x);
  EXPECT_EQ(r.iter, 1);
  EXPECT_EQ(r.fret, 1.0);
  EXPECT_EQ(events.closing, 0);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(Conjugate, AFlatObjectiveReturns) {
  use([](const double*) { return 5.0; }, [](const double*, double* g) { g[0] = g[1] = 0.0; });
  std::vector<double> x = {0.25, -4.0};
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(r.iter, 1);
  EXPECT_EQ(r.fret, 5.0);
}

TEST_F(Conjugate, IterationLimit) {
  use(rosenbrock, rosenbrock_gradient);
  std::vector<double> x = {-1.2, 1.0};
  const Result r = minimise(x, 3);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(r.iter, 3);
  EXPECT_EQ(events.iterations, 3);
  EXPECT_EQ(events.limit, 1);
  EXPECT_EQ(events.closing, 1);
  EXPECT_TRUE(std::isfinite(r.fret));
}

TEST_F(Conjugate, OnlyTheFirstHandledOverflowIsNoted) {
  // The fresh evaluation at the new point overflows (handled) in iterations
  // 2 and 5.
  PECKCOM.HANDLOVF = true;
  std::vector<double> x = {-1.2, 1.0};
  const double* fitted = x.data();
  work.spatial.SPACEFUNK = [this, fitted](double* p) {
    PECKCOM.OVERFLOW = p == fitted && (events.iterations == 1 || events.iterations == 4);
    return rosenbrock(p);
  };
  work.spatial.SDFUNC = [](double* p, double* g) { rosenbrock_gradient(p, g); };
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_GT(r.iter, 5);
  EXPECT_EQ(events.overflow_notes, std::vector<int>{2});
  EXPECT_TRUE(PECKCOM.OVFNOTED);
}

TEST_F(Conjugate, UnhandledOverflowInTheFirstLineSearchStops) {
  // The bowl (x - 1)^2 + 1 overflows beyond x = 0.5 along the line; an
  // unhandled overflow gives the value 0.
  PECKCOM.HANDLOVF = false;
  std::vector<double> x = {0.0};
  const double* fitted = x.data();
  work.spatial.SPACEFUNK = [fitted](double* p) {
    PECKCOM.OVERFLOW = p != fitted && p[0] > 0.5;
    return PECKCOM.OVERFLOW ? 0.0 : (p[0] - 1.0) * (p[0] - 1.0) + 1.0;
  };
  work.spatial.SDFUNC = [](double* p, double* g) { g[0] = 2.0 * (p[0] - 1.0); };
  const Result r = minimise(x);
  EXPECT_EQ(events.spoilt, 1);
  EXPECT_EQ(x, std::vector<double>{0.0});
  EXPECT_EQ(r.fret, 2.0);  // the start point's value
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(r.iter, 1);
  EXPECT_EQ(events.closing, 1);
}

TEST_F(Conjugate, BracketingHalvesAnOverflowingStep) {
  PECKCOM.HANDLOVF = true;
  std::vector<double> seen;
  auto f = [&seen](double x) {
    seen.push_back(x);
    PECKCOM.OVERFLOW = x > 0.3;
    return (x - 0.1) * (x - 0.1);
  };
  double ax = 0.0, bx = 1.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  ASSERT_TRUE(PECK_MNBRAK(ax, bx, cx, fa, fb, fc, f));
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ((std::vector<double>(seen.begin(), seen.begin() + 4)), (std::vector<double>{0.0, 1.0, 0.5, 0.25}));
  EXPECT_LE(std::min(ax, cx), 0.1);
  EXPECT_GE(std::max(ax, cx), 0.1);
  EXPECT_LE(fb, std::min(fa, fc));
}

TEST_F(Conjugate, BracketingGivesUp) {
  double ax = 0.0, bx = 1.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  int calls = 0;
  // Every point overflows: 60 halvings, then no bracket.
  auto always = [&calls](double) {
    ++calls;
    PECKCOM.OVERFLOW = true;
    return 1.0;
  };
  EXPECT_FALSE(PECK_MNBRAK(ax, bx, cx, fa, fb, fc, always));
  EXPECT_EQ(calls, 2 + 60);
  // A line that falls for ever: the expansion stops.
  PECKCOM.OVERFLOW = false;
  ax = 0.0;
  bx = 1.0;
  EXPECT_FALSE(PECK_MNBRAK(ax, bx, cx, fa, fb, fc, [](double x) { return -x; }));
  // And the minimiser ends with IERR.
  use([](const double* x) { return -x[0]; }, [](const double*, double* g) { g[0] = -1.0; });
  std::vector<double> x = {0.0};
  const Result r = minimise(x);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(events.no_bracket_seen, 1);
  EXPECT_EQ(x, std::vector<double>{0.0});
}

TEST_F(Conjugate, EqualValuesKeepTheExpansionGoing) {
  // f falls to 0 at 1, stays 0 to 3, then rises. By hand: (0, 1) gives
  // CX = 2.618034 with FC = 0 = FB, so the expansion goes on to 5.236068.
  auto f = [](double x) { return x < 1.0 ? 1.0 - x : (x < 3.0 ? 0.0 : x - 3.0); };
  double ax = 0.0, bx = 1.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  ASSERT_TRUE(PECK_MNBRAK(ax, bx, cx, fa, fb, fc, f));
  EXPECT_TRUE(near(ax, 1.0, 1e-15));
  EXPECT_TRUE(near(bx, 1.0 + MNBRAK_GOLD, 1e-15));
  EXPECT_TRUE(near(cx, 1.0 + MNBRAK_GOLD + MNBRAK_GOLD * MNBRAK_GOLD, 1e-15));
  EXPECT_EQ(fb, 0.0);
}

TEST_F(Conjugate, BrentLocatesTheMinimumOfAParabola) {
  auto f = [](double x) { return (x - 0.3) * (x - 0.3); };
  auto df = [](double x) { return 2.0 * (x - 0.3); };
  double xmin = -1.0;
  const double fmin = PECK_DBRENT(0.0, 1.0, 2.0, f, df, LINMIN_TOL, xmin, events);
  EXPECT_TRUE(near(xmin, 0.3, 1e-4));
  EXPECT_LT(fmin, 1e-8);
  EXPECT_GT(events.brent_steps, 0);
}

// The status models themselves.
class StatusFit : public Conjugate {
 protected:
  void SetUp() override { StatusTest::SetUp(); }
};

TEST_F(StatusFit, FourPersonSymmetricModelMatchesR) {
  // tests/status/reference/status_model0.R (optim, BFGS and Nelder-Mead):
  // A = (2.652767242, 1.000000004, 0.686855113, 1), b = 0.894110711,
  // objective 10.126876175.
  load_network({{MISS, 1, 1, 2}, {2, MISS, 2, 1}, {3, 1, MISS, 3}, {3, 2, 2, MISS}});
  set_groups({1, 1, 1, 1});
  set_model(0);
  ASSERT_EQ(first_pack(), 4);
  std::vector<double> x = {1.0, 1.0, 1.0, 0.5};
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_FALSE(PECKCOM.OVERFLOW);
  EXPECT_TRUE(near(r.fret, 10.126876175, 1e-8));
  EXPECT_TRUE(near(x[0], 2.652767242, 1e-4));
  EXPECT_TRUE(near(x[1], 1.000000004, 1e-4));
  EXPECT_TRUE(near(x[2], 0.686855113, 1e-4));
  EXPECT_TRUE(near(x[3], 0.894110711, 1e-4));
}

TEST_F(StatusFit, CyclicTriadHasEqualStatuses) {
  // By hand: every pair has one cell 1 or 3 and one cell 2, and the cycle
  // makes every status equal; then each probability is 1/(1 + 2e^-b) or
  // e^-b/(1 + 2e^-b), maximised at e^-b = 1/2: b = ln 2, objective 9 ln 2
  // (R: status_model0.R, 6.238324625).
  load_network({{MISS, 1, 2}, {2, MISS, 1}, {1, 2, MISS}});
  set_groups({1, 1, 1});
  set_model(0);
  ASSERT_EQ(first_pack(), 3);
  std::vector<double> x = {0.3, 0.7, 0.2};
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_TRUE(near(r.fret, 9.0 * std::log(2.0), 1e-9));
  EXPECT_TRUE(near(x[0], 1.0, 1e-4));
  EXPECT_TRUE(near(x[1], 1.0, 1e-4));
  EXPECT_TRUE(near(x[2], std::log(2.0), 1e-4));
}

TEST_F(StatusFit, PersonAboveEveryoneRunsIntoTheGuard) {
  // Person 1 is above everyone: the likelihood has no maximum, its status
  // grows until the pair odds pass the guard.
  for (bool handle : {true, false}) {
    SCOPED_TRACE(handle ? "handled" : "not handled");
    reset_status_stores();
    events = CountingEvents();
    load_network({{MISS, 1, 1, 1}, {3, MISS, 2, 2}, {3, 2, MISS, 2}, {3, 2, 2, MISS}});
    set_groups({1, 1, 1, 1});
    set_model(0);
    first_pack();
    PECKCOM.HANDLOVF = handle;
    std::vector<double> x = {1.0, 1.0, 1.0, 0.5};
    const Result r = minimise(x);
    EXPECT_FALSE(r.ierr);
    for (double v : x) EXPECT_TRUE(std::isfinite(v));
    if (handle) {
      EXPECT_EQ(events.overflow_notes.size(), 1u);  // one note, however often it overflows
      EXPECT_EQ(events.spoilt, 0);
    } else {
      EXPECT_EQ(events.spoilt, 1);  // error 151
      EXPECT_TRUE(PECKCOM.OVERFLOW);
      EXPECT_EQ(events.closing, 1);
    }
  }
}

TEST_F(StatusFit, ModelThreeKeepsTheTypedB) {
  load_network({{MISS, 1, 1, 2}, {2, MISS, 2, 1}, {3, 1, MISS, 3}, {3, 2, 2, MISS}});
  set_groups({1, 1, 1, 1});
  set_model(3);
  first_pack();
  std::vector<double> x = {1.0, 1.0, 1.0, 0.25};
  const Result r = minimise(x);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(x[3], 0.25);
  // The statuses minimise the objective at that b: the gradient's status
  // entries vanish (central differences of the objective).
  PairOdds o;
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> up = x, down = x;
    up[k - 1] += 1e-5;
    down[k - 1] -= 1e-5;
    EXPECT_NEAR((FUNK1(up.data(), o) - FUNK1(down.data(), o)) / 2e-5, 0.0, 1e-4) << "entry " << k;
  }
}

TEST_F(StatusFit, ShortcutsLeaveEveryFitAsThePlainRunGivesIt) {
  // Every model's fit by conjugate gradients with the minimiser's and the
  // odds' shortcuts (all, and each alone) against the plain run: the result
  // vector, value, iteration, flags and what the minimiser told, to the bit.
  // Networks: six persons with missing cells and cells holding no outcome
  // (model 5: a partial order), a generated twelve, two separate chains, and
  // person 1 above everyone, whose fit runs into the guard (handled or not).
  struct Net {
    const char* name;
    std::function<void()> load;
    bool handle;
  };
  auto above_everyone = [] {
    load_network({{MISS, 1, 1, 1}, {3, MISS, 2, 2}, {3, 2, MISS, 2}, {3, 2, 2, MISS}});
    set_groups({1, 1, 2, 2});
  };
  const Net nets[] = {
      {"six persons",
       [] {
         testing::load_network(testing::six_person_rows());
         set_groups(testing::six_person_groups());
         for (int i = 1; i <= 6; ++i)
           for (int j = 1; j <= 6; ++j) PECKCOM.cmat(i, j) = (i * j) % 5 == 3 ? 0 : 1;
       },
       false},
      {"generated 12", [] { load_generated(NetworkShape{"12", 12, 11, 0.1, false, 0}); }, false},
      {"two chains", [] { load_generated(NetworkShape{"9, two chains", 9, 12, 0.0, true, 0}); }, false},
      {"above everyone, handled", above_everyone, true},
      {"above everyone, not handled", above_everyone, false},
  };
  struct Outcome {
    std::vector<double> x;
    Result r;
    bool overflow = false;
    CountingEvents told;
  };
  for (const Net& net : nets) {
    for (int model = 0; model <= 9; ++model) {
      SCOPED_TRACE(std::string(net.name) + ", model " + std::to_string(model));
      auto fit = [&](const StatusShortcuts& s) {
        const ShortcutsScope scope(s);
        reset_status_stores();
        net.load();
        set_model(model);
        const int nfree = first_pack();
        PECKCOM.HANDLOVF = net.handle;
        events = CountingEvents();
        Outcome o;
        o.x = testing::test_vector(nfree);
        o.r = minimise(o.x);
        o.overflow = PECKCOM.OVERFLOW;
        o.told = events;
        return o;
      };
      const Outcome plain = fit(StatusShortcuts::plain());
      for (const testing::ShortcutSetting& setting : testing::shortcut_settings()) {
        SCOPED_TRACE(setting.name);
        const Outcome o = fit(setting.shortcuts);
        ASSERT_EQ(o.x.size(), plain.x.size());
        for (std::size_t k = 0; k < o.x.size(); ++k) EXPECT_TRUE(same_bits(o.x[k], plain.x[k])) << "entry " << k + 1;
        EXPECT_TRUE(same_bits(o.r.fret, plain.r.fret));
        EXPECT_EQ(o.r.iter, plain.r.iter);
        EXPECT_EQ(o.r.ierr, plain.r.ierr);
        EXPECT_EQ(o.overflow, plain.overflow);
        EXPECT_EQ(o.told.iterations, plain.told.iterations);
        EXPECT_EQ(o.told.brent_steps, plain.told.brent_steps);
        EXPECT_EQ(o.told.closing, plain.told.closing);
        EXPECT_EQ(o.told.limit, plain.told.limit);
        EXPECT_EQ(o.told.spoilt, plain.told.spoilt);
        EXPECT_EQ(o.told.no_bracket_seen, plain.told.no_bracket_seen);
        EXPECT_EQ(o.told.overflow_notes, plain.told.overflow_notes);
      }
      // The guard network does what it is there for.
      if (std::string(net.name).starts_with("above") && model == 0) {
        EXPECT_EQ(net.handle ? plain.told.overflow_notes.size() : static_cast<std::size_t>(plain.told.spoilt), 1u);
      }
    }
  }
}

}  // namespace
}  // namespace kebo
