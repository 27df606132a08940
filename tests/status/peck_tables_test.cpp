// The parameter tables of a fit: centring and norming, the correlation, the
// group means, the probability table and the null model.
#include "status/peck_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "status/peck_fit.h"
#include "status/peck_tables_print.h"
#include "status/stores.h"
#include "status_testing.h"
#include "support/numeric.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

class PeckTables : public StatusTest {};

TEST_F(PeckTables, NullModelSharesByModel) {
  struct Case {
    double k1, k2, k3;
    bool asym;
    double expected;
  };
  const Case cases[] = {
      {3, 2, 1, false, -6.591673732008658},  // by hand: p1 = p3 = 4/12, p2 = 2/6: 6 ln(1/3)
      {3, 2, 1, true, -6.068425588244111},   // by hand: 3 ln(1/2) + 2 ln(1/3) + ln(1/6)
      {0, 5, 0, false, 0.0},                 // every observed pair equal
      {0, 5, 0, true, 0.0},
      {4, 0, 0, false, 4.0 * std::log(0.5)},  // p1 = p3 = 1/2 (the symmetric model cannot say more)
      {0, 0, 0, false, 0.0},                  // nothing counted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_TRUE(near(null_loglik(c.k1, c.k2, c.k3, c.asym), c.expected));
  }
}

TEST_F(PeckTables, CorrelationIsUndefinedWithoutVariance) {
  const double x[] = {1, 2, 3};
  const double y[] = {1, 3, 2};
  const double flat[] = {2, 2, 2};
  double r = 0.0;
  ASSERT_TRUE(score_correlation(x, y, 3, r));
  EXPECT_TRUE(near(r, 0.5));  // by hand: (3*13 - 36) / sqrt(6 * 6)
  r = 9.0;
  EXPECT_FALSE(score_correlation(x, flat, 3, r));
  EXPECT_FALSE(score_correlation(flat, x, 3, r));
  EXPECT_EQ(r, 9.0);
}

// Three persons, model 0, statuses (2, 1, 1) and b = 0.5; pair (2,3) missing.
class ThreePersons : public PeckTables {
 protected:
  void SetUp() override {
    PeckTables::SetUp();
    load_network({{MISS, 1, 2}, {3, MISS, MISS}, {2, 1, MISS}});
    set_groups({1, 3, 1});
    set_model_switch(0);
    P.APARAM = {2.0, 1.0, 1.0};
    P.BINT = 0.5;
    pack_typed(P, PECKWORK.PARAM.data());
  }
  StatusParams P;
  PairOdds odds;
  StatusTables T;
  const int rawscr[3] = {1, 0, -1};
};

TEST_F(ThreePersons, ProbabilityTableInPairOrderWithMarks) {
  double mslope = 1.0;
  status_tables(0, P, PECKWORK.PARAM.data(), rawscr, true, mslope, odds, T);
  ASSERT_EQ(T.rows.size(), 6u);
  struct Row {
    int i, j;
    double p1, p2, p3;
    char mark;  // which outcome is marked: '1', '2', '3' or 'm' for missing
  };
  // By hand: d = 1 gives AN = e^0.5, CN = e^-1.5; d = 0 gives AN = CN = e^-0.5.
  const double hi = 0.5740969929676946, mid = 0.3482074278837348, lo = 0.07769557914857059;
  const double side = 0.274068619061197, tie = 0.45186276187760605;
  const Row rows[] = {{1, 2, hi, mid, lo, '1'},     {1, 3, hi, mid, lo, '2'}, {2, 1, lo, mid, hi, '3'},
                      {2, 3, side, tie, side, 'm'}, {3, 1, lo, mid, hi, '2'}, {3, 2, side, tie, side, '1'}};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const ProbabilityRow& r = T.rows[k];
    EXPECT_EQ(r.i, rows[k].i);
    EXPECT_EQ(r.j, rows[k].j);
    EXPECT_TRUE(near(r.p1, rows[k].p1));
    EXPECT_TRUE(near(r.p2, rows[k].p2));
    EXPECT_TRUE(near(r.p3, rows[k].p3));
    EXPECT_EQ(r.mark1, rows[k].mark == '1' ? '*' : ' ');
    EXPECT_EQ(r.mark2, rows[k].mark == '2' ? '*' : ' ');
    EXPECT_EQ(r.mark3, rows[k].mark == '3' ? '*' : ' ');
    EXPECT_EQ(r.note, rows[k].mark == 'm' ? "--Missing" : "");
  }
  EXPECT_EQ(T.k1, 2.0);
  EXPECT_EQ(T.k2, 2.0);
  EXPECT_EQ(T.k3, 1.0);
  EXPECT_TRUE(near(T.LLNULL, -5.444499876726119));  // by hand: 2 ln 0.4 + 3 ln 0.3
  EXPECT_TRUE(near(T.cooked, -4.514204447985606));  // by hand: the five observed outcomes' logs
}

TEST_F(ThreePersons, CentredNormedSlopeCorrelationAndGroupMeans) {
  double mslope = 1.0;
  status_tables(0, P, PECKWORK.PARAM.data(), rawscr, true, mslope, odds, T);
  // By hand: mean 4/3; length sqrt(6)/3.
  const double single[] = {2.0 / 3, -1.0 / 3, -1.0 / 3};
  const double len = std::sqrt(6.0) / 3;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(T.single[static_cast<std::size_t>(i)], single[i]));
    EXPECT_TRUE(near(P.APARAM[static_cast<std::size_t>(i)], single[i]));  // the caller gets them centred
    EXPECT_TRUE(near(T.normed[static_cast<std::size_t>(i)], single[i] / len));
  }
  EXPECT_TRUE(near(mslope, len));
  ASSERT_TRUE(T.corr_defined);
  EXPECT_TRUE(near(T.corr, std::sqrt(3.0) / 2));  // by hand: 3 / sqrt(6 * 2)
  // Code 2 has nobody and is left out.
  ASSERT_EQ(T.means.size(), 2u);
  EXPECT_EQ(T.means[0].g, 1);
  EXPECT_TRUE(near(T.means[0].single, (2.0 / 3 - 1.0 / 3) / 2));
  EXPECT_EQ(T.means[1].g, 3);
  EXPECT_TRUE(near(T.means[1].single, -1.0 / 3));
  EXPECT_TRUE(near(T.means[1].normed, -1.0 / 3 / len));
}

TEST_F(ThreePersons, IncomparablePairsArePrioriEqualAndNotCounted) {
  set_model_switch(5);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) PECKCOM.cmat(i, j) = (i == 1 && j == 3) || (i == 3 && j == 1) ? 0 : 1;
  double mslope = 1.0;
  status_tables(5, P, PECKWORK.PARAM.data(), rawscr, false, mslope, odds, T);
  const ProbabilityRow& r13 = T.rows[1];
  EXPECT_FALSE(r13.comparable);
  EXPECT_EQ(r13.p2, 1.0);
  EXPECT_EQ(r13.mark2, '*');
  EXPECT_EQ(r13.note, "--A priori equal");
  EXPECT_EQ(T.k2, 0.0);  // (1,3) and (3,1) are not counted
  EXPECT_EQ(T.k1, 2.0);
  EXPECT_EQ(T.k3, 1.0);
  EXPECT_TRUE(T.means.empty());
}

TEST_F(PeckTables, ModelFourCentresWithinEachGroup) {
  load_network({{MISS, 1, 2, 1}, {3, MISS, 1, 2}, {2, 3, MISS, 1}, {3, 2, 3, MISS}});
  set_groups({1, 1, 2, 2});
  set_model_switch(4);
  StatusParams P;
  P.APARAM = {3.0, 1.0, 0.0, 1.0};
  P.BTWNPARAM = {0.5, 0.2, 0.4, 1.0};
  P.BINT = 0.5;
  pack_typed(P, PECKWORK.PARAM.data());
  PARAMUNFOLD(P, PECKWORK.PARAM.data());
  PairOdds odds;
  StatusTables T;
  const int rawscr[4] = {0, 0, 0, 0};
  double mslope = 1.0;
  status_tables(4, P, PECKWORK.PARAM.data(), rawscr, true, mslope, odds, T);
  // Within statuses (3, 1 | 0, 1) centred per group; between (0.5, 0.2, 0.4, 1) centred (mean 0.525).
  const double within[] = {1.0, -1.0, -0.5, 0.5};
  const double between[] = {-0.025, -0.325, -0.125, 0.475};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(near(P.APARAM[static_cast<std::size_t>(i)], within[i]));
    EXPECT_TRUE(near(T.between_single[static_cast<std::size_t>(i)], between[i]));
  }
  ASSERT_EQ(T.within.size(), 2u);
  EXPECT_TRUE(near(T.within[0].slope, std::sqrt(2.0)));  // by hand: |(1, -1)|
  EXPECT_TRUE(near(PECKRES.MGP[1], std::sqrt(0.5)));     // |(-0.5, 0.5)|
}

TEST(StatusTablesPrint, WideResultsKeepTheirValuesAndFittingOnesPrintAsBefore) {
  // Model 0 at 100 persons with a few results too wide for their fields.
  PECKCOM.reset();
  StatusTables T;
  T.model = 0;
  T.N = 100;
  T.single.assign(100, 0.125);
  T.normed.assign(100, -0.5);
  T.single[0] = 12345.6789;  // F8.4 holds ".123E+05", three significant digits
  T.single[1] = -0.75;       // fits
  T.slope = -1234.5;         // alone in its line: F8.4 widened by two
  T.corr_defined = true;
  T.corr = -1.0;             // F5.4 widened by two for the sign and the unit
  T.LLNULL = -12345.67891;   // F10.5 widened by two
  T.rows.push_back({100, 99, 0.25, 0.5, 0.25, ' ', '*', ' ', "", true});
  StatusParams P;
  P.BINT = 0.5;
  std::vector<int> ego(100);
  TablesPrintInput in;
  in.P = &P;
  in.PECKEGO = ego.data();
  in.PRTPRED = true;
  ScriptConsole script;
  print_status_tables(T, in);
  const Lines log = script.log_lines();
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(has("    1:  .123E+05"));
  EXPECT_TRUE(has("    2:   -0.7500"));
  EXPECT_TRUE(has("  100:    0.1250"));
  EXPECT_TRUE(has("  100:   -0.5000"));
  EXPECT_TRUE(has(" slope m:  -1234.5000"));
  EXPECT_TRUE(has(" constant b:    0.5000"));
  EXPECT_TRUE(has(" Correlation: -1.0000          R-sq: 1.0000"));
  EXPECT_TRUE(has("   100     99    0.2500     0.5000*    0.2500 "));
  EXPECT_TRUE(has(" Likelihood of Null Model: -12345.67891"));
  for (const std::string& l : log) EXPECT_EQ(l.find("**"), std::string::npos) << l;
  PECKCOM.reset();
}

}  // namespace
}  // namespace kebo::testing
