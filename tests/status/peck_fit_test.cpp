// The arithmetic of a status-model fit: start vectors, the simplex pass and
// its objective, the room of the probability rows and the missing-pair count.
#include "status/peck_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fit/simplex.h"
#include "status/objective.h"
#include "status/stores.h"
#include "status_testing.h"
#include "support/numeric.h"

namespace kebo::testing {
namespace {

class PeckFit : public StatusTest {};

void four_persons(int model) {
  load_network({{MISS, 1, 1, 2}, {2, MISS, 2, 1}, {3, 1, MISS, 3}, {3, 2, 2, MISS}});
  set_model_switch(model);
}

TEST_F(PeckFit, SimplexPassReachesTheMaximumOfModelZero) {
  four_persons(0);
  StatusParams P;
  P.APARAM = {1.0, 0.5, 0.8, 1.0};
  PeckFitWork W;
  start_vector(P, PECKWORK.PARAM.data(), nullptr);
  ASSERT_EQ(PECKCOM.NFREE, 4);
  const SimplexPass pass =
      simplex_pass(PECKWORK.PARAM.data(), 4, false, 3000, static_cast<double>(1.0E-11f), simplex_stop_at_limit, W);
  EXPECT_FALSE(pass.IERR);
  // tests/status/reference/status_model0.R (R optim): A = (2.652767, 1, 0.686855, 1), b = 0.894111.
  const double expected[] = {2.652767, 1.0, 0.686855, 0.894111};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(near(PECKWORK.PARAM[static_cast<std::size_t>(k)], expected[k], 2e-4));
  }
  EXPECT_TRUE(near(pass.VALUE, 10.126876, 1e-6));  // R: objective 10.126876
}

TEST_F(PeckFit, ModelThreeKeepsItsFixedBAtEveryVertex) {
  four_persons(3);
  StatusParams P;
  P.APARAM = {1.0, 0.5, 0.8, 1.0};
  PeckFitWork W;
  start_vector(P, PECKWORK.PARAM.data(), nullptr);  // no dialogue: b stays at the start value 0.5
  ASSERT_EQ(PECKWORK.PARAM[3], 0.5);
  const SimplexPass pass =
      simplex_pass(PECKWORK.PARAM.data(), 4, true, 3000, static_cast<double>(1.0E-11f), simplex_stop_at_limit, W);
  EXPECT_EQ(PECKWORK.PARAM[3], 0.5);
  // tests/status/reference/peck_fit.R: A = (2.406250, 1.000000, 0.739052, 1), objective 10.273650.
  EXPECT_TRUE(near(PECKWORK.PARAM[0], 2.406250, 2e-4));
  EXPECT_TRUE(near(PECKWORK.PARAM[1], 1.000000, 2e-4));
  EXPECT_TRUE(near(PECKWORK.PARAM[2], 0.739052, 2e-4));
  EXPECT_TRUE(near(pass.VALUE, 10.273650, 1e-6));
}

TEST_F(PeckFit, StartValuesOfTheIndividualAndGroupModels) {
  load_six_persons(2);
  StatusParams P;
  P.BPARAM.fill(7.0);  // what an earlier run left is not used
  start_vector(P, PECKWORK.PARAM.data(), nullptr);
  for (int k = 6; k <= 11; ++k) EXPECT_EQ(PECKWORK.PARAM[static_cast<std::size_t>(k - 1)], 0.5) << k;

  load_six_persons(8);
  StatusParams Q;
  start_vector(Q, PECKWORK.PARAM.data(), nullptr);
  // Layout A(1..5), GPB(1..3), GPC(1..3): b at 0.5, c at 1.0.
  for (int k = 6; k <= 8; ++k) EXPECT_EQ(PECKWORK.PARAM[static_cast<std::size_t>(k - 1)], 0.5) << k;
  for (int k = 9; k <= 11; ++k) EXPECT_EQ(PECKWORK.PARAM[static_cast<std::size_t>(k - 1)], 1.0) << k;
}

TEST_F(PeckFit, TypedValuesArePackedAsTheyAre) {
  load_six_persons(8);
  StatusParams P;
  P.APARAM = {0.3, -0.2, 0.1, 0.4, 0.0, 1.0};
  P.GPB = {0.7, 0.8, 0.9};
  P.GPC = {-0.1, 0.2, 0.3};
  pack_typed(P, PECKWORK.PARAM.data());
  const double expected[] = {0.3, -0.2, 0.1, 0.4, 0.0, 0.7, 0.8, 0.9, -0.1, 0.2, 0.3};
  ASSERT_EQ(PECKCOM.NFREE, 11);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(PECKWORK.PARAM[static_cast<std::size_t>(k)], expected[k]) << k;
}

TEST_F(PeckFit, TheSimplexSeesAnUnhandledOverflowAsInfinity) {
  load_network({{MISS, 1}, {3, MISS}});
  set_model_switch(0);
  PECKCOM.NFREE = 2;
  PeckFitWork W;
  const double far[] = {100.0, 0.5};  // exponent 99 - 0.5 passes the guard of 70
  PECKCOM.HANDLOVF = false;
  EXPECT_EQ(simplex_objective(far, W), std::numeric_limits<double>::infinity());
  PECKCOM.HANDLOVF = true;
  EXPECT_TRUE(std::isfinite(simplex_objective(far, W)));
  EXPECT_EQ(far[0], 100.0);  // the shrink touched only the objective's copy
}

TEST_F(PeckFit, MissingPairsAndTheRoomOfTheRows) {
  // 10 persons: 180 rows when every pair is observed; 9 pairs missing leave 162.
  EXPECT_EQ(missing_pairs(10, 180).count, 0);
  EXPECT_EQ(missing_pairs(10, 162).count, 9);
  EXPECT_DOUBLE_EQ(missing_pairs(10, 162).percent, 10.0);  // by hand: 100 * 18 / 180
  PeckFitWork W;
  ASSERT_TRUE(hold_rows(W, 10, 11));
  EXPECT_EQ(W.tables().LD, 180);
  EXPECT_EQ(W.tables().LD3, 90);
  EXPECT_EQ(W.tables().DERIV2.size(), 180u * 11u);
}

TEST_F(PeckFit, NoCountedPairUnderThePartialOrder) {
  load_network({{MISS, 1, 2}, {3, MISS, 2}, {2, 2, MISS}});
  set_model_switch(5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) PECKCOM.cmat(i, j) = i == j ? 1 : 0;
  EXPECT_FALSE(any_counted_pair());
  set_model_switch(0);
  EXPECT_TRUE(any_counted_pair());
}

}  // namespace
}  // namespace kebo::testing
