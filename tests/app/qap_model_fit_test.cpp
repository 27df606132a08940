/*
 * Checks how a design matrix is split into effects and a response, then fits small shared designs
 * by least squares, logit, probit, Poisson and negative binomial. Each fitting test builds a
 * design that owns its data and passes a view of it, with settings and a reusable work area, to
 * the observed fit, the refit or both. Refits must agree with the observed fit, selected results
 * are held against reference values from R, and unusable data must give the matching trouble code.
 */
#include "app/qap_model_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using testing::near;
namespace t = kebo::testing;

TEST(QapModelFit, TheLibraryFitterGetsNoOffsetWeightOrParameterColumnAsAnEffect) {
  struct Case {
    const char* name;
    int model, ncolbuilt, offvar, wtvar, parmcol;
    std::vector<int> effects;
    int response;
  };
  // Column numbers start at 1 and 0 means the column is absent. In the second case, 7 columns less
  // offset 3, weight 4 and response 7 leave effects 1, 2, 5 and 6. The response is the last column
  // unless the parameter column is last: with 4 columns and PARMCOL 4 it is column 3, while trials
  // in column 3 of 5 leave it at 5.
  const Case cases[] = {
      {"offset", 0, 5, 4, 0, 0, {1, 2, 3}, 5},
      {"offset, weight and group dummies", 0, 7, 3, 4, 0, {1, 2, 5, 6}, 7},
      {"trials before the dummies", 3, 5, 0, 0, 3, {1, 2, 4}, 5},
      {"distribution parameter after the response", 1, 4, 0, 0, 4, {1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitDesign d;
    d.NCOLBUILT = c.ncolbuilt;
    d.OFFVAR = c.offvar;
    d.WTVAR = c.wtvar;
    d.PARMCOL = c.parmcol;
    std::vector<int> indef(10, 0);
    int response = 0;
    const int n = glm_effects(d, c.model, indef.data(), response);
    EXPECT_EQ(std::vector<int>(indef.begin(), indef.begin() + n), c.effects);
    EXPECT_EQ(response, c.response);
  }
}

// The shared design of the fitter tests: x1, x2, x3, the constant, and for
// the library fitter the response last.
struct Design {
  std::vector<double> x, y;
  FitDesign d;
  Design(const std::vector<double>& response, bool response_column, bool constant_last = true) {
    x.insert(x.end(), t::DESIGN_X1.begin(), t::DESIGN_X1.end());
    x.insert(x.end(), t::DESIGN_X2.begin(), t::DESIGN_X2.end());
    x.insert(x.end(), t::DESIGN_X3.begin(), t::DESIGN_X3.end());
    if (constant_last) x.insert(x.end(), t::DESIGN_N, 1.0);
    if (response_column) x.insert(x.end(), response.begin(), response.end());
    // The resize must come before x.data() is taken below, since growing the vector can move its
    // storage. Columns beyond the built ones are zero.
    x.resize(static_cast<std::size_t>(t::DESIGN_N) * MAXCOEF, 0.0);
    y = response;
    // These pointers refer to this object's own vectors, so a copied Design would still point into
    // the original's data.
    d.X = x.data();
    d.LDX = t::DESIGN_N;
    d.NOBS = t::DESIGN_N;
    // With the constant and a response column this gives 5, while NIVCOL stays 3 because it leaves
    // out both.
    d.NCOLBUILT = (constant_last ? 4 : 3) + (response_column ? 1 : 0);
    d.NIVCOL = 3;
    d.Y = y.data();
  }
};

TEST(QapModelFit, ARefitGivesTheObservedFitsEstimates) {
  // The cases hold pointers to their responses, so this converted copy has to outlive the loop.
  const std::vector<double> binary(t::DESIGN_BINARY.begin(), t::DESIGN_BINARY.end());
  struct Case {
    const char* name;
    int model;
    bool altlog;
    const std::vector<double>* response;
    double tol;
  };
  const Case cases[] = {
      {"least squares", 6, false, &t::DESIGN_Y, 1e-12},
      {"logit", 3, false, &binary, 1e-4},
      {"logit, logistic module", 3, true, &binary, 1e-4},
      {"probit", 4, false, &binary, 1e-4},
      {"Poisson", 0, false, &t::DESIGN_COUNTS, 1e-4},
      {"alternate Poisson", 13, false, &t::DESIGN_COUNTS, 1e-6},
      {"negative binomial", 11, false, &t::DESIGN_COUNTS, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    // These models read the response from Y alone, so their design has no response column. The
    // logistic module still gets one.
    const bool own = c.model == 6 || c.model == 11 || c.model == 13;
    Design design(*c.response, !own);
    FitSettings s;
    s.MODEL = c.model;
    s.ALTLOG = c.altlog;
    s.HANDLE = true;
    s.CONVTOL = 1e-8;
    FitWork work;
    std::vector<double> b(MAXCOEF, 0.0), bperm(MAXCOEF, 0.0);
    FitOutcome observed, refit;
    ASSERT_TRUE(fit_observed(work, design.d, s, b.data(), observed));
    ASSERT_EQ(refit_model(work, design.d, s, bperm.data(), refit), RefitTrouble::NONE);
    EXPECT_EQ(refit.NEF, observed.NEF);
    // The negative binomial has one estimate more than the three slopes and the constant: the log
    // overdispersion, stored last.
    EXPECT_EQ(observed.NEF, c.model == 11 ? 5 : 4);
    for (int k = 0; k < observed.NEF; ++k)
      EXPECT_TRUE(near(bperm[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)], c.tol)) << k + 1;
    if (c.model == 6) {
      // coef(lm(y ~ x1 + x2 + x3)): the constant comes last here.
      const std::vector<double>& r = t::LM_FITS[0].coef;
      EXPECT_TRUE(near(b[0], r[1]));
      EXPECT_TRUE(near(b[1], r[2]));
      EXPECT_TRUE(near(b[2], r[3]));
      EXPECT_TRUE(near(b[3], r[0]));
    }
  }
}

TEST(QapModelFit, LeastSquaresOnTheKeptFactorReproducesTheObservedFitBitForBit) {
  // An identity permutation must tie with the observed estimate (a tie is
  // never counted), so the refit on the factor kept from the observed rows
  // and a refit from scratch give the observed fit's very bits.
  ScriptConsole script;
  Design design(t::DESIGN_Y, false);
  FitSettings s;
  s.MODEL = 6;
  FitWork work;
  // The different fill values make a refit that writes nothing fail the comparison instead of
  // passing on leftovers.
  std::vector<double> b(MAXCOEF, 0.0), kept(MAXCOEF, 1.0), fresh(MAXCOEF, 2.0);
  FitOutcome observed, out;
  ASSERT_TRUE(fit_observed(work, design.d, s, b.data(), observed));
  // This refit has to run before the factored flag is set, or it would no longer start from
  // scratch.
  ASSERT_EQ(refit_model(work, design.d, s, fresh.data(), out), RefitTrouble::NONE);
  work.factored = true;  // as the run sets it after factoring the observed rows
  ASSERT_EQ(refit_model(work, design.d, s, kept.data(), out), RefitTrouble::NONE);
  for (int k = 0; k < 4; ++k) {
    // Exact equality is intended here; a tolerance would hide a difference in the last bit.
    EXPECT_EQ(fresh[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)]) << k + 1;
    EXPECT_EQ(kept[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)]) << k + 1;
  }
}

TEST(QapModelFit, TheNegativeBinomialLogLikelihoodIsWhole) {
  // R: f <- glm.nb(y ~ x1 + x2 + x3) on the shared design; logLik(f) =
  // -53.77630387 (the fitter alone leaves out -sum(lgamma(y + 1))).
  ScriptConsole script;
  Design design(t::DESIGN_COUNTS, /*response_column=*/false);
  FitSettings s;
  s.MODEL = 11;
  s.CONVTOL = 1e-10;
  s.MAXIT = 100;
  FitWork work;
  std::vector<double> b(MAXCOEF, 0.0);
  FitOutcome out;
  ASSERT_TRUE(fit_observed(work, design.d, s, b.data(), out));
  EXPECT_NEAR(b[0], 0.13593857642, 1e-6);  // R: coef(f)["x1"]
  // The sign is reversed because theta is the inverse of the overdispersion: theta is about 7.56,
  // so the overdispersion is about 0.132 and its log about -2.023.
  EXPECT_NEAR(b[4], -2.022983878, 1e-5);   // R: -log(f$theta), the log overdispersion
  EXPECT_NEAR(out.LL, -53.77630387, 1e-6);
}

TEST(QapModelFit, FailedRefitsSayWhatFailed) {
  ScriptConsole script;
  FitWork work;
  std::vector<double> b(MAXCOEF, 0.0);
  FitOutcome out;
  // The settings and work area carry over from block to block, so each block must set its own
  // MODEL.
  FitSettings s;
  {
    SCOPED_TRACE("least squares on a doubled column");
    Design design(t::DESIGN_Y, false);
    // Columns lie one after another, so offset 2 * DESIGN_N is the start of the third. Overwriting
    // x3 with x1 makes the design rank deficient.
    std::copy(t::DESIGN_X1.begin(), t::DESIGN_X1.end(), design.x.begin() + 2 * t::DESIGN_N);
    s.MODEL = 6;
    EXPECT_EQ(refit_model(work, design.d, s, b.data(), out), RefitTrouble::OLS);
    EXPECT_FALSE(fit_observed(work, design.d, s, b.data(), out));
    EXPECT_EQ(out.trouble, RefitTrouble::OLS);
  }
  {
    SCOPED_TRACE("negative binomial start on a doubled column");
    Design design(t::DESIGN_COUNTS, false);
    std::copy(t::DESIGN_X1.begin(), t::DESIGN_X1.end(), design.x.begin() + 2 * t::DESIGN_N);
    s.MODEL = 11;
    EXPECT_EQ(refit_model(work, design.d, s, b.data(), out), RefitTrouble::START);
  }
  {
    SCOPED_TRACE("library fitter on a negative count");
    std::vector<double> counts = t::DESIGN_COUNTS;
    // A Poisson response cannot be negative. The change is made in a local copy, so the shared
    // counts stay intact for other tests.
    counts[3] = -1.0;
    Design design(counts, true);
    s.MODEL = 0;
    EXPECT_EQ(refit_model(work, design.d, s, b.data(), out), RefitTrouble::GLM);
  }
}

}  // namespace
}  // namespace kebo
