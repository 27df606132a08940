/*
 * Fits small data sets through ALL_MODS and compares the coefficients, likelihoods and residuals
 * with reference values from R. The model number and the ALTLOG switch choose the fitting route,
 * and the refit helper hides the long argument list and returns the outputs with the captured
 * console text. Outputs start from marker values, so a test can tell what a call wrote from what
 * it left alone. SETNEFS, which describes the effects, and MAKE_RESID, which forms linear
 * residuals, are also tested directly. A failed fit must leave the coefficients as they were.
 */
#include "qap/refit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/arrays.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;

// The column stride is larger than the 12 observations in use, so column k starts at element
// 15(k-1) and not at 12(k-1).
constexpr int LDX = 15;
constexpr int MAXCOL = 8;
constexpr int NOBS = 12;
constexpr double MISS = -99.0;

const std::vector<double> X1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> X2 = {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0};
const std::vector<double> ONE(12, 1.0);
const std::vector<double> YC = {0, 1, 1, 2, 1, 3, 2, 4, 3, 6, 5, 7};
const std::vector<double> YB = {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1};
// X1 splits this response perfectly: 0 up to 6, 1 from 7 on. A logistic likelihood then keeps
// rising as the slope grows and has no finite maximum.
const std::vector<double> SEPARATED = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
const std::vector<double> YN = {0, 3, 1, 0, 1, 8, 2, 0, 3, 12, 5, 1};

TEST(Setnefs, EffectDescription) {
  struct Case {
    const char* name;
    int ncol, wtvar, offvar, parmcol;
    bool compress;
    int nef, ncol_after;
  };
  // In each case nef is the final column count less one, less one more for each nonzero special
  // column: 6 - 1 - 2 = 3 with offset and weight. Compressing adds a column first, so the same
  // input gives 7 - 1 - 2 = 4.
  const std::vector<Case> cases = {
      {"plain", 5, 0, 0, 0, false, 4, 5},
      {"offset and weight", 6, 5, 4, 0, false, 3, 6},
      {"offset and weight, compressed", 6, 5, 4, 0, true, 4, 7},
      {"parameter column", 5, 0, 0, 4, false, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int nef = -1, ncol = c.ncol, ncolsave = -1;
    std::vector<int> nvef(8, -7), indef(8, -7);
    SETNEFS(nef, ncol, c.wtvar, c.offvar, nvef.data(), indef.data(), c.parmcol, c.compress, ncolsave);
    EXPECT_EQ(nef, c.nef);
    EXPECT_EQ(ncol, c.ncol_after);
    // ncol may be raised by the call, so ncolsave has to keep the count that came in.
    EXPECT_EQ(ncolsave, c.ncol);
    for (int i = 0; i < nef; ++i) {
      EXPECT_EQ(nvef[i], 1);
      EXPECT_EQ(indef[i], i + 1);
    }
    // Still the fill value: the call writes nef entries and nothing after them.
    EXPECT_EQ(nvef[nef], -7);
  }
}

TEST(MakeResid, Residuals) {
  std::vector<double> x = from_columns(LDX, {X1, X2});
  std::vector<double> r(NOBS, 0.0);
  const std::vector<double> zero(4, 0.0);
  // With zero coefficients and no constant the prediction is 0, so the residuals are the response
  // itself.
  MAKE_RESID(x.data(), YC.data(), LDX, MAXCOL, NOBS, 2, zero.data(), 6, false, r.data());
  EXPECT_EQ(r, YC);
  const std::vector<double> b = {0.5, -1.0, 2.0};  // the constant 2 follows with CONSTLAST
  MAKE_RESID(x.data(), YC.data(), LDX, MAXCOL, NOBS, 2, b.data(), 6, true, r.data());
  // For i = 0 this is 0 - (0.5 - 0 + 2) = -2.5. All the terms are multiples of 0.5 and exact in
  // binary, so equality needs no tolerance.
  for (int i = 0; i < NOBS; ++i) EXPECT_EQ(r[i], YC[i] - (0.5 * X1[i] - X2[i] + 2.0)) << i;  // by hand
}

// Outputs of one ALL_MODS call. The -7 in b and the 12345 in ll mark values that the call did not
// write; tests rely on both, so a change here has to be carried into their expectations.
struct Refit {
  bool ierr = true;
  int ncol, nef = -1, ncolsave = -1;
  bool nbflag1 = false;
  double ll = 12345.0;
  std::vector<double> b = std::vector<double>(MAXCOL, -7.0);
  std::vector<double> resid = std::vector<double>(NOBS, 0.0);
  std::string log, screen;
};

// Models 0 and 3 expect the response twice, as the last of cols and as y; for models 6, 11 and 13
// the tests pass it as y alone. With no work object given, the call gets a null pointer.
Refit refit(int model, const std::vector<std::vector<double>>& cols, const std::vector<double>& y, bool altlog = false,
            AllModsWork* work = nullptr, bool warn = false) {
  std::vector<double> x = from_columns(LDX, cols);
  // The call is told of MAXCOL columns, so the matrix gets its full 15 x 8 = 120 elements however
  // few columns the case supplies.
  x.resize(static_cast<std::size_t>(LDX) * MAXCOL, 0.0);
  Refit r;
  r.ncol = static_cast<int>(cols.size());
  std::vector<int> nvef(MAXCOL), indef(MAXCOL);
  ScriptConsole sc;
  ALL_MODS(x.data(), y.data(), model, NOBS, r.ncol, LDX, MAXCOL, r.b.data(), false, r.ierr, r.nef, 0, 0, nvef.data(),
           indef.data(), 0, false, r.ncolsave, altlog, /*STARTMETHOD=*/1, false, r.nbflag1, false, /*BIGBETA=*/1e6,
           /*MAXIT=*/50, r.ll, warn, false, r.resid.data(), MISS, nullptr, work);
  r.log = sc.log_text();
  r.screen = sc.screen_text();
  return r;
}

TEST(AllMods, Routes) {
  struct Case {
    const char* name;
    int model;
    bool altlog;
    std::vector<std::vector<double>> cols;
    std::vector<double> y;
    std::vector<double> b;  // R, see each case
    double tol;
    bool residuals;
  };
  const std::vector<Case> cases = {
      // R: coef(lm(yc ~ x1 + x2))
      {"least squares",
       6,
       false,
       {X1, X2, ONE},
       YC,
       {0.5629370629370629, -0.1666666666666669, -0.6590909090909087},
       1e-12,
       false},
      // R: coef(glm(yc ~ x1 + x2, family = poisson))
      {"Poisson by the library",
       0,
       false,
       {X1, X2, ONE, YC},
       YC,
       {0.213362109068648748, 0.002988283251808899, -0.575569726721321895},
       1e-6,
       true},
      // the same fit by the alternate Poisson fitter, tolerance 0.001 on the deviance
      {"alternate Poisson",
       13,
       false,
       {X1, X2, ONE},
       YC,
       {0.213362109068648748, 0.002988283251808899, -0.575569726721321895},
       1e-3,
       false},
      // R: coef(glm(yb ~ x1 + x2, family = binomial)), constant last
      {"logistic module, constant last",
       3,
       true,
       {X1, X2, ONE, YB},
       YB,
       {0.1669727008593295, 1.4972295038243342, -1.8411822766462489},
       1e-4,
       false},
      // without a constant column the module's intercept is added as a last coefficient
      {"logistic module, no constant column",
       3,
       true,
       {X1, X2, YB},
       YB,
       {0.1669727008593295, 1.4972295038243342, -1.8411822766462489},
       1e-4,
       false},
      // R: coef(glm(yb ~ x1 + x2, family = binomial)) through the library
      {"logit by the library",
       3,
       false,
       {X1, X2, ONE, YB},
       YB,
       {0.1669727008593295, 1.4972295038243342, -1.8411822766462489},
       1e-6,
       true},
      // R: coef(glm.nb(yn ~ x1 + x2)) and log(1/theta) last
      {"negative binomial",
       11,
       false,
       {X1, X2, ONE},
       YN,
       {0.1485013261069055, 0.3948922519153010, -0.2092315888585724, -0.2346490870024894},
       2e-3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refit r = refit(c.model, c.cols, c.y, c.altlog);
    // Stops here on a failed fit, since b would hold only markers; the console text tells why.
    ASSERT_FALSE(r.ierr) << r.log << r.screen;
    for (std::size_t i = 0; i < c.b.size(); ++i) EXPECT_TRUE(near(r.b[i], c.b[i], c.tol)) << i;
    EXPECT_EQ(r.b[c.b.size()], -7.0);  // nothing beyond the coefficients
    EXPECT_EQ(r.resid[0] != NO_RESIDUALS, c.residuals);
    // Both logistic module cases raise this flag, with and without a constant column; the same
    // model fitted by the library does not.
    EXPECT_EQ(r.nbflag1, c.model == 3 && c.altlog);
  }
}

TEST(AllMods, LikelihoodsAndResiduals) {
  // R: logLik(glm(yc ~ x1 + x2, family = poisson)) and residuals(g, type = "response")[1:3]
  Refit p = refit(0, {X1, X2, ONE, YC}, YC);
  EXPECT_TRUE(near(p.ll, -17.41838147564479, 1e-6));
  // Response residuals are observed minus fitted. The first fitted count is exp(0.21336 * 1 +
  // 0.00299 * 0 - 0.57557) = 0.69614 and the observed one is 0.
  EXPECT_TRUE(near(p.resid[0], -0.69613782233658039, 1e-6));
  EXPECT_TRUE(near(p.resid[1], 0.13571890817819543, 1e-6));
  EXPECT_TRUE(near(p.resid[2], -0.06664328489312954, 1e-6));
  EXPECT_EQ(p.nef, 3);
  // The saved column count includes the response column, which is not an effect: 4 columns, 3
  // effects.
  EXPECT_EQ(p.ncolsave, 4);
  // R: -0.5 * deviance(glm(yb ~ x1 + x2, family = binomial))
  Refit l = refit(3, {X1, X2, ONE, YB}, YB, true);
  // For a 0/1 response the saturated model has log-likelihood 0, so minus half the deviance is the
  // log-likelihood itself.
  EXPECT_TRUE(near(l.ll, -7.232574086266235, 1e-5));
  Refit a = refit(13, {X1, X2, ONE}, YC);
  EXPECT_EQ(a.nef, 3);
  EXPECT_NE(a.ll, 12345.0);                            // written
  EXPECT_EQ(refit(6, {X1, X2, ONE}, YC).ll, 12345.0);  // least squares leaves LL
}

TEST(AllMods, FailedFitLeavesB) {
  std::vector<double> twice(X1);
  for (double& v : twice) v *= 2.0;
  struct Case {
    const char* name;
    int model;
    bool altlog;
    std::vector<std::vector<double>> cols;
    std::vector<double> y;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"collinear least squares", 6, false, {X1, twice}, YC, "ERROR #159"},
      {"collinear start of the logistic module", 3, true, {X1, twice, ONE, YB}, YB, "ERROR #166"},
      {"collinear start of the negative binomial", 11, false, {X1, twice, ONE}, YN, "ERROR #166"},
      {"logit response of 2s by the library", 3, false, {X1, X2, ONE, YN}, YN, ""},
      {"separated data in the logistic module",
       3,
       true,
       {X1, X2, ONE, SEPARATED},
       SEPARATED,
       "Estimates diverge (complete separation); the fit is not used."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refit r = refit(c.model, c.cols, c.y, c.altlog, nullptr, /*warn=*/true);
    EXPECT_TRUE(r.ierr);
    EXPECT_EQ(r.resid[0], NO_RESIDUALS);
    // The whole vector is checked, so a fit that fails halfway may not leave partial estimates
    // behind.
    for (double v : r.b) EXPECT_EQ(v, -7.0);
    // An empty message means that the case checks only the error flag and the untouched outputs.
    if (*c.message) {
      EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
    }
  }
}

TEST(AllMods, RefitsWithOneWorkAgree) {
  // A permutation loop keeps one work object: refits of different models on
  // it give what fresh ones give.
  AllModsWork work;
  // In the second round each model, the first one included, runs on a work object last used by a
  // different model. Model 0 also brings a fourth column, so the problem size changes between
  // refits.
  for (int round = 0; round < 2; ++round) {
    for (int model : {6, 11, 0, 13}) {
      SCOPED_TRACE(model);
      std::vector<std::vector<double>> cols = {X1, X2, ONE};
      if (model == 0) cols.push_back(YC);
      const std::vector<double>& y = model == 11 ? YN : YC;
      Refit kept = refit(model, cols, y, false, &work);
      Refit fresh = refit(model, cols, y, false);
      // Exact equality, markers included: anything carried over from an earlier refit, even a
      // different starting point, could show in the last digits.
      EXPECT_EQ(kept.b, fresh.b);
    }
  }
}

}  // namespace
}  // namespace kebo
