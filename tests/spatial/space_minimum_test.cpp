// The test of a minimum of a dichotomous spatial fit, called on ends built
// by hand: a symmetric saddle (two cliques on one spot, whose value falls
// only when one clique moves away as a whole), a person far out whose own
// alpha and place still fall, persons drifting outward in the vertical
// dimension, a near-coincident pair at p above 1, a true minimum, and the
// same with the diagonal fitted. Where the verdict says "not converged" the
// end it goes on from must lie lower by more than 0.001, and where the test
// says a move lowers the value, the model's formula, computed here apart
// from the program's likelihood, says so too.
#include "spatial/space_minimum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_scaled.h"
#include "spatial/space_search.h"
#include "spatial/space_strategy.h"
#include "status/stores.h"

namespace kebo::testing {
namespace {

constexpr double GAIN = 1.0E-3;  // the bound of every descent
// The far-out minimum's network: persons, and the seed of its ties.
constexpr int FAR_N = 8;
constexpr unsigned FAR_SEED = 64;

// A network and model for PECKCOM: TIE(i, j) gives the code of each cell.
struct Model {
  int N = 0, ndim = 1;
  bool horizontal_only = true;
  bool diagonal = false;  // the diagonal fitted
  double p = 2.0;
};

template <class Tie>
void set_network(const Model& m, Tie tie) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = m.N;
  pc.NDIM = m.ndim;
  pc.PMISS = -99;
  pc.ASYMFLG = true;
  pc.BFIXFLG = !m.diagonal;
  pc.GSLPFLG = m.horizontal_only;
  pc.INDBFLG = false;
  pc.WBGPBFLG = true;
  for (int i = 1; i <= m.N; ++i)
    for (int j = 1; j <= m.N; ++j) pc.matrix(i, j) = tie(i, j);
  pc.NFREE = space_layout(pc).NFREE;
}

// Minus the log-likelihood of PECKCOM's network at the person arrays PRM,
// from the model's formula: pr(i, j) = alpha(i) L(a(i) - a(j)) /
// (1 + (1 + sum_d |b(i,d) - b(j,d)|^p)^(1/p^2)), times DELTA on the
// diagonal, kept within [1e-9, 1 - 1e-9]; a tie adds log pr, a non-tie
// log(1 - pr).
double independent(const Model& m, const SpaceParams& prm) {
  const PeckCom& pc = PECKCOM;
  const double bound = static_cast<double>(1.0E-9f);
  double sum = 0.0;
  for (int i = 1; i <= m.N; ++i) {
    for (int j = 1; j <= m.N; ++j) {
      if (i == j && !m.diagonal) continue;
      const int code = pc.matrix(i, j);
      if (code != 0 && code != 1) continue;
      double s = 0.0;
      for (int d = 1; d <= m.ndim; ++d) s += std::pow(std::fabs(prm.b(i, d) - prm.b(j, d)), prm.P);
      const double vertical = m.horizontal_only ? 1.0 : 1.0 / (1.0 + std::exp(prm.a(j) - prm.a(i)));
      const double alpha = prm.alpha(i) > 0.0 ? prm.alpha(i) : static_cast<double>(0.001f);
      double pr = alpha * vertical / (1.0 + std::pow(1.0 + s, 1.0 / (prm.P * prm.P)));
      if (i == j) pr *= prm.delta(i);
      pr = std::clamp(pr, bound, 1.0 - bound);
      sum -= code == 1 ? std::log(pr) : std::log(1.0 - pr);
    }
  }
  return sum;
}

// The problem of PECKCOM's network through the program's glue, p held.
struct Fixture {
  explicit Fixture(const Model& m) : glue(W, /*FIXP=*/true, m.p), P(glue.problem(W.prm)) {}
  SpaceWork W;
  SpaceGlue glue;
  SpaceProblem P;
  std::vector<double> moving(const SpaceParams& prm) const { return strategy::moving_of(P, prm); }
  SpaceParams params(const std::vector<double>& x) const { return strategy::params_of(P, x); }
};

// Every row's alpha at the positions of PRM such that its probabilities add
// up to its ties (the positions' own, without the cap of the start values).
void fit_alphas(const Model& m, SpaceParams& prm) {
  for (int i = 1; i <= m.N; ++i) {
    double ties = 0.0, scale = 0.0;
    for (int j = 1; j <= m.N; ++j) {
      const int code = PECKCOM.matrix(i, j);
      if ((i == j && !m.diagonal) || (code != 0 && code != 1)) continue;
      double s = 0.0;
      for (int d = 1; d <= m.ndim; ++d) s += std::pow(std::fabs(prm.b(i, d) - prm.b(j, d)), prm.P);
      const double vertical = m.horizontal_only ? 1.0 : 1.0 / (1.0 + std::exp(prm.a(j) - prm.a(i)));
      scale += vertical / (1.0 + std::pow(1.0 + s, 1.0 / (prm.P * prm.P))) * (i == j ? prm.delta(i) : 1.0);
      ties += code == 1 ? 1.0 : 0.0;
    }
    prm.alpha(i) = ties / scale;
  }
}

// Person i of F at PLACE[i - 1] on the one axis, p as M has it, every alpha fitted.
SpaceParams placed(const Model& m, const Fixture& F, const std::vector<double>& place) {
  SpaceParams prm = F.P.base;
  prm.P = m.p;
  for (int i = 1; i <= m.N; ++i) prm.b(i, 1) = place[static_cast<std::size_t>(i - 1)];
  fit_alphas(m, prm);
  return prm;
}

// What every verdict owes: where it is not converged and a descent gained,
// the end it goes on from lies lower by more than the bound, by the formula.
void expect_lower_end(const Model& m, const Fixture& F, const SpaceVerdict& v, double at_end) {
  const SpaceDescentEnd* lower = v.lowest_end();
  ASSERT_NE(lower, nullptr);
  EXPECT_LT(lower->value, at_end - GAIN);
  // (near a value of 0 the probabilities lie by their bounds, where the
  // formula's 1 - pr and the program's differ in their last bits: 1e-7 more)
  EXPECT_NEAR(independent(m, F.params(lower->at)), lower->value, 1e-8 * std::max(1.0, lower->value) + 1e-7);
}

// Two cliques of four (every tie inside a clique, one tie across, from 1 to
// 5), item 15, one dimension, p 2, all eight persons on one spot, the alphas
// fitted there (row i's probabilities, alpha(i) / 2 each, add up to its
// ties). By symmetry every position's gradient entry is 0 (|d|^2 is flat at
// d = 0) and the alphas stand at their optimum, so neither the slope test nor
// BFGS moves; the stretch of the whole layout leaves it on its spot. Moving
// the second clique away as a whole keeps every distance inside a clique and
// lowers every pair across: by the formula the value falls.
TEST(SpaceMinimum, ASymmetricSaddleIsNotAMinimum) {
  const Model m{8, 1, true, false, 2.0};
  set_network(m, [](int i, int j) { return i != j && (((i <= 4) == (j <= 4)) || (i == 1 && j == 5)) ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = F.P.base;
  prm.P = 2.0;
  for (int i = 1; i <= m.N; ++i) prm.b(i, 1) = 1.0;
  fit_alphas(m, prm);
  // By hand: row 1 holds 4 ties of 7 cells, alpha 2 x 4/7; the others 3 of 7.
  EXPECT_NEAR(prm.alpha(1), 8.0 / 7.0, 1e-15);
  EXPECT_NEAR(prm.alpha(2), 6.0 / 7.0, 1e-15);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  EXPECT_NEAR(at_end, independent(m, prm), 1e-10);
  // The second clique moved away as a whole falls, by the formula.
  SpaceParams apart = prm;
  for (int i = 5; i <= 8; ++i) apart.b(i, 1) = 2.0;
  EXPECT_LT(independent(m, apart), at_end - 0.1);
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  // The earlier tests see nothing.
  EXPECT_LE(v.slope, SPACE_GRADIENT_BOUND);
  EXPECT_LE(v.stretch_gain, GAIN);
  EXPECT_FALSE(v.apart);
  EXPECT_FALSE(v.converged);
  expect_lower_end(m, F, v, at_end);
}

// Two cliques of twenty on one spot, one tie across (item 15, one
// dimension, p 2, 79 moving parameters), the alphas fitted there: the same
// saddle at the size where every descent that starts from the end itself
// gains under 1e-4 (BFGS never moves off a point whose gradient is 0, and the
// simplex's 500 evaluations in 79 dimensions barely leave its first vertices),
// while the second clique moved by 0.5 lies lower by over 20 by the formula.
// BFGS from the end moved by small seeded steps leaves it.
TEST(SpaceMinimum, ASaddleOfFortyPersonsIsLeft) {
  const Model m{40, 1, true, false, 2.0};
  set_network(m, [](int i, int j) { return i != j && (((i <= 20) == (j <= 20)) || (i == 1 && j == 21)) ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = F.P.base;
  prm.P = 2.0;
  for (int i = 1; i <= m.N; ++i) prm.b(i, 1) = 1.0;
  fit_alphas(m, prm);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  EXPECT_NEAR(at_end, independent(m, prm), 1e-9);
  SpaceParams apart = prm;
  for (int i = 21; i <= 40; ++i) apart.b(i, 1) = 1.5;
  EXPECT_LT(independent(m, apart), at_end - 20.0);
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  for (const SpaceDescent d : {SpaceDescent::TIGHT_BFGS, SpaceDescent::SCALED_BFGS, SpaceDescent::PERSON_OUTWARD,
                               SpaceDescent::STRETCH_PATH})
    EXPECT_LT(v.descents[static_cast<int>(d)].gain, 1e-4) << static_cast<int>(d);
  EXPECT_GT(v.descents[static_cast<int>(SpaceDescent::SHAKEN_BFGS)].gain, 1.0);
  EXPECT_EQ(v.outcome, SpaceOutcome::GOES_ON);
  EXPECT_FALSE(v.converged);
  expect_lower_end(m, F, v, at_end);
}

// The one rule of the verdict, on tables of descents built to fool it: a
// descent gaining 0.002 to 0.005 sends the fit on (from the lowest end, not
// the first nor the largest gain found), whatever the drift; gains of 0.0005
// and of exactly 0.001 are a minimum, or a drift where persons drift; a
// gain without an end to go on from is no descent; where the slope at the
// end is above its bound the fit goes on along it (descent 1 here) however
// little that gains, unless another descent gains more than the bound; the
// whole test's rounds go on only where a descent gains more than the bound,
// and a steep end that none lowers by more is short (or drifts).
// Every descent of the whole test, each gaining 0.0005 at most, and the
// wall descent (the last) GAIN.
std::vector<double> with_wall(double GAIN) {
  std::vector<double> gains(SPACE_DESCENTS, 0.0005);
  gains[1] = 0.0002;
  gains.back() = GAIN;
  return gains;
}

TEST(SpaceMinimum, TheVerdictIsOneRuleOverTheDescentsGains) {
  struct Row {
    const char* what;
    std::vector<double> gains;  // each descent's gain from an end of value 100 (negative: none, no end)
    bool drifts;
    SpaceOutcome outcome;
    int lowest;
    int steep;
    bool follow_steep = true;  // the rounds by the first descents; the whole test's go on only on a gain
  };
  const std::vector<Row> rows = {
      {"one of 0.002", {0.0, 0.002, 0.0}, false, SpaceOutcome::GOES_ON, 1, -1},
      {"one of 0.005 beside 0.003", {0.003, 0.0, 0.005}, false, SpaceOutcome::GOES_ON, 2, -1},
      {"0.004 while persons drift", {0.004}, true, SpaceOutcome::GOES_ON, 0, -1},
      {"0.0005", {0.0005, 0.0, 0.0}, false, SpaceOutcome::CONVERGED, -1, -1},
      {"exactly the bound", {0.001, 0.0005}, false, SpaceOutcome::CONVERGED, -1, -1},
      {"0.0005 while persons drift", {0.0005}, true, SpaceOutcome::DRIFTS, -1, -1},
      {"nothing at all", {-1.0, -1.0}, false, SpaceOutcome::CONVERGED, -1, -1},
      {"a steep end, 0.0002 along the slope", {0.0005, 0.0002}, false, SpaceOutcome::GOES_ON, 1, 1},
      {"a steep end, 0.003 elsewhere", {0.003, 0.0002}, false, SpaceOutcome::GOES_ON, 0, 1},
      {"a steep end with nothing lower", {0.0, -1.0}, false, SpaceOutcome::SHORT, -1, 1},
      {"the whole test: a steep end, 0.0002 along the slope", {0.0005, 0.0002}, false, SpaceOutcome::SHORT, -1, 1,
       false},
      {"the whole test: a steep end, drifting, 0.0002 along the slope", {0.0005, 0.0002}, true, SpaceOutcome::DRIFTS,
       -1, 1, false},
      {"the whole test: a steep end, 0.003 elsewhere", {0.003, 0.0002}, false, SpaceOutcome::GOES_ON, 0, 1, false},
      // Where the others would stop the fit, the vertical positions moved
      // within the limit on their spread (WALL, the last) are judged by the
      // same rule: 0.005 sends the fit on from there, 0.0005 does not.
      {"the whole test, drifting: the wall descent gains 0.005", with_wall(0.005), true, SpaceOutcome::GOES_ON,
       static_cast<int>(SpaceDescent::WALL), -1, false},
      {"the whole test, short: the wall descent gains 0.002", with_wall(0.002), false, SpaceOutcome::GOES_ON,
       static_cast<int>(SpaceDescent::WALL), 1, false},
      {"the whole test, drifting: the wall descent gains 0.0005", with_wall(0.0005), true, SpaceOutcome::DRIFTS, -1,
       -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<SpaceDescentEnd> d(r.gains.size());
    for (std::size_t k = 0; k < d.size(); ++k) {
      d[k].value = 100.0;
      if (r.gains[k] > 0.0) {
        d[k].gain = r.gains[k];
        d[k].value = 100.0 - r.gains[k];
        d[k].at = {static_cast<double>(k)};
      }
    }
    const SpaceJudgement j = judge_descents(d.data(), static_cast<int>(d.size()), r.drifts, r.steep, r.follow_steep);
    EXPECT_EQ(j.outcome, r.outcome);
    EXPECT_EQ(j.lowest, r.lowest);
  }
  // A gain above the bound with no end: nothing to go on from, and no claim of one.
  SpaceDescentEnd lost;
  lost.gain = 0.003;
  lost.value = 100.0;
  EXPECT_EQ(judge_descents(&lost, 1, false, -1).lowest, -1);
}

// The scaled vector: each alpha and p as its logarithm, the positions in
// units of their axis's range (vertical 2, horizontal 0.7 and 0.8), an alpha not
// above 0 as the floor's logarithm (the likelihood's value the same); the
// gradient in it by the chain rule matches central differences of its value.
TEST(SpaceMinimum, TheScaledVectorKeepsTheValueAndItsGradient) {
  const Model m{5, 2, false, true, 1.5};
  set_network(m, [](int i, int j) { return (i * j + i) % 3 == 0 ? 1 : 0; });
  SpaceWork W;
  SpaceGlue glue(W, /*FIXP=*/false, 1.5);
  const SpaceProblem P = glue.problem(W.prm);
  SpaceParams prm = P.base;
  prm.P = 1.5;
  for (int i = 1; i <= m.N; ++i) {
    prm.a(i) = 1.0 + 0.5 * (i - 1);
    prm.b(i, 1) = 1.0 + (i % 2 == 0 ? 1.0 : -1.0) * 0.1 * (i - 1);
    prm.b(i, 2) = 1.0 - 0.2 * (i - 1);
    prm.alpha(i) = std::pow(10.0, i);
    prm.delta(i) = 0.7;
  }
  prm.alpha(3) = 0.0;  // acts as the floor
  const std::vector<double> x = strategy::moving_of(P, prm);
  const SpaceScale S(P, x);
  EXPECT_DOUBLE_EQ(S.spread(), 2.0);  // the vertical positions 1 to 3
  const std::vector<double> z = S.scaled(x);
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.alpha0)], std::log(10.0), 1e-15);
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.alpha0 + 2)], std::log(0.001), 1e-6);
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.p)], std::log(1.5), 1e-15);
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.a_at(2))], 1.5 / 2.0, 1e-15);
  // By hand: the first horizontal axis runs from 0.6 to 1.3, the second from 0.2 to 1.
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.b_at(2, 1))], 1.1 / 0.7, 1e-14);
  EXPECT_NEAR(z[static_cast<std::size_t>(P.layout.b_at(2, 2))], 0.8 / 0.8, 1e-14);
  const double f = P.value(x.data());
  EXPECT_NEAR(S.value(P, z.data()), f, 1e-9 * f);
  std::vector<double> g(z.size()), zz = z;
  S.gradient(P, z.data(), g.data());
  for (std::size_t k = 0; k < z.size(); ++k) {
    const double h = 1e-6;
    zz[k] = z[k] + h;
    const double up = S.value(P, zz.data());
    zz[k] = z[k] - h;
    const double down = S.value(P, zz.data());
    zz[k] = z[k];
    EXPECT_NEAR(g[k], (up - down) / (2 * h), 1e-5 * std::max(1.0, std::fabs(g[k]))) << "entry " << k;
  }
  // The positions centred as the records print them: less the mean of the
  // persons' coordinates (vertical 1 to 3 in steps of 0.5, mean 2; the first
  // horizontal axis 1, 1.1, 0.8, 1.3, 0.6, mean 0.96), in units of 1; the
  // rest as in the scaled vector; back to the same moving vector.
  const SpaceScale C(P, x, /*RAW_POSITIONS=*/true, /*CENTRED=*/true);
  const std::vector<double> c = C.scaled(x);
  EXPECT_NEAR(c[static_cast<std::size_t>(P.layout.a_at(2))], 1.5 - 2.0, 1e-15);
  EXPECT_NEAR(c[static_cast<std::size_t>(P.layout.b_at(2, 1))], 1.1 - 0.96, 1e-15);
  EXPECT_NEAR(c[static_cast<std::size_t>(P.layout.b_at(5, 2))], 0.2 - 0.6, 1e-15);
  EXPECT_NEAR(c[static_cast<std::size_t>(P.layout.p)], std::log(1.5), 1e-15);
  const std::vector<double> back = C.unscaled(c.data());
  for (int i = 2; i <= m.N; ++i) {
    for (const int k : {P.layout.a_at(i), P.layout.b_at(i, 1), P.layout.b_at(i, 2)})
      EXPECT_NEAR(back[static_cast<std::size_t>(k)], x[static_cast<std::size_t>(k)], 1e-15) << "entry " << k;
  }
  EXPECT_NEAR(C.value(P, c.data()), f, 1e-9 * f);
}

// Two groups of three (every tie inside a group, none across), item 15, one
// dimension, p 2; person 1, tied to no one, on 1.0 between them, and person
// 2, tied to no one, 1e30 out. Person 1 moving out lowers its column's
// terms, and far out the fall goes on as 1/sqrt(distance): a person's moves
// valued by that person's terms take the step where the fall levels off,
// past 1e20, where the anchored vector (everyone else moved the other way)
// holds the groups' places 1e4 apart and more. The anchor's moves are
// valued whole as the vector holds them: they fall by the formula, and the
// test of a minimum goes on from them.
TEST(SpaceMinimum, TheAnchorsMovesAreValuedAsTheVectorHoldsThem) {
  const Model m{8, 1, true, false, 2.0};
  auto group = [](int k) { return k >= 3 && k <= 5 ? 1 : k >= 6 ? 2 : 0; };
  set_network(m, [&](int i, int j) { return i != j && group(i) != 0 && group(i) == group(j) ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = placed(m, F, {1.0, 1.0E30, -50.0, -49.0, -48.0, 48.0, 49.0, 50.0});
  for (const int i : {1, 2}) prm.alpha(i) = 0.5;  // not fitted: no ties
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  // (the formula keeps a probability under 1e-9 at 1e-9, the program as it
  // is: the 14 pairs with person 2 differ by 1e-9 each)
  EXPECT_NEAR(independent(m, prm), at_end, 1e-7);
  const ScaledEnd anchor = anchor_moves(F.P, x, at_end, 1.0E-3, 24);
  ASSERT_LT(anchor.value, at_end - GAIN);
  EXPECT_NEAR(independent(m, F.params(anchor.X)), anchor.value, 1e-7);
  const ScaledEnd single = person_refit_moves(F.P, x, at_end, 1.0E-3, 24);
  EXPECT_LT(anchor.value, single.value - GAIN);
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  EXPECT_FALSE(v.converged);
  EXPECT_GT(v.descents[static_cast<int>(SpaceDescent::ANCHOR_MOVES)].gain, GAIN);
  expect_lower_end(m, F, v, at_end);
}

// Two groups of three on a line (item 15, p 2), every tie inside a group,
// and two across (3 to 4, 6 to 1), the groups 4 apart, every alpha fitted
// there. The persons beyond the gap moved together, away or nearer, lower
// the value by the formula: the test of a minimum's group shifts find it.
TEST(SpaceMinimum, AGroupShiftedAcrossItsGapFalls) {
  const Model m{6, 1, true, false, 2.0};
  set_network(m, [](int i, int j) {
    if (i == j) return 0;
    if ((i <= 3) == (j <= 3)) return 1;
    return (i == 3 && j == 4) || (i == 6 && j == 1) ? 1 : 0;
  });
  Fixture F(m);
  const SpaceParams prm = placed(m, F, {1.0, 1.5, 2.0, 6.0, 6.5, 7.0});
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  const SpaceDescentEnd& shift = v.descents[static_cast<int>(SpaceDescent::GROUP_SHIFT)];
  ASSERT_GT(shift.gain, GAIN);
  const SpaceParams moved = F.params(shift.at);
  EXPECT_NEAR(independent(m, moved), shift.value, 1e-9 * shift.value);
  // Each group kept whole: its persons' places less the first's as before.
  for (const int i : {2, 3}) EXPECT_NEAR(moved.b(i, 1) - moved.b(1, 1), prm.b(i, 1) - prm.b(1, 1), 1e-12);
  for (const int i : {5, 6}) EXPECT_NEAR(moved.b(i, 1) - moved.b(4, 1), prm.b(i, 1) - prm.b(4, 1), 1e-12);
  EXPECT_FALSE(v.converged);
  expect_lower_end(m, F, v, at_end);
}

// BFGS on the scaled vector goes on past its iteration limit while it gains:
// a long curved valley gains little per iteration and much in all. The
// problem's value is the extended Rosenbrock function of the 40 positions
// of 41 persons (item 15, one dimension) plus (log alpha)^2 for each alpha,
// whose least is 0 at every position and alpha 1 (by hand); from the
// positions at -1.2 and 1 in turn and the alphas at 1/2, optim's BFGS
// (R: optim(method = "BFGS", control = list(maxit = 200, reltol = 1e-12)))
// stands at 9.34 after its 200 iterations and reaches 0 after 275; the
// descent, given 200 iterations a run, reaches the least.
TEST(SpaceMinimum, BfgsOnTheScaledVectorGoesOnPastItsIterationLimit) {
  const Model m{41, 1, true, false, 2.0};
  set_network(m, [](int, int) { return 0; });
  SpaceWork W;
  SpaceGlue glue(W, /*FIXP=*/true, m.p);
  SpaceProblem P = glue.problem(W.prm);
  const int positions = m.N - 1;
  const int n = positions + m.N;
  ASSERT_EQ(P.n, n);
  P.value = [positions, n](const double* x) {
    double s = 0.0;
    for (int k = 0; k + 1 < positions; ++k)
      s += 100.0 * std::pow(x[k + 1] - x[k] * x[k], 2) + std::pow(1.0 - x[k], 2);
    for (int k = positions; k < n; ++k) s += std::pow(std::log(x[k]), 2);
    return s;
  };
  P.gradient = [positions, n](const double* x, double* g) {
    for (int k = 0; k < n; ++k) g[k] = 0.0;
    for (int k = 0; k + 1 < positions; ++k) {
      const double r = x[k + 1] - x[k] * x[k];
      g[k] += -400.0 * x[k] * r - 2.0 * (1.0 - x[k]);
      g[k + 1] += 200.0 * r;
    }
    for (int k = positions; k < n; ++k) g[k] = 2.0 * std::log(x[k]) / x[k];
  };
  P.flat_gradient = nullptr;
  P.fresh = nullptr;
  std::vector<double> x(static_cast<std::size_t>(n), 0.5);
  for (int k = 0; k < positions; ++k) x[static_cast<std::size_t>(k)] = k % 2 == 0 ? -1.2 : 1.0;
  const double start = P.value(x.data());
  const ScaledEnd end = scaled_bfgs(P, x, start, 1.0E-12, 200);
  EXPECT_LT(end.value, 1.0E-8);
  EXPECT_GT(end.iterations, 200);
}

// Six persons on a line (item 15, one dimension, p 2), each tied both ways
// to its neighbours, person 6 put at 1.0 beside person 1 instead of beyond
// person 5 at 4.0, every alpha fitted. Person 6 moved toward its neighbour
// in steps from a thousandth of the spread, its alpha refitted at each,
// falls by the formula; the descent finds a lower end that moves person 6
// and its alpha only.
TEST(SpaceMinimum, APersonMovedWithItsAlphaRefittedFalls) {
  const Model m{6, 1, true, false, 2.0};
  set_network(m, [](int i, int j) { return std::abs(i - j) == 1 ? 1 : 0; });
  Fixture F(m);
  const std::vector<double> place = {1.0, 1.6, 2.2, 2.8, 3.4, 1.05};
  SpaceParams prm = placed(m, F, place);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  SpaceParams better = prm;
  better.b(6, 1) = 4.0;
  fit_alphas(m, better);
  for (int i = 1; i <= 5; ++i) better.alpha(i) = prm.alpha(i);
  EXPECT_LT(independent(m, better), at_end - GAIN);
  const ScaledEnd e = person_refit_moves(F.P, x, at_end, 1.0E-3, 24);
  ASSERT_LT(e.value, at_end - GAIN);
  const SpaceParams moved = F.params(e.X);
  EXPECT_NEAR(independent(m, moved), e.value, 1e-9 * e.value);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_DOUBLE_EQ(moved.b(i, 1), prm.b(i, 1)) << i;
    EXPECT_DOUBLE_EQ(moved.alpha(i), prm.alpha(i)) << i;
  }
  EXPECT_GT(moved.b(6, 1), place[5]);
  // Its alpha is the best for its row at its new place: by the formula, 1e-4 either way rises.
  const double f0 = independent(m, moved);
  for (const double factor : {1.0 + 1e-4, 1.0 - 1e-4}) {
    SpaceParams other = moved;
    other.alpha(6) *= factor;
    EXPECT_GE(independent(m, other), f0 - 1e-12) << factor;
  }
}

// The same six persons with a seventh, tied to no one, a million out: the
// layout's spread is then 1e6, and steps from a thousandth of it all pass
// person 6's valley. The steps start from the bulk's unit (the interquartile
// range), so the same move is found.
TEST(SpaceMinimum, APersonFarOutDoesNotSetTheStepsOfAMoveInTheBulk) {
  const Model m{7, 1, true, false, 2.0};
  set_network(m, [](int i, int j) { return i <= 6 && j <= 6 && std::abs(i - j) == 1 ? 1 : 0; });
  Fixture F(m);
  const std::vector<double> place = {1.0, 1.6, 2.2, 2.8, 3.4, 1.05, 1.0E6};
  SpaceParams prm = placed(m, F, place);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  const ScaledEnd e = person_refit_moves(F.P, x, at_end, 1.0E-3, 24);
  ASSERT_LT(e.value, at_end - GAIN);
  const SpaceParams moved = F.params(e.X);
  EXPECT_NEAR(independent(m, moved), e.value, 1e-9 * e.value);
  for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(moved.b(i, 1), prm.b(i, 1)) << i;
  EXPECT_GT(moved.b(6, 1), place[5]);
  EXPECT_LT(moved.b(6, 1), 10.0);
}

// Three persons on one spot (item 15, one dimension, p 1), all tied both
// ways: a tie's probability is alpha / (2 + |d|) at a distance d. Persons 1
// and 3 have alpha 1 (probability 1/2), person 2 has 2/3 (1/3). Person 2's
// alpha alone, where it stands, takes its row past 1 and falls 2 log 3, the
// most of any person; a move of person 2 by h lowers its column's
// probabilities and falls h less, so the end keeps every place.
TEST(SpaceMinimum, AnAlphaAloneIsRefittedWhereThePersonStands) {
  const Model m{3, 1, true, false, 1.0};
  set_network(m, [](int i, int j) { return i != j ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = F.P.base;
  prm.P = 1.0;
  for (int i = 1; i <= m.N; ++i) {
    prm.b(i, 1) = 1.0;  // person 1's place is 1 in the moving vector
    prm.alpha(i) = i == 2 ? 2.0 / 3.0 : 1.0;
  }
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  // By hand: two ties at 1/3 and four at 1/2.
  EXPECT_NEAR(at_end, 2.0 * std::log(3.0) + 4.0 * std::log(2.0), 1e-12);
  const ScaledEnd e = person_refit_moves(F.P, x, at_end, 1.0E-3, 24);
  const SpaceParams moved = F.params(e.X);
  for (int i = 1; i <= m.N; ++i) EXPECT_EQ(moved.b(i, 1), 1.0) << i;
  EXPECT_GE(moved.alpha(2), 2.0 * (1.0 - 1e-8));
  EXPECT_NEAR(e.value, 4.0 * std::log(2.0), 1e-7);
  EXPECT_NEAR(independent(m, moved), e.value, 1e-7);
}

// Six persons on a line (item 15, one dimension, p 1): persons 2 to 5 a
// chain of mutual ties, persons 3 and 4 1e-4 apart, persons 1 and 6 tied to
// no one, person 6 at 1e21. Person 1 falls as it moves out, less and less
// until the fall levels off, and the steps go on to twice the layout's
// spread, 2e21. Taken there, person 1's move would put everyone else near
// -2e21 in the anchored vector, where doubles lie 2.6e5 apart: persons 3
// and 4 on one spot. The move is the nearest that reaches the fall, so the
// end keeps persons 3 and 4 apart and its value is the formula's.
TEST(SpaceMinimum, AMoveOfPersonOneFarOutKeepsTheOthersPlaces) {
  const Model m{6, 1, true, false, 1.0};
  set_network(m, [](int i, int j) { return i >= 2 && i <= 5 && j >= 2 && j <= 5 && std::abs(i - j) == 1 ? 1 : 0; });
  Fixture F(m);
  const std::vector<double> place = {1.0, 2.0, 3.0, 3.0001, 4.0, 1.0E21};
  SpaceParams prm = placed(m, F, place);
  for (const int i : {1, 6}) prm.alpha(i) = 0.5;  // not fitted: no ties
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  const ScaledEnd e = person_refit_moves(F.P, x, at_end, 1.0E-3, 24);
  ASSERT_LT(e.value, at_end - GAIN);
  const SpaceParams moved = F.params(e.X);
  // (a pair 1e21 apart: the formula's powers and the program's differ in their last bits)
  EXPECT_NEAR(independent(m, moved), e.value, 1e-7);
  EXPECT_NEAR(moved.b(4, 1) - moved.b(3, 1), 1.0E-4, 1.0E-6);
}

// Seven persons, item 15, one dimension, p 2: persons 1 to 6 a ring of
// mutual ties (each to its two neighbours), person 7 sends a tie to everyone
// and receives none. The further out person 7 lies, the lower every other
// row's probability of a tie to it (non-ties all), while its own alpha,
// growing to match, keeps its row at its ties: its own path falls without
// end. The end has person 7 at 50 already, its alpha fitted; the rest on a
// circle's chord of 0..5.
TEST(SpaceMinimum, APersonFarOutWhoseOwnPathStillFallsDrifts) {
  for (const bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal ? "diagonal fitted" : "diagonal left out");
    const Model m{7, 1, true, diagonal, 2.0};
    set_network(m, [](int i, int j) {
      // A diagonal of ties and non-ties, scored where fitted; person 7's missing.
      if (i == j) return i == 7 ? -99 : i % 2;
      if (i == 7) return 1;
      if (j == 7) return 0;
      const int gap = std::abs(i - j);
      return gap == 1 || gap == 5 ? 1 : 0;
    });
    Fixture F(m);
    SpaceParams prm = F.P.base;
    prm.P = 2.0;
    const double place[7] = {1.0, 2.0, 3.0, 4.0, 3.0, 2.0, 50.0};
    for (int i = 1; i <= m.N; ++i) {
      prm.b(i, 1) = place[i - 1];
      prm.delta(i) = 1.0;
    }
    fit_alphas(m, prm);
    const std::vector<double> x = F.moving(prm);
    const double at_end = F.P.value(x.data());
    EXPECT_NEAR(at_end, independent(m, prm), 1e-9);
    // By the formula: person 7 at 500, its alpha refitted, lies lower by more than the bound.
    SpaceParams out = prm;
    out.b(7, 1) = 500.0;
    fit_alphas(m, out);
    for (int i = 1; i <= 6; ++i) out.alpha(i) = prm.alpha(i);
    EXPECT_LT(independent(m, out), at_end - GAIN);
    const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
    EXPECT_FALSE(v.converged);
    EXPECT_GT(v.person_gain, GAIN);
    EXPECT_TRUE(v.person_outward);
    EXPECT_TRUE(v.drifting);
    expect_lower_end(m, F, v, at_end);
  }
}

// Six persons ranked (item 14, one dimension, p 2): person i sends a tie to
// every person of a lower number and to no one else, so the vertical
// positions grow apart without end (the higher the sender the likelier its
// tie). The end has them 2 apart, person 1 on top, the alphas fitted: by the
// formula the lowest person moved further down lowers the value.
TEST(SpaceMinimum, PersonsDriftingOutwardInTheVerticalDimension) {
  const Model m{6, 1, false, false, 2.0};
  set_network(m, [](int i, int j) { return j < i ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = F.P.base;
  prm.P = 2.0;
  for (int i = 1; i <= m.N; ++i) {
    prm.a(i) = 1.0 + 2.0 * (i - 1);
    prm.b(i, 1) = 1.0;
  }
  fit_alphas(m, prm);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  EXPECT_NEAR(at_end, independent(m, prm), 1e-9);
  SpaceParams down = prm;
  down.a(1) = prm.a(1) - 4.0;
  fit_alphas(m, down);
  EXPECT_LT(independent(m, down), at_end - GAIN);
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  EXPECT_FALSE(v.converged);
  EXPECT_GT(v.person_gain, GAIN);
  EXPECT_TRUE(v.drifting);
  expect_lower_end(m, F, v, at_end);
}

// Two twins (persons 3 and 4: the same ties in and out, and a tie to each
// other) at p 1.05, item 15, one dimension: at p near 1 the distance term
// grows almost as |d| from d = 0, so twins 0.01 apart lie above the twins on
// one spot by about the slope of that term times 0.01, over several ties.
// The formula says how much; the test must find a lower end.
TEST(SpaceMinimum, ANearCoincidentPairAtPAboveOneIsNotAMinimum) {
  const Model m{6, 1, true, false, 1.05};
  set_network(m, [](int i, int j) {
    if (i == j) return 0;
    const bool twin_i = i == 3 || i == 4, twin_j = j == 3 || j == 4;
    if (twin_i && twin_j) return 1;
    if (twin_i || twin_j) return (i + j) % 2;
    return std::abs(i - j) == 1 ? 1 : 0;
  });
  Fixture F(m);
  const std::vector<double> place = {1.0, 1.5, 2.2, 2.21, 2.9, 3.4};
  SpaceParams prm = placed(m, F, place);
  const std::vector<double> x = F.moving(prm);
  const double at_end = F.P.value(x.data());
  SpaceParams merged = prm;
  merged.b(4, 1) = prm.b(3, 1);
  EXPECT_LT(independent(m, merged), at_end - GAIN);
  const SpaceVerdict v = test_of_minimum(F.P, x, at_end, 0.0);
  EXPECT_FALSE(v.converged);
  EXPECT_GT(v.descents[static_cast<int>(SpaceDescent::PAIR_MERGE)].gain, GAIN);
  expect_lower_end(m, F, v, at_end);
}

// The stretch that judges an end moves the diagonal factor with the alphas:
// stretched by s, every alpha times s^(1/p) and DELTA over it, so every
// diagonal cell (distance term 1 + 1^(1/p^2) = 2 at any scale) keeps its
// probability alpha DELTA / 2 (item 15), by the formula; the stretch of the
// stages leaves DELTA, so the diagonal's probabilities grow by s^(1/p).
TEST(SpaceMinimum, TheJudgingStretchKeepsTheDiagonalsProbabilities) {
  const Model m{5, 2, true, true, 1.5};
  set_network(m, [](int i, int j) { return (i + j) % 3 == 0 ? 1 : 0; });
  Fixture F(m);
  SpaceParams prm = F.P.base;
  prm.P = 1.5;
  for (int i = 1; i <= m.N; ++i) {
    prm.b(i, 1) = 1.0 + 0.7 * i * (i % 2 == 0 ? 1 : -1);
    prm.b(i, 2) = 1.0 + 0.3 * i * i;
    prm.alpha(i) = 0.2 + 0.1 * i;
    prm.delta(i) = 0.8;
  }
  prm.b(1, 1) = prm.b(1, 2) = 1.0;
  const std::vector<double> x = strategy::moving_of(F.P, prm);
  for (const double s : {0.25, 8.0, 1024.0}) {
    SCOPED_TRACE("stretched by " + std::to_string(s));
    const SpaceParams matched = F.params(strategy::stretched(F.P, x, s, strategy::Diagonal::MATCHED));
    const SpaceParams kept = F.params(strategy::stretched(F.P, x, s, strategy::Diagonal::KEPT));
    for (int i = 1; i <= m.N; ++i) {
      EXPECT_NEAR(matched.alpha(i) * matched.delta(i) / 2.0, prm.alpha(i) * prm.delta(i) / 2.0, 1e-14);
      EXPECT_NEAR(kept.alpha(i) * kept.delta(i), prm.alpha(i) * prm.delta(i) * std::pow(s, 1.0 / 1.5), 1e-12 * s);
    }
  }
}

// The far-out minimum's network for PECKCOM: ties with probability 0.45
// among FAR_N persons, drawn as in the stop tests.
void set_far_network(const Model& m) {
  unsigned state = FAR_SEED;
  auto uniform = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFFFF) / 16777216.0;
  };
  std::vector<int> codes(static_cast<std::size_t>(FAR_N * FAR_N), 0);
  for (int i = 1; i <= FAR_N; ++i)
    for (int j = 1; j <= FAR_N; ++j)
      if (i != j) codes[static_cast<std::size_t>((i - 1) * FAR_N + j - 1)] = uniform() < 0.45 ? 1 : 0;
  set_network(m, [&codes](int i, int j) { return codes[static_cast<std::size_t>((i - 1) * FAR_N + j - 1)]; });
}

// The strategy's fit of that network from a fixed start (p 2).
SpaceFitReport far_out_fit(const Model& m, const Fixture& F) {
  SpaceParams prm = F.P.base;
  prm.P = 2.0;
  for (int i = 1; i <= m.N; ++i) {
    prm.a(i) = 1.0 + 0.1 * (i - 1);
    prm.b(i, 1) = 1.0 + std::sin(1.3 * (i - 1));
  }
  dichotomous_alphas(F.P.net, prm);
  const std::vector<double> start = strategy::moving_of(F.P, prm);
  return finish_dichotomous_fit(F.P, start, F.P.value(start.data()), 0, /*AFTER_CG=*/false, start);
}

// A connected network whose fit ends far out (ties with probability 0.45
// among eight persons, drawn as in the stop tests, item 14, p 2; its end
// lies about 5e4 out), fitted by the strategy: the verdict at the end says
// it is a minimum, and by the formula no person moved outward along one axis
// (2 to 2^20 times its distance from the others' mean, its alpha refitted;
// vertically while it stays within 60 of where it was), nor the whole layout
// stretched with its alphas to match, lies lower by more than 0.001.
TEST(SpaceMinimum, AFarOutTrueMinimumSaysSo) {
  const Model m{FAR_N, 1, false, false, 2.0};
  set_far_network(m);
  Fixture F(m);
  const SpaceFitReport r = far_out_fit(m, F);
  const SpaceParams end = F.params(r.end);
  double far = 0.0;
  for (int i = 2; i <= m.N; ++i) far = std::max(far, std::fabs(end.b(i, 1) - 1.0));
  EXPECT_GT(far, 1.0E3);
  const SpaceVerdict v = test_of_minimum(F.P, r.end, r.value, 0.0);
  EXPECT_TRUE(v.converged);
  EXPECT_FALSE(v.drifting);
  const double f0 = independent(m, end);
  EXPECT_NEAR(f0, r.value, 1e-9 * std::max(1.0, f0));
  for (int i = 1; i <= m.N; ++i) {
    for (int d = 0; d <= 1; ++d) {
      double centre = 0.0;
      for (int j = 1; j <= m.N; ++j)
        if (j != i) centre += d == 0 ? end.a(j) : end.b(j, 1);
      centre /= m.N - 1;
      const double off = (d == 0 ? end.a(i) : end.b(i, 1)) - centre;
      for (int k = 1; k <= 20; ++k) {
        SpaceParams moved = end;
        const double place = centre + std::ldexp(off, k);
        if (d == 0 && std::fabs(place - end.a(i)) > 60.0) break;
        (d == 0 ? moved.a(i) : moved.b(i, 1)) = place;
        fit_alphas(m, moved);
        for (int j = 1; j <= m.N; ++j)
          if (j != i) moved.alpha(j) = end.alpha(j);
        EXPECT_GE(independent(m, moved), f0 - GAIN) << "person " << i << (d == 0 ? " up" : " out") << " 2^" << k;
      }
    }
  }
  for (const double s : {0.125, 0.5, 2.0, 16.0, 4096.0}) {
    SpaceParams moved = end;
    for (int i = 1; i <= m.N; ++i) {
      moved.b(i, 1) = 1.0 + s * (end.b(i, 1) - 1.0);
      moved.alpha(i) = end.alpha(i) * std::pow(s, 0.5);
    }
    EXPECT_GE(independent(m, moved), f0 - GAIN) << "stretched by " << s;
  }
}

// The same far-out minimum with a kink added to one person's far-out
// position x: the value falls by 0.003 per unit as x moves down, but only
// for 5e-5, and is flat after that (as where a tie probability reaches its
// bound a little way off); its gradient entry there is that of the minimum,
// within the bound. Moved by 1e-4 the value falls 0.0015 per unit, above
// the bound; the one-sided differences, whose steps grow with |x| (here
// above 1e3), step past it. The verdict must not be "Converged", and the end
// it goes on from is that move's, lower by 0.003 x 5e-5.
TEST(SpaceMinimum, AFallThatStopsCloseByAFarOutPositionIsSeen) {
  const Model m{FAR_N, 1, false, false, 2.0};
  set_far_network(m);
  Fixture F(m);
  const SpaceFitReport r = far_out_fit(m, F);
  ASSERT_TRUE(test_of_minimum(F.P, r.end, r.value, 0.0).converged);
  // The farthest-out horizontal position.
  const SpaceLayout& L = F.P.layout;
  std::size_t k = static_cast<std::size_t>(L.b_at(2, 1));
  for (int i = 3; i <= m.N; ++i) {
    const auto at = static_cast<std::size_t>(L.b_at(i, 1));
    if (std::fabs(r.end[at]) > std::fabs(r.end[k])) k = at;
  }
  ASSERT_GT(std::fabs(r.end[k]), 1.0E3);
  constexpr double SLOPE = 3.0E-3, REACH = 5.0E-5;
  const double x0 = r.end[k];
  SpaceProblem Q = F.P;
  Q.fresh = nullptr;  // every descent on the kinked value
  Q.value = [base = F.P.value, k, x0](const double* x) {
    return base(x) + SLOPE * std::clamp(x[k] - x0, -REACH, 0.0);
  };
  Q.gradient = [base = F.P.gradient, k, x0](const double* x, double* g) {
    base(x, g);
    if (x[k] < x0 && x[k] > x0 - REACH) g[k] += SLOPE;
  };
  Q.flat_gradient = [base = F.P.flat_gradient, k, x0](const double* x, double* g) {
    base(x, g);
    if (x[k] < x0 && x[k] > x0 - REACH) g[k] += SLOPE;
  };
  const SpaceVerdict v = test_of_minimum(Q, r.end, r.value, 0.0);
  EXPECT_FALSE(v.converged);
  EXPECT_EQ(v.outcome, SpaceOutcome::GOES_ON);
  // The whole test runs the edge probe only where no other descent gains
  // more than the bound (here scaled BFGS, thrown off by the kink, does);
  // the first ten descents always run it, and it sees the fall.
  EXPECT_GT(test_of_minimum(Q, r.end, r.value, 0.0, SpaceDescents::FIRST_TEN).slope, GAIN);
  const SpaceDescentEnd* lower = v.lowest_end();
  ASSERT_NE(lower, nullptr);
  EXPECT_LE(lower->at[k], x0 - REACH);
  EXPECT_LT(lower->value, r.value - 0.5 * SLOPE * REACH);
}

}  // namespace
}  // namespace kebo::testing
