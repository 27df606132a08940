#include "app/qap_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_internal.h"
#include "app/qap_state.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random.h"
#include "qap/permute.h"
#include "support/group_store.h"
#include "support/numeric.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

using testing::near;

// Three groups of 4, 5 and 4 persons (44 records), drawn once in Python and
// fitted in R from the same values (-99 missing; in R NA):
//   d <- read.csv("data.csv"); d[d == -99] <- NA
const std::vector<double> Y = {0.21,  0.54,  -0.04, -0.14, -99,   -1.81, 0.31,  -3.01, 1.91,  -2.71, -0.21,
                               -0.67, -0.38, -0.79, 0.43,  0.34,  -0.46, -1.55, 0.51,  -0.64, 0.83,  -0.65,
                               1.54,  -1.2,  -1.82, -0.8,  -0.64, -0.98, -3.57, -0.28, -1.13, 0.52,  0.42,
                               -2.08, -0.48, -0.57, 1.3,   2,     1.87,  -0.17, -3.58, -1.97, 1.88,  1.28};
const std::vector<double> X1 = {0.15,  -0.03, -0.05, -0.58, 0.18,  -0.02, 1.1,   -1.04, 2.59,  -3.24, 0.06,
                                0.91,  -0.21, -0.78, -0.06, 0.72,  -99,   -1.59, 0.21,  -0.68, 1.07,  -0.54,
                                0.13,  1.1,   -0.36, 0.2,   -0.87, -0.37, -2.09, -0.98, -0.62, -0.81, 2.14,
                                -2.47, -2.4,  0.15,  0.55,  0.06,  1.11,  2.08,  -0.58, -1.48, -0.27, 1.14};
const std::vector<double> X2 = {0, 0, 3, 0, 0, 3, 2, 3, 1, 1, 2, 0, 1, 2, 2, 1, 2, 3, 3, 2, 3, 0,
                                2, 3, 1, 0, 3, 3, 3, 0, 2, 0, 2, 0, 0, 3, 0, 2, 1, 3, 3, 3, 0, 0};
const std::vector<double> CNT = {3, 1, 1, 1, 2, 2, 0, 0,   6, 1, 2, 3, 1, 0, 1, 0, 3, 0, 0, 1, 2, 1,
                                 2, 0, 1, 1, 0, 2, 0, -99, 0, 0, 4, 0, 0, 1, 2, 2, 2, 1, 1, 1, 1, 0};
const std::vector<double> BN = {0, 1, 0, 1, 1, 0, 1, -99, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0,
                                0, 0, 1, 1, 0, 0, 0, 1,   0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1};
const std::vector<double> A1 = {1, 0, 0, 0, 0, 1, 1, 0, 0, 1, -99, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1,
                                0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,   1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0};
const std::vector<double> A2 = {1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1,   0, 0, 1,
                                0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, -99, 0, 1, 1};
const std::vector<double> NB = {0, 0, 0, 1, 6, 0, 3, 1, 0, 1, 3, 1, 4, 0, 0, 0, 0, 0, 0, 0, -99, 3,
                                4, 0, 0, 0, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 5, 0, 1, 5, 2, 0, 3,   7};
enum Var { V_Y = 1, V_X1, V_X2, V_CNT, V_BN, V_A1, V_A2, V_NB, V_X1COPY, V_ONE3, V_ALLMISS, NVAR };

class QapAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DATAOPTS.reset();
    DYADSTOR.reset();
    DATASET.reset();
    QAP.reset();
    MAIN.reset();
    forget_qap_design();
    MAINOPTS.BEEP = false;
    MAINOPTS.PERMDOT = false;
    kebo::testing::GroupStore s({{1, 4}, {2, 5}, {3, 4}});
    DYADSTOR.NDYADS = s.NDYADS;
    DYADSTOR.NVARS = NVAR - 1;
    DYADSTOR.NGROUPS = 3;
    DYADSTOR.COMTOT[1] = 4;
    DYADSTOR.COMTOT[2] = 5;
    DYADSTOR.COMTOT[3] = 4;
    DATASET.EGOFIX.assign(s.EGO.begin(), s.EGO.end());
    DATASET.ALTERFIX.assign(s.ALTER.begin(), s.ALTER.end());
    DATASET.REVLIST.assign(s.REVLIST.begin(), s.REVLIST.end());
    const std::vector<const std::vector<double>*> cols = {&Y, &X1, &X2, &CNT, &BN, &A1, &A2, &NB};
    const char* names[] = {"", "Y", "X1", "X2", "CNT", "BN", "A1", "A2", "NB", "X1COPY", "ONE3", "ALLMISS"};
    for (int d = 1; d <= s.NDYADS; ++d) {
      DYADSTOR.COMID[static_cast<std::size_t>(d)] = s.COMID[static_cast<std::size_t>(d)];
      DYADSTOR.EGO[static_cast<std::size_t>(d)] = s.EGO[static_cast<std::size_t>(d)];
      DYADSTOR.ALTER[static_cast<std::size_t>(d)] = s.ALTER[static_cast<std::size_t>(d)];
      for (int v = 1; v <= 8; ++v)
        DYADSTOR.VARS(v, d) = (*cols[static_cast<std::size_t>(v - 1)])[static_cast<std::size_t>(d - 1)];
      DYADSTOR.VARS(V_X1COPY, d) = 2.0 * X1[static_cast<std::size_t>(d - 1)];
      DYADSTOR.VARS(V_ONE3, d) = d == 3 ? 1.0 : 0.0;  // nonzero on record 3 only
      DYADSTOR.VARS(V_ALLMISS, d) = -99.0;
    }
    DYADSTOR.VARS(V_X1COPY, 17) = -99.0;
    for (int v = 1; v < NVAR; ++v) {
      DATASET.VARNAME[static_cast<std::size_t>(v)] = names[v];
      DYADSTOR.CAPSNAME[static_cast<std::size_t>(v)] = names[v];
    }
    DATASET.HAVENAMES = true;
    for (int g = 1; g <= 3; ++g) {
      QAP.DOGROUP[static_cast<std::size_t>(g)] = true;
      QAP.GPSTACK[static_cast<std::size_t>(g)] = g;
    }
    QAP.NGPDO = 3;
  }

  // A choice as the dialogue hands it over: the model and its flags, the
  // dependent variable (0 for none) and the independent (or association) variables.
  static QapChoice choice(int MODEL, int DV, std::initializer_list<int> IVS, bool DOQAP = false) {
    QapChoice C;
    C.MODEL = MODEL;
    C.DVMODEL = DV > 0;
    C.GLMFLAG = DV > 0 && MODEL != 6;
    C.NBFLAG1 = C.NBFLAG2 = MODEL == 11;
    C.DOQAP = DOQAP;
    C.DVVAR = DV;
    if (DV > 0) {
      for (int d = 1; d <= DYADSTOR.NDYADS; ++d) C.DV.push_back(DYADSTOR.VARS(DV, d));
    }
    QAP.IVDO.fill(false);
    QAP.REVERSE.fill(false);
    for (int v : IVS) QAP.IVDO[static_cast<std::size_t>(v)] = true;
    C.NIV = static_cast<int>(IVS.size());
    C.NVARSAVE = DYADSTOR.NVARS;
    return C;
  }
};

TEST_F(QapAnalysisTest, ObservedEstimatesAgreeWithR) {
  struct Case {
    const char* name;
    int model;
    bool altlog;
    int dv;
    std::vector<double> b;  // x1, x2, then the constant (and ln alpha) as the fit lists them
    double tol;
  };
  const Case cases[] = {
      // coef(lm(y ~ x1 + x2, data = d))
      {"OLS", 6, false, V_Y, {0.742510606367855, -0.428302103315531, 0.410134151218364}, 1e-10},
      // coef(glm(bn ~ x1 + x2, family = binomial, data = d))
      {"logit", 3, false, V_BN, {1.89660123509415, -1.55400524244357, 1.40911458169426}, 1e-4},
      // the same maximum by the logistic module: its intercept last
      {"logit, logistic module", 3, true, V_BN, {1.89660123509415, -1.55400524244357, 1.40911458169426}, 1e-3},
      // coef(glm(bn ~ x1 + x2, family = binomial(link = "probit"), data = d))
      {"probit", 4, false, V_BN, {1.099167377172057, -0.912742399179632, 0.812056318193527}, 1e-4},
      // coef(glm(cnt ~ x1 + x2, family = poisson, data = d))
      {"Poisson", 0, false, V_CNT, {0.510261203743722, -0.141067654680380, 0.251626394136125}, 1e-4},
      {"alternate Poisson", 13, false, V_CNT, {0.510261203743722, -0.141067654680380, 0.251626394136125}, 1e-4},
      // f <- MASS::glm.nb(nb ~ x1 + x2, data = d); coef(f); -log(f$theta)
      {"negative binomial",
       11,
       false,
       V_NB,
       {0.476191397652816, -0.319196952405090, 0.644828954591689, 0.275681214069455},
       1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    GLMOPTS.ALTLOG = c.altlog;
    QapChoice C = choice(c.model, c.dv, {V_X1, V_X2});
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
    const QapSummary S = last_qap_summary();
    ASSERT_EQ(S.B.size(), c.b.size());
    for (std::size_t k = 0; k < c.b.size(); ++k) EXPECT_TRUE(near(S.B[k], c.b[k], c.tol)) << "coefficient " << k + 1;
    EXPECT_TRUE(S.have_design);
    EXPECT_NE(script.screen_text().find(" *** REGRESSION PARAMETERS ***"), std::string::npos);
  }
}

TEST_F(QapAnalysisTest, TheOffsetIsNoDesignColumnBesideFixedEffects) {
  // d$gf <- relevel(factor(d$g), ref = "3")
  // coef(glm(cnt ~ x1 + gf + offset(x2), family = poisson, data = d))
  ScriptConsole script;
  DATAOPTS.FIXEFF = true;
  QapChoice C = choice(0, V_CNT, {V_X1});
  C.OFFVAR = V_X2;
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const QapSummary S = last_qap_summary();
  const std::vector<double> r = {0.552654330449517, -2.302929492269055, 0.901984664515907, -0.408394237155732};
  ASSERT_EQ(S.B.size(), r.size());
  for (std::size_t k = 0; k < r.size(); ++k) EXPECT_TRUE(near(S.B[k], r[k], 1e-4)) << "coefficient " << k + 1;
}

TEST_F(QapAnalysisTest, AssociationStatisticsAgreeWithR) {
  struct Case {
    const char* name;
    int model;
    std::vector<int> vars;
    std::vector<double> b;  // pair order
  };
  const Case cases[] = {
      // cor(d$y, d$x1, use = "pairwise.complete.obs"), and (y, x2), (x1, x2)
      {"correlations", 7, {V_Y, V_X1, V_X2}, {0.61172828676861, -0.342955992414457, 0.0441688051961372}},
      // chisq.test(table(d$a1, d$a2), correct = FALSE)$statistic
      {"chi-square", 8, {V_A1, V_A2}, {7.64431818181818}},
      // t <- table(d$a1, d$a2); log(t[1,1] * t[2,2] / (t[1,2] * t[2,1]))
      {"odds ratio", 10, {V_A1, V_A2}, {1.84281464002834}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    QapChoice C = choice(c.model, 0, {});
    for (int v : c.vars) QAP.IVDO[static_cast<std::size_t>(v)] = true;
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
    const QapSummary S = last_qap_summary();
    ASSERT_EQ(S.B.size(), c.b.size());
    for (std::size_t k = 0; k < c.b.size(); ++k) EXPECT_TRUE(near(S.B[k], c.b[k], 1e-7)) << "pair " << k + 1;
    EXPECT_FALSE(S.have_design);
  }
}

TEST_F(QapAnalysisTest, FailedDataAndFitsGoBackToTheVariables) {
  struct Case {
    const char* name;
    int model, dv;
    std::vector<int> ivs;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"association without rows",
       7,
       0,
       {V_Y, V_ALLMISS},
       {" ERROR #142: Fatal error:  This model cannot be fit.",
        " ERROR #143: No case had valid data on all variables."}},
      {"regression without rows",
       6,
       V_Y,
       {V_ALLMISS},
       {" ERROR #142: Fatal error:  This model cannot be fit.",
        " ERROR #143: No case had valid data on all variables."}},
      // The design builder's rank test finds the dependence first.
      {"collinear least squares", 6, V_Y, {V_X1, V_X1COPY}, {" ERROR #166: There seems to be a linear combination"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    MAINOPTS.LISTWISE = true;
    QapChoice C = choice(c.model, c.dv, {});
    for (int v : c.ivs) QAP.IVDO[static_cast<std::size_t>(v)] = true;
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::VARIABLES_AGAIN);
    const std::string screen = script.screen_text();
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      at = screen.find(line, at);
      EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_FALSE(last_qap_summary().have_design);
    EXPECT_FALSE(DATASET.DATACHANGED);
  }
}

TEST_F(QapAnalysisTest, AFailedRefitIsNotCountedAndShowsAsUnderidentified) {
  // ONE3 is nonzero on record 3 only; a permutation that moves the missing
  // dependent value of record 5 onto record 3 leaves that column all zero,
  // so the least-squares refit fails.
  ScriptConsole script;
  MAINOPTS.NFIXPERM = 300;
  seed_runtime_random(7);
  QapChoice C = choice(6, V_Y, {V_X1, V_ONE3}, /*DOQAP=*/true);
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const QapSummary S = last_qap_summary();
  EXPECT_GT(S.NUNDER, 0);
  ASSERT_EQ(S.PDEN.size(), 3u);
  for (double den : S.PDEN) EXPECT_EQ(den + S.NUNDER, 300.0);
  EXPECT_LT(S.P[0], 0.05);  // y and x1 correlate at 0.61
  const std::string under = " and " + std::string(10 - std::to_string(S.NUNDER).size(), ' ') +
                            std::to_string(S.NUNDER) + " permutations led to underidentification.";
  EXPECT_NE(script.screen_text().find(under), std::string::npos);
  EXPECT_NE(script.screen_text().find(" Done.\n"), std::string::npos);
}

TEST_F(QapAnalysisTest, AFailedNegativeBinomialRefitEndsTheRunAndSaysSo) {
  // Permuted counts of these few rows soon lose their overdispersion, and the
  // negative binomial fitter fails: the run's failure exit, no results.
  ScriptConsole script;
  MAINOPTS.NFIXPERM = 3000;
  seed_runtime_random(1);
  QapChoice C = choice(11, V_NB, {V_X1, V_X2}, /*DOQAP=*/true);
  C.GLMFLAG = true;
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const std::string screen = script.screen_text();
  const std::size_t error = screen.find(" ERROR #160:");
  const std::size_t line = screen.find(" The fit of a permutation failed; the run ends without results.");
  ASSERT_NE(error, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(error, line);
  EXPECT_EQ(screen.find("Done."), std::string::npos);
}

TEST_F(QapAnalysisTest, APinnedClockRepeatsTheWholeRun) {
  // As at start-up: the pinned clock's milliseconds seed the generator.
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  auto run = [&](int model, int dv) {
    ScriptConsole script;
    seed_runtime_random(static_cast<unsigned>(clock_now().millisecond));
    MAINOPTS.VARPERM = true;
    MAINOPTS.MINPERM = 100;
    MAINOPTS.MAXPERM = 200;
    QapChoice C = choice(model, dv, {V_X1, V_X2}, /*DOQAP=*/true);
    run_qap_analysis(C);
    return std::make_pair(last_qap_summary().P, script.screen_text());
  };
  for (int model : {6, 3}) {
    SCOPED_TRACE(model);
    const int dv = model == 6 ? V_Y : V_BN;
    const auto first = run(model, dv);
    const auto second = run(model, dv);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    for (double p : first.first) {
      EXPECT_GE(p, 0.0);
      EXPECT_LE(p, 1.0);
    }
  }
  set_clock(std::nullopt);
}

TEST_F(QapAnalysisTest, AssociationPermutationsCountEveryPair) {
  ScriptConsole script;
  MAINOPTS.NFIXPERM = 200;
  seed_runtime_random(11);
  QapChoice C = choice(7, 0, {V_Y, V_X1, V_X2}, /*DOQAP=*/true);
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const QapSummary S = last_qap_summary();
  ASSERT_EQ(S.PDEN.size(), 3u);
  for (double den : S.PDEN) EXPECT_EQ(den, 200.0);
  EXPECT_LT(S.P[0], 0.05);  // r(y, x1) = 0.61
  EXPECT_GT(S.P[2], 0.05);  // r(x1, x2) = 0.04
}

TEST_F(QapAnalysisTest, DoubleSemiPartiallingPermutesThePivotalResiduals) {
  // The pivotal residuals move with their records; a row whose new record
  // has none leaves that permutation's design, which is still counted.
  ScriptConsole script;
  MAIN.DSPMODE = 1;
  MAINOPTS.NFIXPERM = 100;
  seed_runtime_random(5);
  QapChoice C = choice(6, V_Y, {V_X1, V_X2}, /*DOQAP=*/true);
  C.PIVOTVAR = V_X1;
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const QapSummary S = last_qap_summary();
  EXPECT_TRUE(near(S.B[0], 0.742510606367855));  // the observed fit as without it
  EXPECT_EQ(S.NUNDER, 0);
  for (double den : S.PDEN) EXPECT_EQ(den, 100.0);
  EXPECT_LT(S.P[0], 0.05);
}

TEST_F(QapAnalysisTest, EachVariableInTurnIsNotCarriedOutAndSaysSo) {
  ScriptConsole script;
  MAIN.DSPMODE = 2;
  MAINOPTS.NFIXPERM = 20;
  QapChoice C = choice(6, V_Y, {V_X1}, /*DOQAP=*/true);
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  EXPECT_NE(script.screen_text().find("the dependent variable is permuted instead."), std::string::npos);
  EXPECT_EQ(last_qap_summary().PDEN[0], 20.0);
}

TEST_F(QapAnalysisTest, DifferencesBetweenCoefficientsGetTheirMatrix) {
  ScriptConsole script;
  MAINOPTS.CONFIDENCE = true;
  MAINOPTS.NFIXPERM = 50;
  QapChoice C = choice(6, V_Y, {V_X1, V_X2}, /*DOQAP=*/true);
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  const std::string screen = script.screen_text();
  const std::size_t results = screen.find(" Valid N:   42");
  const std::size_t diffs = screen.find("*** P-values of Differences ***");
  ASSERT_NE(results, std::string::npos);
  ASSERT_NE(diffs, std::string::npos);
  EXPECT_LT(results, diffs);
}

TEST_F(QapAnalysisTest, UnderTheVariableRuleEachPermutationFileHasItsOwnNumber) {
  kebo::testing::TempFolder folder("qap-permfiles");
  ScriptConsole script;
  QAP.WRITEPERM = true;
  MAINOPTS.VARPERM = true;
  MAINOPTS.MINPERM = 100;
  MAINOPTS.MAXPERM = 100;
  QapChoice C = choice(6, V_Y, {V_X1}, /*DOQAP=*/true);
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 100);  // one pass of 5 bins of 20
  // Each file is named once, on the screen.
  const std::string screen = script.screen_text();
  for (int n : {1, 20, 21, 100}) {
    const std::string name = permutation_file_name(n);
    const std::string line = " Permutation " + std::to_string(n) + " written to " + name + " (";
    const std::size_t at = screen.find(line);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(screen.find(name, at + line.size()), std::string::npos) << name;
  }
}

TEST_F(QapAnalysisTest, WithoutMissingDependentValuesOnlyTheResponseChanges) {
  // X2 has no missing value, so every permutation keeps the observed rows
  // and only the response moves (in the design too, for the library
  // fitter); x1 hardly correlates with it (0.04), so its p-value lies well
  // inside (0, 1): a response left unmoved would count nothing.
  for (int model : {6, 0}) {
    SCOPED_TRACE(model);
    ScriptConsole script;
    MAINOPTS.NFIXPERM = 200;
    seed_runtime_random(3);
    QapChoice C = choice(model, V_X2, {V_X1}, /*DOQAP=*/true);
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
    const QapSummary S = last_qap_summary();
    EXPECT_EQ(S.NUNDER, 0);
    EXPECT_EQ(S.PDEN[0], 200.0);
    EXPECT_GT(S.P[0], 0.1);
    EXPECT_LT(S.P[0], 0.9);
  }
}

TEST_F(QapAnalysisTest, ShortcutsLeaveEveryCountAsThePlainLoopGivesIt) {
  // The same seeded run with a shortcut on and off: PNUM and PDEN equal to
  // the last bit. Where the response has no missing value the rows are kept.
  std::vector<double> binary, counts;
  for (double v : X2) {
    binary.push_back(v >= 2.0 ? 1.0 : 0.0);
    counts.push_back(v);
  }
  // A response missing: the rows change from one permutation to the next.
  std::vector<double> binary_missing = binary;
  binary_missing[10] = -99.0;
  // Overdispersed counts for the negative binomial fitter (its one missing value 0).
  std::vector<double> spread = NB;
  spread[20] = 0.0;
  struct Case {
    const char* name;
    int model;
    bool altlog;
    const std::vector<double>* dv;
  };
  const Case cases[] = {
      {"least squares", 6, false, &counts},
      {"logit", 3, false, &binary},
      {"logit, logistic module", 3, true, &binary},
      {"Poisson", 0, false, &counts},
      {"alternate Poisson", 13, false, &counts},
      {"probit", 4, false, &binary},
      {"negative binomial", 11, false, &spread},
      {"logit, a missing response", 3, false, &binary_missing},
      {"logistic module, a missing response", 3, true, &binary_missing},
  };
  struct Switch {
    const char* name;
    QapShortcuts off;
  };
  const Switch switches[] = {
      {"rows kept", QapShortcuts{.KEEP_ROWS = false}},
      {"factor kept", QapShortcuts{.FACTOR_ONCE = false}},
      {"fit design kept", QapShortcuts{.KEEP_FIT_DESIGN = false}},
      {"lean refits", QapShortcuts{.LEAN_REFITS = false}},
  };
  auto run = [&](const Case& c, const QapShortcuts& shortcuts, bool varperm) {
    ScriptConsole script;
    qap_shortcuts() = shortcuts;
    GLMOPTS.ALTLOG = c.altlog;
    MAINOPTS.VARPERM = varperm;
    MAINOPTS.NFIXPERM = 150;
    MAINOPTS.MINPERM = 100;
    MAINOPTS.MAXPERM = 300;
    seed_runtime_random(19);
    QapChoice C = choice(c.model, V_X2, {V_X1, V_Y}, /*DOQAP=*/true);
    C.DV = *c.dv;
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
    const QapSummary first = last_qap_summary();
    // A second run on the same design (as the Monte Carlo mode makes), which
    // keeps what the first kept.
    EXPECT_TRUE(rerun_qap_permutations());
    const QapSummary second = last_qap_summary();
    qap_shortcuts() = QapShortcuts{};
    return std::make_tuple(first, script.screen_text(), second);
  };
  for (const Case& c : cases) {
    for (const Switch& sw : switches) {
      for (bool varperm : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", without " + sw.name + (varperm ? ", variable rule" : ""));
        const auto [with, with_screen, with_again] = run(c, QapShortcuts{}, varperm);
        const auto [without, without_screen, without_again] = run(c, sw.off, varperm);
        ASSERT_FALSE(with.PDEN.empty());
        EXPECT_GT(with.PDEN[0], 0.0);
        EXPECT_EQ(with.PNUM, without.PNUM);
        EXPECT_EQ(with.PDEN, without.PDEN);
        EXPECT_EQ(with.NUNDER, without.NUNDER);
        EXPECT_EQ(with_screen, without_screen);  // every printed number
        EXPECT_EQ(with_again.PNUM, without_again.PNUM);
        EXPECT_EQ(with_again.PDEN, without_again.PDEN);
        EXPECT_EQ(with_again.NUNDER, without_again.NUNDER);
      }
    }
  }
}

TEST_F(QapAnalysisTest, AssociationColumnsBuiltOnceLeaveEveryCountAsItWas) {
  // Variables with missing values, listwise and pairwise: the kept columns
  // give the same matrix as the build of every permutation.
  struct Case {
    const char* name;
    int model;
    std::vector<int> vars;
  };
  const Case cases[] = {
      {"correlations", 7, {V_Y, V_X1, V_X2}},
      {"chi-square", 8, {V_A1, V_A2, V_BN}},
      {"odds ratio", 10, {V_A1, V_A2}},
  };
  auto run = [&](const Case& c, bool listwise, bool once) {
    ScriptConsole script;
    qap_shortcuts().ASSOC_COLUMNS_ONCE = once;
    MAINOPTS.LISTWISE = listwise;
    MAINOPTS.NFIXPERM = 120;
    seed_runtime_random(23);
    QapChoice C = choice(c.model, 0, {}, /*DOQAP=*/true);
    for (int v : c.vars) QAP.IVDO[static_cast<std::size_t>(v)] = true;
    EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
    qap_shortcuts() = QapShortcuts{};
    return std::make_pair(last_qap_summary(), script.screen_text());
  };
  for (const Case& c : cases) {
    for (bool listwise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (listwise ? ", listwise" : ", pairwise"));
      const auto with = run(c, listwise, true);
      const auto without = run(c, listwise, false);
      ASSERT_FALSE(with.first.PDEN.empty());
      EXPECT_EQ(with.first.PDEN[0], 120.0);
      EXPECT_EQ(with.first.PNUM, without.first.PNUM);
      EXPECT_EQ(with.first.PDEN, without.first.PDEN);
      EXPECT_EQ(with.second, without.second);
    }
  }
}

TEST_F(QapAnalysisTest, MonteCarloNeedsAnEarlierFitOfTheSameModel) {
  {
    ScriptConsole script;
    MonteCarloState mc;
    QapChoice C = choice(6, V_Y, {V_X1});
    EXPECT_EQ(run_qap_monte_carlo(mc, C), MonteCarloExit::ANALYSIS_MENU);
    EXPECT_NE(script.screen_text().find("Monte Carlo needs an earlier analysis"), std::string::npos);
  }
  {
    ScriptConsole script;
    QapChoice C = choice(6, V_Y, {V_X1, V_X2});
    run_qap_analysis(C);
  }
  {
    ScriptConsole script;
    MonteCarloState mc;
    QapChoice C = choice(0, V_CNT, {V_X1});  // another model
    EXPECT_EQ(run_qap_monte_carlo(mc, C), MonteCarloExit::ANALYSIS_MENU);
  }
  // One trial of 50 permutations with the first coefficient's estimate set
  // to zero; the store may change meanwhile (the design is the analysis's).
  ScriptConsole script("1\n1\n\n\n");
  MAINOPTS.NFIXPERM = 50;
  DYADSTOR.NVARS = 2;
  MonteCarloState mc;
  QapChoice C = choice(6, V_Y, {});
  EXPECT_EQ(run_qap_monte_carlo(mc, C), MonteCarloExit::MAIN_MENU);
  const QapSummary S = last_qap_summary();
  EXPECT_EQ(S.B[0], 0.0);
  EXPECT_EQ(S.PDEN[0], 50.0);
  EXPECT_NE(script.log_text().find(" of         1 trials."), std::string::npos);
}

TEST_F(QapAnalysisTest, TheWriteModelWritesTheDesignResponseFirst) {
  kebo::testing::TempFolder folder("qap-write");
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  ScriptConsole script;
  DATASET.OUTSHORT = "TEST";
  QapChoice C = choice(12, V_Y, {V_X1});
  C.WRITEMODE = true;
  C.GLMFLAG = true;
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::ANALYSIS_MENU);
  set_clock(std::nullopt);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".dat");
  std::ifstream in(files[0]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 42u);  // records without a missing y or x1
  // Record 1: y 0.21, x1 0.15, the constant.
  EXPECT_EQ(lines[0], "        0.21000         0.15000         1.00000");
}

TEST_F(QapAnalysisTest, AFailedWriteDesignIsStillWrittenThenTheVariablesAgain) {
  kebo::testing::TempFolder folder("qap-write-failed");
  ScriptConsole script;
  QapChoice C = choice(12, V_Y, {V_X1, V_X1COPY});
  C.WRITEMODE = true;
  C.GLMFLAG = true;
  EXPECT_EQ(run_qap_analysis(C), AnalysisEnd::VARIABLES_AGAIN);
  const std::string screen = script.screen_text();
  const std::size_t e142 = screen.find(" ERROR #142: Fatal error:  This model cannot be fit.");
  const std::size_t lines =
      screen.find(" ERROR--probably linear dependence in independent\n variables--eliminate some and try again.\n");
  ASSERT_NE(e142, std::string::npos);
  ASSERT_NE(lines, std::string::npos);
  EXPECT_LT(e142, lines);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace kebo
