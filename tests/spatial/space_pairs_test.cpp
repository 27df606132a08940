// The pair formula as its two callers form it: the strategy's terms of one
// person (and a pair's probability over the expansiveness), and the
// likelihood, against an independent R implementation
// (reference/space_pairs.R) at person arrays given whole. The change of the
// person's terms when that person moves is the change of the whole objective,
// which the likelihood gives as well: a piece that went wrong in either
// caller (the vertical term, the distance with p, the diagonal factor, the
// floor of alpha, the bounds, a distance sum past the largest double) shows
// as a difference from R.
#include "spatial/space_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_refit.h"
#include "spatial/space_shortcuts.h"
#include "status/stores.h"
#include "support/numeric.h"

namespace kebo::testing {
namespace {

constexpr int X = -99;  // a missing cell

struct Case {
  std::string name;
  std::vector<std::vector<int>> M;
  bool horiz, quasi;
  double p, delta;
  std::vector<double> a;
  std::vector<std::vector<double>> b;  // per person, one entry per dimension
  std::vector<double> alpha;
  int I;  // the person who moves, to:
  double a_to;
  std::vector<double> b_to;
  double alpha_to;
  // R: the person's terms before and after, the objective before, its change,
  // and the probability of a tie I -> 2 over the expansiveness.
  double terms, terms_to, objective, change, tie_I2;
};

const std::vector<Case> CASES = {
    {"item 14, 1 dim, p 2, diagonal excluded, a missing cell",
     {{0, 1, 0, 1, 1}, {1, 0, 1, X, 0}, {0, 1, 0, 2, 1}, {1, 0, 0, 0, 1}, {0, 0, 1, 1, 0}},
     false, true, 2.0, 1.0,
     {1, 0.4, 2.3, -0.7, 1.6}, {{1}, {0.2}, {1.8}, {2.5}, {-0.4}}, {0.9, 1.4, 0.6, 1.1, 0.75},
     3, 2.9, {1.1}, 0.6,
     8.9492592430812579, 9.321553766266149, 22.985028326509653, 0.37229452318488754, 0.36648506717394269},
    {"item 15, 2 dims, p 0.8, diagonal fitted, a coordinate shared",
     {{1, 1, 0, 1, 0}, {0, 0, 1, 1, 1}, {1, 1, 0, 0, 1}, {1, 0, 2, 1, 0}, {0, 1, 1, 0, 0}},
     true, false, 0.8, 0.7,
     {0, 0, 0, 0, 0}, {{1, 1}, {0.3, 1.7}, {2.2, 0.4}, {1.5, -0.9}, {-0.6, 2.1}}, {0.5, 0.8, 1.2, 0.4, 0.95},
     4, 0, {1.0, 0.1}, 0.65,
     10.552749261877372, 8.096514089432528, 30.899480442602144, -2.4562351724448419, 0.092724516282825187},
    {"item 14, 2 dims, p 1.5, an alpha floored, probabilities bounded",
     {{0, 1, 0, 0, 1}, {1, 0, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 1, 0, 0, 0}, {0, 1, 0, 1, 0}},
     false, true, 1.5, 1.0,
     {1, -0.5, 0.2, -1.1, 8.0}, {{1, 1}, {0.6, 1.4}, {1.3, 0.5}, {0.2, 0.9}, {1.1, 1.05}}, {0.8, -0.3, 1.1, 0.7, 6.0},
     5, 9.5, {0.95, 1.2}, 4.5,
     57.865097767372482, 60.920604076195005, 85.289378323982334, 3.0555063088225296, 0.45061553110439045},
    // |b(i,d) - b(j,d)|^90 passes the largest double for most pairs here;
    // R forms log(1 + S) from the terms' logarithms.
    {"item 14, 2 dims, p 90, persons thousands apart, distance sums past the largest double",
     {{0, 1, 0, 0, 1}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 1}, {1, 0, 0, 1, 0}},
     false, true, 90.0, 1.0,
     {1, 0.5, -0.3, 1.2, 0.1}, {{1, 1}, {3000, 200}, {-2000, 1500}, {500, -4000}, {9000, 10}}, {0.9, 1.3, 0.7, 1.1, 0.8},
     4, 0.6, {8000, -4000}, 1.2,
     8.157222871677936, 7.4781187310133159, 18.963109407931228, -0.67910414066462366, 0.31862001074578356},
};

// PECKCOM as the driver sets it for a dichotomous fit of the case, and the
// person arrays before the move.
SpaceParams setup(const Case& c) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  const int N = static_cast<int>(c.M.size());
  pc.NPERS = N;
  pc.NDIM = static_cast<int>(c.b[0].size());
  pc.PMISS = X;
  pc.ASYMFLG = true;
  pc.BFIXFLG = c.quasi;
  pc.GSLPFLG = c.horiz;
  pc.INDBFLG = false;
  pc.WBGPBFLG = true;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) pc.matrix(i, j) = c.M[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  pc.NFREE = space_layout(pc).NFREE;
  SpaceParams prm;
  prm.P = c.p;
  for (int i = 1; i <= N; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    prm.a(i) = c.a[k];
    for (int d = 1; d <= pc.NDIM; ++d) prm.b(i, d) = c.b[k][static_cast<std::size_t>(d - 1)];
    prm.alpha(i) = c.alpha[k];
    prm.delta(i) = c.delta;
  }
  return prm;
}

SpaceParams moved(const Case& c, SpaceParams prm) {
  prm.a(c.I) = c.a_to;
  for (int d = 1; d <= static_cast<int>(c.b_to.size()); ++d) prm.b(c.I, d) = c.b_to[static_cast<std::size_t>(d - 1)];
  prm.alpha(c.I) = c.alpha_to;
  return prm;
}

TEST(SpacePairs, PersonTermsAndTheLikelihoodMoveAsAnIndependentModelWhenOnePersonMoves) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const SpaceParams before = setup(c);
    const SpaceParams after = moved(c, before);
    const SpaceNetwork net = space_network(PECKCOM);
    const double here = strategy::person_terms(net, before, c.I);
    const double there = strategy::person_terms(net, after, c.I);
    EXPECT_TRUE(near(here, c.terms, 1e-12));
    EXPECT_TRUE(near(there, c.terms_to, 1e-12));
    EXPECT_TRUE(near(there - here, c.change, 1e-12));
    EXPECT_TRUE(near(strategy::pair_scale(net, before, c.I, 2), c.tie_I2, 1e-12));

    SpaceWork W;
    W.prm = before;
    const double f0 = space_value(W);
    W.prm = after;
    const double f1 = space_value(W);
    EXPECT_TRUE(near(f0, c.objective, 1e-12));
    EXPECT_TRUE(near(f1 - f0, c.change, 1e-12));
  }
}

// A person's terms form each pair's distance root once for the row's cell and
// the column's: the same bits as forming every cell's probability over the
// expansiveness alone (pair_scale) and summing the cells in their order, for
// every person of every case, before and after the move (a distance sum past
// the largest double among them).
TEST(SpacePairs, PersonTermsAreTheCellsTermsSummedInOrderBitForBit) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const SpaceParams before = setup(c);
    const SpaceNetwork net = space_network(PECKCOM);
    for (const SpaceParams& prm : {before, moved(c, before)}) {
      for (int I = 1; I <= net.N; ++I) {
        double sum = 0.0;
        auto cell = [&](int i, int j) {
          if (!net.scored(i, j)) return;
          const double A = floored_alpha(prm.alpha(i), SPACE_ALPHA_FLOOR_DICHOT);
          sum -= dichotomous_term(net.code(i, j), bounded_probability(A * strategy::pair_scale(net, prm, i, j)));
        };
        for (int j = 1; j <= net.N; ++j) {
          cell(I, j);
          if (j != I) cell(j, I);
        }
        EXPECT_EQ(strategy::person_terms(net, prm, I), sum) << "person " << I;
      }
    }
  }
}

// The roots row_cells forms for a person's refit serve that person's terms:
// the same bits as the terms forming every root themselves, for every person
// of every case, before and after the move. A root missing for a pair scored
// only in column I (the first case's missing cell (2, 4) leaves cell (4, 2)
// so) would take 0 there and give other terms.
TEST(SpacePairs, PersonTermsFromRowCellsRootsAreThoseWithoutBitForBit) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const SpaceParams before = setup(c);
    const SpaceNetwork net = space_network(PECKCOM);
    for (const SpaceParams& prm : {before, moved(c, before)}) {
      for (int I = 1; I <= net.N; ++I) {
        const strategy::RowCells cells = strategy::row_cells(net, prm, I);
        EXPECT_EQ(strategy::person_terms(net, prm, I, cells.root.data()), strategy::person_terms(net, prm, I))
            << "person " << I;
      }
    }
  }
}

// A refit of one alpha takes the value it formed at a point it asks for again;
// the refit without that gives the same alpha bit for bit, for every person of
// every case (and the refits move most of the alphas, so the comparison is not
// of alphas left alone); so does the refit of every alpha and the diagonal
// factor together.
TEST(SpacePairs, ARefitKeepingItsValuesIsTheRefitWithoutBitForBit) {
  struct Restore {
    ~Restore() { spatial_shortcuts() = SpatialShortcuts{}; }
  } restore;
  int moved_alphas = 0;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const SpaceParams before = setup(c);
    const SpaceNetwork net = space_network(PECKCOM);
    for (const SpaceParams& prm : {before, moved(c, before)}) {
      for (int I = 1; I <= net.N; ++I) {
        const strategy::RowCells cells = strategy::row_cells(net, prm, I);
        SpaceParams kept = prm, plain = prm;
        spatial_shortcuts().KEEP_REFIT_VALUES = true;
        strategy::refit_alpha(kept, I, cells);
        spatial_shortcuts().KEEP_REFIT_VALUES = false;
        strategy::refit_alpha(plain, I, cells);
        EXPECT_EQ(kept.alpha(I), plain.alpha(I)) << "person " << I;
        moved_alphas += kept.alpha(I) != prm.alpha(I) ? 1 : 0;
      }
      SpaceParams kept = prm, plain = prm;
      const std::vector<double> roots = strategy::pair_roots(net, prm);
      spatial_shortcuts().KEEP_REFIT_VALUES = true;
      const double kept_value = strategy::refit_expansiveness(net, kept, roots);
      spatial_shortcuts().KEEP_REFIT_VALUES = false;
      const double plain_value = strategy::refit_expansiveness(net, plain, roots);
      EXPECT_EQ(kept_value, plain_value);
      for (int I = 1; I <= net.N; ++I) EXPECT_EQ(kept.alpha(I), plain.alpha(I)) << "person " << I;
      EXPECT_EQ(kept.delta(1), plain.delta(1));
    }
  }
  EXPECT_GT(moved_alphas, 20);
}

// The gradient's pieces of one pair at p 100 where the distance sum lies
// between 1e305 and 1e307: the sum itself is finite, but p (1 + S) or
// p^2 (1 + S) is not, so the pieces are formed from log(1 + S). Each is
// checked against the formula computed here in long double, where no
// product overflows: the weight (1 + S)^(1/p^2), each dimension's ratio
// |b(i,d) - b(j,d)|^(p-1) / (p (1 + S)) and the bracket
// T / (p^2 (1 + S)) - 2 log(1 + S) / p^3.
TEST(SpacePairs, GradientPiecesWhereTheProductsOfAFiniteDistanceSumOverflow) {
  if (std::numeric_limits<long double>::max_exponent <= std::numeric_limits<double>::max_exponent)
    GTEST_SKIP() << "long double has the range of double here";
  struct Row {
    const char* name;
    std::vector<double> from, to;  // person 1's and person 2's coordinates
  };
  const std::vector<Row> rows = {
      {"1 dim, 1170 apart: S 6.6e306, p (1 + S) overflows", {0.0}, {1170.0}},
      {"2 dims, 1100 and 1150 apart: S 1.2e306, p^2 (1 + S) overflows", {200.0, -50.0}, {-900.0, 1100.0}},
      {"1 dim, 1130 apart: S 2e305", {-565.0}, {565.0}},
  };
  const double p = 100.0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int ndim = static_cast<int>(r.from.size());
    SpaceParams prm;
    prm.P = p;
    for (int d = 1; d <= ndim; ++d) {
      prm.b(1, d) = r.from[static_cast<std::size_t>(d - 1)];
      prm.b(2, d) = r.to[static_cast<std::size_t>(d - 1)];
    }
    std::vector<double> powp(static_cast<std::size_t>(ndim)), powd(static_cast<std::size_t>(ndim), 0.0);
    const double S = distance_sum(prm, 1, 2, ndim, powp.data());
    ASSERT_TRUE(S > 1e305 && S < 1e307) << S;
    const DistanceGradient g = distance_gradient(prm, 1, 2, ndim, S, powp.data(), 1, powd.data(), 1);
    // The formula in long double.
    const long double lp = p;
    long double sum = 0.0L, T = 0.0L;
    for (int d = 0; d < ndim; ++d) {
      const long double ad = std::fabs(static_cast<long double>(r.from[static_cast<std::size_t>(d)]) -
                                       static_cast<long double>(r.to[static_cast<std::size_t>(d)]));
      sum += std::pow(ad, lp);
      T += std::pow(ad, lp) * std::log(ad);
    }
    const long double one_plus = 1.0L + sum;
    const long double L = std::log(one_plus);
    EXPECT_TRUE(near(g.weight, static_cast<double>(std::exp(L / (lp * lp))), 1e-12));
    // (near() is absolute below 1: these small pieces are compared by their ratio)
    const long double dp = T / (lp * lp * one_plus) - 2.0L * L / (lp * lp * lp);
    EXPECT_TRUE(near(g.dp / static_cast<double>(dp), 1.0, 1e-12)) << g.dp;
    for (int d = 0; d < ndim; ++d) {
      SCOPED_TRACE(d + 1);
      const long double ad = std::fabs(static_cast<long double>(r.from[static_cast<std::size_t>(d)]) -
                                       static_cast<long double>(r.to[static_cast<std::size_t>(d)]));
      const long double ratio = std::pow(ad, lp - 1.0L) / (lp * one_plus);  // 8.5e-6 in the first row
      const double piece = powd[static_cast<std::size_t>(d)] / g.scale;
      EXPECT_TRUE(near(piece / static_cast<double>(ratio), 1.0, 1e-12)) << piece;
    }
  }
}

}  // namespace
}  // namespace kebo::testing
