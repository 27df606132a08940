#include "status/gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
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
using testing::load_six_persons;
using testing::MISS;
using testing::near;
using testing::NetworkShape;
using testing::same_bits;
using testing::set_groups;
using testing::ShortcutsScope;
using testing::set_model;
using testing::StatusTest;
using testing::test_vector;

class Gradient : public StatusTest {
 protected:
  PairOdds odds;
  PairOdds fodds;
  std::vector<double> grad = std::vector<double>(PARAM_DIM, -7.0);

  // The central difference of FUNK1 in entry k.
  double central(std::vector<double> v, int k, double h = 1e-5) {
    std::vector<double> up = v, down = v;
    up[k - 1] += h;
    down[k - 1] -= h;
    return (FUNK1(up.data(), fodds) - FUNK1(down.data(), fodds)) / (2 * h);
  }
};

TEST_F(Gradient, TwoPersonsAtEqualStatus) {
  // A = (1, 1), b = 0, so AN = CN = 1, Q = 3; by hand.
  struct Case {
    int c12, c21;
    double g1, g2;
  };
  const Case cases[] = {{1, 3, -2.0, 2.0 / 3.0}, {2, 2, 0.0, -4.0 / 3.0}, {MISS, MISS, 0.0, 0.0}, {0, 4, 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c12) + "/" + std::to_string(c.c21));
    load_network({{MISS, c.c12}, {c.c21, MISS}});
    set_groups({1, 1});
    set_model(0);
    first_pack();
    std::vector<double> v = {1.0, 0.0};
    DFUNC(v.data(), grad.data(), nullptr, odds);
    EXPECT_TRUE(near(grad[0], c.g1, 1e-15));
    EXPECT_TRUE(near(grad[1], c.g2, 1e-15));
  }
}

TEST_F(Gradient, EveryModelAgreesWithCentralDifferencesOfTheObjective) {
  for (int model = 0; model <= 9; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    const int nfree = load_six_persons(model);
    std::vector<double> v = test_vector(nfree);
    DFUNC(v.data(), grad.data(), nullptr, odds);
    for (int k = 1; k <= nfree; ++k) {
      SCOPED_TRACE("entry " + std::to_string(k));
      // Model 3 holds b (entry N) at the typed value: its entry is 0.
      const double want = (model == 3 && k == 6) ? 0.0 : central(v, k);
      EXPECT_TRUE(near(grad[k - 1], want, 2e-8));
    }
  }
}

TEST_F(Gradient, SumsTheDenseArrayPlaneByPlaneBitForBit) {
  for (int model : {0, 2, 4, 6, 8, 9}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const int nfree = load_six_persons(model);
    std::vector<double> v = test_vector(nfree);
    double* deriv = PECKWORK.deriv(nfree);
    deriv[PeckWork::deriv_cell(1, 1, 1)] = 99.0;  // cleared by the call
    DFUNC(v.data(), grad.data(), deriv, odds);
    PairOdds own;
    DOANCNS(v.data(), own);
    const int N = PECKCOM.NPERS;
    for (int k = 1; k <= nfree; ++k) {
      double dense = 0.0;
      for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
          if (!counted_pair(PECKCOM, i, j)) {
            EXPECT_EQ(deriv[PeckWork::deriv_cell(i, j, k)], 0.0);
            continue;
          }
          const int code = PECKCOM.matrix(i, j);
          const double p = code == 1   ? own.an(i, j) / own.q(i, j)
                           : code == 2 ? 1.0 / own.q(i, j)
                                       : own.cn(i, j) / own.q(i, j);
          dense = dense - deriv[PeckWork::deriv_cell(i, j, k)] / p;
        }
      }
      EXPECT_EQ(grad[k - 1], dense) << "entry " << k;
    }
  }
}

TEST_F(Gradient, FixedParametersGetNoEntry) {
  // Model 4: the groups' last persons (3, 4, 6) have no within entry and
  // person 6 no between entry; the layout gives 2N - G = 9 entries, all of
  // them reached. Model 2: entry N-1+i sums row i alone.
  const int nfree = load_six_persons(4);
  ASSERT_EQ(nfree, 9);
  std::vector<double> v = test_vector(nfree);
  double* deriv = PECKWORK.deriv(nfree);
  DFUNC(v.data(), grad.data(), deriv, odds);
  for (int k = 1; k <= nfree; ++k) EXPECT_NE(grad[k - 1], 0.0) << "entry " << k;
  // A pair across groups, (1, 2), writes no within entry (entries 1-3 are persons 1, 2, 5).
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(deriv[PeckWork::deriv_cell(1, 2, k)], 0.0);
}

TEST_F(Gradient, ClearsTheObjectiveFlagFirst) {
  // After an objective that stopped on an unhandled overflow INFUNK is left
  // set; the gradient still computes every pair and shrinks nothing.
  const int nfree = load_six_persons(0);
  std::vector<double> bad(static_cast<std::size_t>(nfree), 0.0);
  bad[0] = 90.0;
  FUNK1(bad.data(), fodds);
  ASSERT_TRUE(PECKCOM.INFUNK);
  std::vector<double> v = test_vector(nfree);
  std::vector<double> before = v;
  DFUNC(v.data(), grad.data(), nullptr, odds);
  EXPECT_FALSE(PECKCOM.INFUNK);
  EXPECT_EQ(v, before);
  EXPECT_TRUE(near(grad[0], central(v, 1), 2e-8));
}

TEST_F(Gradient, LayoutLoopAndOddsHandedOverAreThePlainGradientToTheBit) {
  // Model 0's layout (models 0, 3 and 5) by its own loop, and any model's
  // gradient from odds the objective computed at the point, against DFUNC
  // with its pair loop: on networks with missing cells, cells holding no
  // outcome, all three outcomes in a row, a partial order, at a spread
  // vector and at one with far-apart statuses (odds near 0 and near the
  // guard).
  struct Net {
    const char* name;
    std::function<int(int)> load;  // loads the network for a model, returns NFREE
  };
  const Net nets[] = {
      {"six persons", [](int model) { return testing::load_six_persons(model); }},
      {"generated 12",
       [](int model) {
         load_generated(NetworkShape{"12", 12, 11, 0.1, false, 0});
         set_model(model);
         return first_pack();
       }},
  };
  for (const Net& net : nets) {
    for (int model = 0; model <= 9; ++model) {
      const int nfree = net.load(model);
      std::vector<double> spread = test_vector(nfree), far = spread;
      for (int k = 0; k < PECKCOM.NPERS - 1; ++k) far[static_cast<std::size_t>(k)] = 30.0 * std::sin(0.7 * k);
      for (const auto& [name, v] : {std::pair{"spread", spread}, std::pair{"far apart", far}}) {
        SCOPED_TRACE(std::string(net.name) + ", model " + std::to_string(model) + ", " + name);
        auto gradient = [&, v = v](bool layout, bool handed_over) {
          StatusShortcuts s = StatusShortcuts::plain();
          s.LAYOUT_GRADIENT = layout;
          const ShortcutsScope scope(s);
          std::vector<double> x = v, g(PARAM_DIM, -7.0);
          if (handed_over) {
            FUNK1(x.data(), fodds);
            EXPECT_FALSE(PECKCOM.OVERFLOW);
            gradient_from_odds(g.data(), nullptr, fodds);
          } else {
            DFUNC(x.data(), g.data(), nullptr, odds);
          }
          EXPECT_FALSE(PECKCOM.INFUNK);
          return g;
        };
        const std::vector<double> plain = gradient(false, false);
        for (const auto& [layout, handed_over] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
          const std::vector<double> g = gradient(layout, handed_over);
          for (std::size_t k = 0; k < g.size(); ++k)
            EXPECT_TRUE(same_bits(g[k], plain[k])) << "entry " << k + 1 << (layout ? ", layout loop" : "")
                                                   << (handed_over ? ", odds handed over" : "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace kebo
