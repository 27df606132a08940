#include "status/objective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "status_testing.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::load_network;
using testing::MISS;
using testing::near;
using testing::set_groups;
using testing::set_model;
using testing::StatusTest;

class Objective : public StatusTest {
 protected:
  PairOdds odds;
  void prepare(const std::vector<std::vector<int>>& rows, int model = 0) {
    load_network(rows);
    set_groups(std::vector<int>(rows.size(), 1));
    set_model(model);
    first_pack();
  }
};

TEST_F(Objective, TwoPersonsAtEqualStatus) {
  // A = (1, 1), b = 0: every outcome has probability 1/3; by hand 2 ln 3.
  std::vector<double> v = {1.0, 0.0};
  struct Case {
    int c12, c21;
    double want;
  };
  const Case cases[] = {
      {1, 3, 2.0 * std::log(3.0)},
      {2, 2, 2.0 * std::log(3.0)},
      {MISS, MISS, 0.0},
      {0, 4, 0.0},  // codes other than 1, 2, 3 add nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c12) + "/" + std::to_string(c.c21));
    prepare({{1, c.c12}, {c.c21, 3}});  // the diagonal holds outcomes that must not count
    EXPECT_TRUE(near(FUNK1(v.data(), odds), c.want, 1e-15));
    EXPECT_FALSE(PECKCOM.OVERFLOW);
    EXPECT_FALSE(PECKCOM.INFUNK);
  }
}

TEST_F(Objective, ThreePersonsAtZeroZeroHalf) {
  // A = (0, 0, 1), b = 0.5; by hand from the odds exp(-0.5), exp(0.5),
  // exp(-1.5): -log P of the cells (1,2)=1, (1,3)=3, (2,1)=2, (3,2)=1 and
  // (2,3), (3,1) missing.
  prepare({{MISS, 1, 3}, {2, MISS, MISS}, {MISS, 1, MISS}});
  std::vector<double> v = {0.0, 0.0, 0.5};
  const double e = std::exp(-0.5), f = std::exp(0.5), g = std::exp(-1.5);
  const double q12 = 1 + 2 * e, q13 = 1 + f + g;
  const double want = -std::log(e / q12) - std::log(f / q13) - std::log(1 / q12) - std::log(f / q13);
  EXPECT_TRUE(near(FUNK1(v.data(), odds), want, 1e-14));
}

TEST_F(Objective, IncomparablePairsAddNothingInThePartialOrderModel) {
  prepare({{MISS, 1}, {3, MISS}}, 5);
  PECKCOM.cmat(1, 2) = 1;
  PECKCOM.cmat(2, 1) = 0;
  std::vector<double> v = {1.0, 0.0};
  EXPECT_TRUE(near(FUNK1(v.data(), odds), std::log(3.0), 1e-15));
}

TEST_F(Objective, OverflowWithAndWithoutHandling) {
  prepare({{MISS, 1, 2}, {3, MISS, 2}, {2, 2, MISS}});
  std::vector<double> v = {80, 0, 0.5};
  PECKCOM.HANDLOVF = false;
  EXPECT_EQ(FUNK1(v.data(), odds), 0.0);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_TRUE(PECKCOM.INFUNK);
  EXPECT_EQ(v, (std::vector<double>{80, 0, 0.5}));

  PECKCOM.HANDLOVF = true;
  const double value = FUNK1(v.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_FALSE(PECKCOM.INFUNK);
  EXPECT_EQ(v, (std::vector<double>{69.5, 0, 0.5}));
  // The sum over the shrunk odds, A = (69.5, 0, 1), b = 0.5, by hand from
  // the exponents x of AN and y of CN of each cell.
  auto minus_log = [](int code, double x, double y) {
    const double q = 1 + std::exp(x) + std::exp(y);
    return -std::log((code == 1 ? std::exp(x) : code == 2 ? 1.0 : std::exp(y)) / q);
  };
  const double want = minus_log(1, 69, -70) + minus_log(2, 68, -69) + minus_log(3, -70, 69) + minus_log(2, -1.5, 0.5) +
                      minus_log(2, -69, 68) + minus_log(2, 0.5, -1.5);
  EXPECT_TRUE(near(value, want, 1e-12));
  // A later evaluation without overflow clears the flag.
  std::vector<double> w = {0.5, 0, 0.5};
  FUNK1(w.data(), odds);
  EXPECT_FALSE(PECKCOM.OVERFLOW);
}

}  // namespace
}  // namespace kebo
