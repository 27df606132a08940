/*
 * Checks how random error is put on variables. apply_random_error appends a copy of each variable
 * marked in ADDERRDO behind the existing ones, changes values in the copy and points IVDO or the
 * dependent variable at it; undo_random_error takes this back. ErrorCopies carries the (original,
 * copy) pairs from the first call to the second, so one object has to serve both. The tests work
 * on the global stores DYADSTOR, DATASET and QAP, which the fixture refills and reseeds before
 * each test.
 */
#include "app/qap_random_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/random.h"

namespace kebo {
namespace {

// Variable 1: whole numbers 1, 2, 5 and a missing value; variable 2: the mask
// (1 on records 1 and 2); variable 3: real values.
class RandomError : public ::testing::Test {
 protected:
  // Of variable 1's five non-missing values two are 1, two are 2 and one is 5, which gives the
  // shares 2/5, 2/5 and 1/5 that the draws are checked against. The fixed seed makes those draws
  // repeatable.
  void SetUp() override {
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    QAP.reset();
    DYADSTOR.NVARS = 3;
    DYADSTOR.NDYADS = 6;
    const double v1[] = {1, 2, 5, -99, 2, 1};
    const double v2[] = {1, 1, 0, 0, 0, 0};
    const double v3[] = {0.5, 1.5, 2.5, 3.5, -99, 4.5};
    for (int d = 1; d <= 6; ++d) {
      DYADSTOR.VARS(1, d) = v1[d - 1];
      DYADSTOR.VARS(2, d) = v2[d - 1];
      DYADSTOR.VARS(3, d) = v3[d - 1];
    }
    DATASET.VARNAME[1] = "TIES";
    RNSET(12345);
  }
  void TearDown() override {
    DYADSTOR.reset();
    DATASET.reset();
    QAP.reset();
  }
  // With s = 0 the random deviate drops out, so a replaced real value is exactly 10 whatever was
  // drawn.
  static void fixed_mean(const double*, int, double& m, double& s) {
    m = 10.0;
    s = 0.0;
  }
};

TEST_F(RandomError, IntegerValuesAreDrawnFromTheVariablesOwnValues) {
  QAP.ADDERRDO[1] = true;
  QAP.IVDO[1] = true;
  QAP.REVERSE[1] = true;
  int dvvar = 3;
  ErrorCopies copies;
  ASSERT_EQ(apply_random_error(dvvar, 1.0, false, fixed_mean, copies), RandomErrorEnd::DONE);
  ASSERT_EQ(DYADSTOR.NVARS, 4);
  EXPECT_EQ(copies, (ErrorCopies{{1, 4}}));
  EXPECT_EQ(DATASET.VARNAME[4], "TIES");
  EXPECT_FALSE(QAP.IVDO[1]);
  EXPECT_TRUE(QAP.IVDO[4]);
  EXPECT_TRUE(QAP.REVERSE[4]);
  EXPECT_EQ(dvvar, 3);
  const std::set<double> allowed = {1.0, 2.0, 5.0};
  const double original[] = {1, 2, 5, -99, 2, 1};
  for (int d = 1; d <= 6; ++d) {
    SCOPED_TRACE(d);
    if (d == 4) {
      EXPECT_EQ(DYADSTOR.VARS(4, d), -99.0);  // missing stays missing
    } else {
      EXPECT_TRUE(allowed.count(DYADSTOR.VARS(4, d)));
    }
    EXPECT_EQ(DYADSTOR.VARS(1, d), original[d - 1]);  // the original is untouched
  }
  // Setting NVARS back to 3 drops the copy, and the IVDO flag has to return from 4 to 1.
  undo_random_error(3, 3, dvvar, copies);
  EXPECT_EQ(DYADSTOR.NVARS, 3);
  EXPECT_TRUE(QAP.IVDO[1]);
  EXPECT_FALSE(QAP.IVDO[4]);
}

TEST_F(RandomError, DrawOrderReplaysTheGenerator) {
  // Every non-missing record draws u, then u2 for its value. The shares of
  // 1, 2 and 5 are 0.4, 0.4 and 0.2, so u2 <= 0.4 gives 1, <= 0.8 gives 2,
  // else 5.
  QAP.ADDERRDO[1] = true;
  int dvvar = 0;
  ErrorCopies copies;
  ASSERT_EQ(apply_random_error(dvvar, 1.0, false, fixed_mean, copies), RandomErrorEnd::DONE);
  // Seeding again with SetUp's value restarts the sequence apply_random_error used. Record 4 is
  // left out of the loop because a missing value takes no draw.
  RNSET(12345);
  for (int d : {1, 2, 3, 5, 6}) {
    double u = 0.0, u2 = 0.0;
    // u decides nothing here, as the parameter is 1.0, but it must still be drawn or u2 would come
    // from the wrong place in the sequence.
    DRNUN(1, &u);
    DRNUN(1, &u2);
    const double want = u2 <= 0.4 ? 1.0 : (u2 <= 0.8 ? 2.0 : 5.0);
    EXPECT_EQ(DYADSTOR.VARS(4, d), want) << d;
  }
}

TEST_F(RandomError, RealValuesTheMaskAndTheDependentVariable) {
  QAP.ADDERRDO[3] = true;
  QAP.MASKVAR = 2;
  int dvvar = 3;
  ErrorCopies copies;
  ASSERT_EQ(apply_random_error(dvvar, 1.0, true, fixed_mean, copies), RandomErrorEnd::DONE);
  EXPECT_EQ(dvvar, 4);  // the copy is the dependent variable now
  // Only records 1 and 2 pass the mask: m + s z with s = 0 gives 10.
  const double want[] = {10.0, 10.0, 2.5, 3.5, -99.0, 4.5};
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(DYADSTOR.VARS(4, d), want[d - 1]) << d;
  undo_random_error(3, 3, dvvar, copies);
  EXPECT_EQ(dvvar, 3);
}

TEST_F(RandomError, NothingReplacedWhenNoDeviateIsBelowTheParameter) {
  QAP.ADDERRDO[1] = true;
  int dvvar = 0;
  ErrorCopies copies;
  // A parameter of 0.0 replaces no value, yet the copy is still made and equals the original,
  // missing value included.
  ASSERT_EQ(apply_random_error(dvvar, 0.0, false, fixed_mean, copies), RandomErrorEnd::DONE);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(DYADSTOR.VARS(4, d), DYADSTOR.VARS(1, d));
}

TEST_F(RandomError, TooLargeASpreadStopsAndTooManyCopiesAreRefused) {
  {
    ScriptConsole script;
    DYADSTOR.VARS(1, 6) = 15001.0;  // spread 15000 from 1
    QAP.ADDERRDO[1] = true;
    QAP.ADDERRDO[3] = true;
    QAP.IVDO[1] = true;
    int dvvar = 3;
    ErrorCopies copies;
    EXPECT_EQ(apply_random_error(dvvar, 1.0, false, fixed_mean, copies), RandomErrorEnd::SPREAD);
    // A stop for the spread leaves no half-done work: no copy of either marked variable, and the
    // flag still on the original.
    EXPECT_EQ(DYADSTOR.NVARS, 3);
    EXPECT_TRUE(copies.empty());
    EXPECT_TRUE(QAP.IVDO[1]);
    EXPECT_EQ(dvvar, 3);  // variable 3 got no error
    EXPECT_NE(script.log_text().find("ERROR #133"), std::string::npos);
  }
  {
    ScriptConsole script;
    // The 15001 from the block above is still stored, so getting NO_ROOM and not SPREAD shows that
    // the room is checked first. Two copies on top of 99 variables would make 101.
    DYADSTOR.NVARS = 99;
    QAP.ADDERRDO[1] = true;
    QAP.ADDERRDO[3] = true;
    int dvvar = 0;
    ErrorCopies copies;
    EXPECT_EQ(apply_random_error(dvvar, 1.0, false, fixed_mean, copies), RandomErrorEnd::NO_ROOM);
    EXPECT_EQ(DYADSTOR.NVARS, 99);
    EXPECT_NE(script.screen_text().find("No error added."), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo
