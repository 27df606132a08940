// The spatial model's likelihood and gradient: the objective against an
// independent R implementation at random vectors and at persons thousands
// apart with p 60 and 110, where the distance sum passes the largest double
// (reference/space_likelihood.R), the gradient against central differences,
// the bounds, floors and the overflow guard, and fits by both minimisers
// against R's optim(method = "BFGS") from the same start.
#include "spatial/space_likelihood.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/simplex.h"
#include "platform/console.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "status/conjugate.h"
#include "status/stores.h"
#include "support/numeric.h"

namespace kebo::testing {
namespace {

constexpr int MISS = -99;

struct Config {
  bool dichot, quasi, horiz, one_alpha;
  int ndim;
};

const std::vector<std::vector<int>> DICHOT = {{1, 1, 0, 2}, {1, 0, 1, 0}, {0, 0, 0, 1}, {1, MISS, 1, 0}};
const std::vector<std::vector<int>> COUNT = {{2, 3, 0, 1}, {1, 0, 4, 2}, {0, 2, 1, MISS}, {3, 1, 0, 0}};

// PECKCOM as the driver sets it for the network and switches of `c`.
void setup(const Config& c, const std::vector<std::vector<int>>* network = nullptr) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  const auto& rows = network != nullptr ? *network : c.dichot ? DICHOT : COUNT;
  const int N = static_cast<int>(rows.size());
  pc.NPERS = N;
  pc.NDIM = c.ndim;
  pc.PMISS = MISS;
  pc.ASYMFLG = c.dichot;
  pc.BFIXFLG = c.quasi;
  pc.GSLPFLG = c.horiz;
  pc.INDBFLG = c.one_alpha;
  pc.WBGPBFLG = true;
  pc.GRANDTOT = 0.0;
  for (int i = 1; i <= N; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= N; ++j) {
      pc.matrix(i, j) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      if (pc.matrix(i, j) != MISS) sum += pc.matrix(i, j);
    }
    pc.ROWTOT[static_cast<std::size_t>(i - 1)] = sum;
    pc.GRANDTOT += sum;
  }
  pc.NFREE = space_layout(pc).NFREE;
}

Config config_of(const std::string& name) {
  if (name == "dichot quasi full N alphas 2 dims") return {true, true, false, false, 2};
  if (name == "dichot diagonal full one alpha 1 dim") return {true, false, false, true, 1};
  if (name == "dichot diagonal horizontal N alphas 2 dims") return {true, false, true, false, 2};
  if (name == "count quasi full N alphas 2 dims") return {false, true, false, false, 2};
  return {false, false, true, true, 1};  // count diagonal horizontal one alpha 1 dim
}

struct Case {
  std::string name;
  std::vector<double> param;
  double value;
};

// R: tests/spatial/reference/space_likelihood.R
const std::vector<Case> CASES = {
    {"dichot quasi full N alphas 2 dims",
     {-0.122, -0.325, 1.113, 0.557, 0.988, 1.761, -0.161, 1.291, 1.405, 0.424, 0.833, 0.339, 0.231, 2.002},
     15.2404378630854},
    {"dichot quasi full N alphas 2 dims",
     {-0.584, -0.718, 0.657, 1.176, -0.586, -0.331, 1.063, -0.771, 0.799, 0.304, 0.856, 0.349, 0.71, 2.251},
     13.6876493806022},
    {"dichot diagonal full one alpha 1 dim",
     {1.092, 1.907, 0.411, 0.127, -0.182, -0.341, 0.455, 1.517, 0.837},
     18.2379571476568},
    {"dichot diagonal full one alpha 1 dim",
     {0.388, 1.569, 0.398, 1.104, 0.643, 1.997, 0.303, 1.973, 0.746},
     20.8939686904746},
    {"dichot diagonal horizontal N alphas 2 dims",
     {-0.163, -0.61, 1.19, -0.063, 1.806, 1.904, 0.651, 0.434, 0.597, 0.772, 1.068, 1.218},
     13.9622189481076},
    {"dichot diagonal horizontal N alphas 2 dims",
     {0.581, -0.639, 0.52, -0.349, 0.097, 0.048, 0.851, 0.276, 0.524, 0.609, 2.263, 0.6},
     12.5632024406957},
    {"count quasi full N alphas 2 dims",
     {0.225, 0.453, 1.102, 0.802, -0.576, -0.212, 1.338, -0.996, 1.885, 0.393, 0.639, 0.816, 0.43, 2.706},
     2.70960261453004},
    {"count quasi full N alphas 2 dims",
     {1.731, 1.138, 0.859, 1.78, 0.543, 0.975, 1.148, -0.01, 1.223, 0.795, 0.275, 0.554, 0.325, 1.447},
     2.79869970263149},
    {"count diagonal horizontal one alpha 1 dim", {1.734, 0.292, -0.825, 0.331, 1.128, 0.99}, 2.73316579493373},
    {"count diagonal horizontal one alpha 1 dim", {1.995, 0.115, 1.171, 0.628, 1.337, 0.732}, 2.59137135561174},
    // Persons thousands apart, p 110 and 60: every |b(i,d) - b(j,d)|^p
    // passes the largest double, while (1 + S)^(1/p^2) is about 1.07 (R by
    // log-sum-exp of the terms' logarithms).
    {"dichot quasi full N alphas 2 dims",
     {0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6, 110},
     12.6617643906641},
    {"dichot quasi full N alphas 2 dims",
     {0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6, 60},
     12.8336369630071},
    {"count quasi full N alphas 2 dims",
     {0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6, 110},
     2.63638069955186},
    {"count quasi full N alphas 2 dims",
     {0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6, 60},
     2.66506235459215},
};

TEST(SpaceLikelihood, ObjectiveAgreesWithAnIndependentImplementation) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    setup(config_of(c.name));
    ASSERT_EQ(PECKCOM.NFREE, static_cast<int>(c.param.size()));
    SpaceWork W;
    EXPECT_TRUE(near(SPACEFUNK(c.param.data(), W), c.value, 1e-12));
    EXPECT_TRUE(PECKCOM.INFUNK);
  }
}

TEST(SpaceLikelihood, GradientIsTheDerivativeOfTheObjective) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const Config cf = config_of(c.name);
    setup(cf);
    SpaceWork W;
    std::vector<double> grad(c.param.size(), 99.0);
    SDFUNC(c.param.data(), grad.data(), W);
    const SpaceLayout L = space_layout(PECKCOM);
    for (std::size_t k = 0; k < c.param.size(); ++k) {
      SCOPED_TRACE(k);
      std::vector<double> x = c.param;
      const double h = 1e-6;
      x[k] = c.param[k] + h;
      const double up = SPACEFUNK(x.data(), W);
      x[k] = c.param[k] - h;
      const double down = SPACEFUNK(x.data(), W);
      EXPECT_NEAR(grad[k], (up - down) / (2 * h), 1e-6 * (1.0 + std::fabs(grad[k])));
      const bool alpha_entry = static_cast<int>(k) >= L.alpha0 && static_cast<int>(k) < L.p;
      if (!cf.dichot && alpha_entry) {
        EXPECT_EQ(grad[k], 0.0);  // the counts' alphas do not enter
      }
    }
  }
}

// One dimension, diagonal fitted, N alphas; positions given per person.
std::vector<double> pack(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& alpha,
                         double p, double delta) {
  SpaceParams prm;
  for (std::size_t i = 0; i < a.size(); ++i) {
    prm.A[i] = a[i];
    prm.B[i] = b[i];
    prm.ALPHA[i] = alpha[i];
  }
  prm.P = p;
  prm.DELTA.fill(delta);
  std::vector<double> v(static_cast<std::size_t>(PECKCOM.NFREE));
  PARAMFOLD2(prm, v.data());
  return v;
}

// The copy of a fit that takes every distance sum as it is, on whose values
// the simplex rounds search: every pair's sum at p 110 below overflows, so
// each of the 6 ties costs -log(1e-9) and each of the 5 non-ties
// -log(1 - 1e-9) there (by hand: 124.33959519637006), while the fit's own
// values, and its fresh copies', stay those of R's log-sum-exp. At p 60 the
// largest sum is 1e240, taken as it is by both. The work keeps nothing of the
// copy's rule.
TEST(SpaceLikelihood, TheCopyThatTakesSumsAsTheyAreGivesOverflowingPairsProbabilityZero) {
  setup(config_of("dichot quasi full N alphas 2 dims"));
  const std::vector<double> x60 = {0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6, 60};
  std::vector<double> x110 = x60;
  x110.back() = 110;
  SpaceWork W;
  SpaceGlue glue(W, /*FIXP=*/false, 60);
  const SpaceProblem P = glue.problem(W.prm);
  ASSERT_TRUE(P.plain_sums);
  const SpaceProblem Q = P.plain_sums();
  const SpaceProblem R = Q.fresh();
  EXPECT_TRUE(near(P.value(x60.data()), 12.8336369630071, 1e-12));
  EXPECT_TRUE(near(Q.value(x60.data()), 12.8336369630071, 1e-12));
  EXPECT_TRUE(near(P.value(x110.data()), 12.6617643906641, 1e-12));
  EXPECT_TRUE(near(Q.value(x110.data()), 124.33959519637006, 1e-12));
  EXPECT_TRUE(near(R.value(x110.data()), 124.33959519637006, 1e-12));
  EXPECT_TRUE(near(P.fresh().value(x110.data()), 12.6617643906641, 1e-12));
  // Its gradient leaves the bounded cells out: finite.
  std::vector<double> g(x110.size(), 0.0);
  Q.gradient(x110.data(), g.data());
  for (double v : g) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FALSE(W.prm.PLAIN_SUMS);
  EXPECT_TRUE(near(P.value(x110.data()), 12.6617643906641, 1e-12));
}

TEST(SpaceLikelihood, DiagonalCellsBoundsAndFloors) {
  for (bool horiz : {false, true}) {
    SCOPED_TRACE(horiz);
    setup({true, false, horiz, false, 1});
    SpaceWork W;
    const std::vector<double> v = pack({1, 0.3, -0.2, 0.5}, {1, 0.4, 2, -1}, {0.6, 0, -1, 5}, 2.0, 0.8);
    SPACEFUNK(v.data(), W);
    // By hand: L(0) = 1/2, distance term (1 + 0)^(1/4) = 1, so pr = A D / 4 (full) or A D / 2 (horizontal).
    EXPECT_DOUBLE_EQ(W.predprob(1, 1), 0.6 * 0.8 / (horiz ? 2.0 : 4.0));
    // Alpha 0 and -1 act as the floor 0.001 (single precision).
    const double floor_pr = W.predprob(2, 2);
    EXPECT_DOUBLE_EQ(floor_pr, 0.0010000000474974513 * 0.8 / (horiz ? 2.0 : 4.0));
    EXPECT_DOUBLE_EQ(W.predprob(3, 3), floor_pr);
    // Alpha 5 makes the diagonal probability 1 or more: scored as 1 - 1e-9 (single precision).
    EXPECT_DOUBLE_EQ(W.predprob(4, 4), 1.0 - 9.999999717180685e-10);
  }
}

// The descents' gradient leaves out a probability in the last 1e-9 below 1:
// a non-tie's term there climbs steeply towards 1 and then drops to the
// bound's, so the plain slope points the wrong way for any real step.
TEST(SpaceLikelihood, FlatPastBoundLeavesOutTheLastBandBelowOne) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    setup(config_of(c.name));
    SpaceWork W;
    std::vector<double> plain(c.param.size()), flat(c.param.size());
    SDFUNC(c.param.data(), plain.data(), W);
    SDFUNC(c.param.data(), flat.data(), W, /*FLAT_PAST_BOUND=*/true);
    EXPECT_EQ(plain, flat);  // no probability lies in the band
  }
  setup({true, false, false, false, 1});
  // By hand: the diagonal cell (4,4), no tie, has pr = A D L(0) / (1 + 1) = A 0.8 / 4.
  const double gap = 5.0E-10, A4 = 5.0 * (1.0 - gap);
  const std::vector<double> v = pack({1, 0.3, -0.2, 0.5}, {1, 0.4, 2, -1}, {0.6, 0.7, 0.9, A4}, 2.0, 0.8);
  SpaceWork W;
  const double at = SPACEFUNK(v.data(), W);
  std::vector<double> plain(v.size()), flat(v.size());
  SDFUNC(v.data(), plain.data(), W);
  SDFUNC(v.data(), flat.data(), W, /*FLAT_PAST_BOUND=*/true);
  const SpaceLayout L = space_layout(PECKCOM);
  const auto alpha4 = static_cast<std::size_t>(L.alpha_at(4));
  const auto delta = static_cast<std::size_t>(L.delta);
  // The cell's terms of the plain form: d(-log(1 - pr))/dA = pr / ((1 - pr) A), and the same by D with D.
  const double pr = 1.0 - gap;
  EXPECT_NEAR(plain[alpha4] - flat[alpha4], pr / (gap * A4), 1e-5 * pr / (gap * A4));
  EXPECT_NEAR(plain[delta] - flat[delta], pr / (gap * 0.8), 1e-5 * pr / (gap * 0.8));
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k != alpha4 && k != delta) {
      // a(4) - a(4) and S = 0: no other term (the plain form adds and takes back 1e9 in a(4))
      EXPECT_NEAR(plain[k], flat[k], 1e-6) << k;
    }
  }
  // A step of 1% in alpha(4) falls, against the plain form's slope of 1e9.
  std::vector<double> up = v;
  up[alpha4] *= 1.01;
  EXPECT_GT(plain[alpha4], 1.0E8);
  EXPECT_LT(SPACEFUNK(up.data(), W), at);
  EXPECT_LT(flat[alpha4], 1.0E3);
}

TEST(SpaceLikelihood, CountCellsMissingOrZeroAddNothing) {
  setup({false, true, false, false, 1});
  SpaceWork W;
  const std::vector<double> v = pack({1, 0.3, -0.2, 0.5}, {1, 0.4, 2, -1}, {1, 1, 1, 1}, 2.0, 1.0);
  const double before = SPACEFUNK(v.data(), W);
  // Cell (3,4) holds the missing code and (1,3) a zero: neither changes the value when its probability does.
  PECKCOM.matrix(3, 4) = MISS;
  PECKCOM.matrix(1, 3) = 0;
  const double changed_b = [&] {
    std::vector<double> w = v;
    w[static_cast<std::size_t>(space_layout(PECKCOM).b_at(3, 1))] = 7.0;  // moves pairs of person 3 only
    return SPACEFUNK(w.data(), W);
  }();
  // By hand: every term of row 3 and column 3 except (3,4) and (1,3) changes; check the two cells alone.
  PECKCOM.matrix(2, 3) = 0;
  PECKCOM.matrix(3, 1) = 0;
  PECKCOM.matrix(3, 2) = 0;
  PECKCOM.matrix(4, 3) = 0;
  std::vector<double> w = v;
  const double base = SPACEFUNK(w.data(), W);
  w[static_cast<std::size_t>(space_layout(PECKCOM).b_at(3, 1))] = 7.0;
  EXPECT_DOUBLE_EQ(SPACEFUNK(w.data(), W), base);
  EXPECT_NE(changed_b, before);
}

TEST(SpaceLikelihood, OverflowGuard) {
  for (bool handle : {false, true}) {
    SCOPED_TRACE(handle);
    setup({true, true, false, false, 1});
    PECKCOM.HANDLOVF = handle;
    SpaceWork W;
    const std::vector<double> far = pack({1, 72, 1, 1}, {1, 0.4, 2, -1}, {0.5, 0.5, 0.5, 0.5}, 2.0, 1.0);
    const double value = SPACEFUNK(far.data(), W);
    EXPECT_TRUE(PECKCOM.OVERFLOW);
    if (!handle) {
      EXPECT_EQ(value, 0.0);
      // The gradient completes its geometry: finite entries.
      std::vector<double> g(static_cast<std::size_t>(PECKCOM.NFREE));
      SDFUNC(far.data(), g.data(), W);
      for (double x : g) EXPECT_TRUE(std::isfinite(x));
      continue;
    }
    // Person 2, 71 above person 1, is moved down to 70 above, where every other pair is within 70.
    PECKCOM.OVERFLOW = false;
    const std::vector<double> near70 = pack({1, 71, 1, 1}, {1, 0.4, 2, -1}, {0.5, 0.5, 0.5, 0.5}, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(value, SPACEFUNK(near70.data(), W));
    EXPECT_FALSE(PECKCOM.OVERFLOW);
  }
}

// Fits from the start of the R script: neither minimiser ends above R's optim.
struct Fit {
  const char* name;
  Config config;
  const std::vector<std::vector<int>>* network;
  std::vector<double> start;
  double optim;  // R: reference/space_likelihood.R, optim(method = "BFGS")
  // The conjugate gradients stop where the objective has a kink: a tie probability reaching its
  // bound 1 - 1e-9, or two horizontal positions meeting while p < 1. They are held to optim's
  // value only where the minimum lies inside.
  bool smooth;
};

const std::vector<std::vector<int>> FIVE = {
    {0, 1, 0, 1, 1}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {1, 0, 0, 0, 1}, {0, 1, 1, 1, 0}};

TEST(SpaceLikelihood, BothMinimisersReachTheMinimumOfOptim) {
  const std::vector<Fit> fits = {
      {"five persons, dichotomous, full, one alpha, 1 dim",
       {true, true, false, true, 1},
       &FIVE,
       {0.8, 1.1, 0.9, 1.2, 0.5, 1.5, 0.7, 1.3, 0.5, 2},
       8.74299011895,
       false},
      {"count quasi full N alphas 2 dims",
       config_of("count quasi full N alphas 2 dims"),
       nullptr,
       {0.5, 1.2, 0.8, 1.3, 0.7, 0.9, 1.1, 0.6, 1.4, 6, 7, 3, 4, 2},
       2.582877301,
       true},
  };
  ScriptConsole script;
  ScopedConsole scope(script.console());
  for (const Fit& f : fits) {
    SCOPED_TRACE(f.name);
    setup(f.config, f.network);
    PECKCOM.SPATIAL = true;
    SpaceWork W;
    const int n = PECKCOM.NFREE;
    // Conjugate gradients.
    CgWork cg;
    cg.spatial.SPACEFUNK = [&W](double* x) { return SPACEFUNK(x, W); };
    cg.spatial.SDFUNC = [&W](double* x, double* g) { SDFUNC(x, g, W); };
    std::vector<double> x = f.start;
    int iter = 0;
    double fret = 0.0;
    bool ierr = false;
    CgEvents quiet;
    conjugate_gradients(x.data(), n, 1e-10, iter, fret, ierr, 5000, 1e-11, cg, quiet);
    EXPECT_FALSE(ierr);
    if (f.smooth) {
      EXPECT_LE(fret, f.optim + 1e-5);
    }
    EXPECT_LT(fret, SPACEFUNK(f.start.data(), W));
    // The simplex, restarted from its best vertex as a user would.
    SimplexTable table;
    std::vector<double> y(700), pv(700);
    const SimplexObjective funk = [&W](const double* p, int, int) { return SPACEFUNK(p, W); };
    x = f.start;
    double best = 0.0;
    for (int run = 0; run < 30; ++run) {
      INITAMOB(x.data(), table.data(), y.data(), true, true, true, 0, 0, 0, n, 698, funk);
      bool e = false;
      AMOEBA(table.data(), y.data(), 700, n, n, 1e-11, funk, iter, e, 3000, 0, 0, pv.data(), false, true, true, false,
             simplex_stop_at_limit);
      for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = table.cells[static_cast<std::size_t>(k) * 700];
      best = y[0];
    }
    EXPECT_LE(best, f.optim + 1e-5);
    PECKCOM.SPATIAL = false;
  }
}

}  // namespace
}  // namespace kebo::testing
