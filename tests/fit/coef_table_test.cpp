#include "fit/coef_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::numbered_line;

TEST(CoefTable, PValuesAreTwiceTheSinglePrecisionTail) {
  // 2(1 - A), A = float(pnorm(float(|z|))) from R, the arithmetic in single
  // precision (python3 struct): multiples of 2^-23.
  struct Case {
    double z;
    double want;
  };
  const Case cases[] = {
      {0.0, 1.0},
      {1.0, 0.3173104524612427},  // 2661793 x 2^-23
      {-1.0, 0.3173104524612427},
      {1.959964, 0.04999995231628418},  // 419430 x 2^-23
      {-1.96, 0.0499957799911499},      // 419395 x 2^-23
      {2.5758, 0.010000824928283691},   // 83893 x 2^-23
      {-3.5, 0.0004652738571166992},    // 3903 x 2^-23
      {4.0, 6.330013275146484e-05},     // 531 x 2^-23
      {5.3, 1.1920928955078125e-07},    // 2^-23
      {5.42, 0.0},
      {5.5, 0.0},
      {-8.0, 0.0},
      {INFINITY, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(two_sided_p(c.z), c.want);
  }
}

struct Table {
  double coef[10 * 4];
  double btorvel[11] = {-0.5, 2.0, -3.0, 0.25};
  double seb[11] = {0.25, 1.0, 1.5, 0.0};
  double bsave[11];
  Table() {
    for (double& c : coef) c = -7.0;
    for (double& b : bsave) b = -7.0;
  }
  double at(int k, int col) const { return coef[(k - 1) + (col - 1) * 10]; }
};

TEST(CoefTable, FillsRowsThenAddsElementZeroLast) {
  for (int model : {3, 11, 13}) {
    for (int ifault : {0, -2, 8}) {
      SCOPED_TRACE("model " + std::to_string(model) + " fault " + std::to_string(ifault));
      ScriptConsole script;
      Table t;
      double ll = 4.5;
      bool ierr = false;
      int ncoef = 3;
      int ncoefest = 77;
      FIXTORVEL(/*DEV=*/10.0, ll, ifault, ierr, ncoef, t.coef, t.btorvel, t.seb, ncoefest, t.bsave, model, 10,
                /*WARN=*/true);
      EXPECT_FALSE(ierr);
      EXPECT_EQ(ll, model == 3 ? -5.0 : 4.5);
      // Rows of the columns: estimate, standard error, z and p (z = 2, -2:
      // p = 2(1 - float(pnorm(2))) = 0.04550027847290039 from R and python3).
      EXPECT_EQ(t.at(1, 1), 2.0);
      EXPECT_EQ(t.at(1, 2), 1.0);
      EXPECT_EQ(t.at(1, 3), 2.0);
      EXPECT_EQ(t.at(1, 4), 0.04550027847290039);
      EXPECT_EQ(t.at(2, 3), -2.0);
      EXPECT_EQ(t.at(2, 4), 0.04550027847290039);
      // A zero standard error is no standard error: z and p are missing.
      EXPECT_TRUE(std::isnan(t.at(3, 3)));
      EXPECT_TRUE(std::isnan(t.at(3, 4)));
      EXPECT_EQ(t.bsave[3], 0.25);
      if (model == 13) {
        EXPECT_EQ(ncoef, 3);
        EXPECT_EQ(ncoefest, 77);
        EXPECT_EQ(t.bsave[0], -7.0);
        EXPECT_EQ(t.at(4, 1), -7.0);
      } else {
        EXPECT_EQ(ncoef, 4);
        EXPECT_EQ(ncoefest, 4);
        EXPECT_EQ(t.bsave[0], -0.5);
        EXPECT_EQ(t.at(4, 1), -0.5);
        EXPECT_EQ(t.at(4, 2), 0.25);
        EXPECT_EQ(t.at(4, 3), -2.0);
        EXPECT_EQ(t.at(4, 4), 0.04550027847290039);
      }
      EXPECT_EQ(script.screen_text(), "");
    }
  }
}

TEST(CoefTable, AFailedFitSetsTheFlagAndWritesNoTable) {
  struct Case {
    int ifault;
    Lines message;  // with WARN
  };
  const Case cases[] = {
      {1, {numbered_line(154, "Not enough observations for coefficients fitted.")}},
      {2, {numbered_line(157, "Unaccountable regression error.")}},
      {5, {numbered_line(158, "An independent variable was constant; eliminate and redo.")}},
      {6, {numbered_line(159, "Singular matrix resulted, perhaps from permutation.")}},
      {7, {numbered_line(63, "Some parameter grew too large; convergencewas assumed.")}},
      {9, {numbered_line(157, "Unaccountable regression error.")}},
      {10, {" Estimates diverge (complete separation); the fit is not used."}},
  };
  for (const Case& c : cases) {
    for (bool warn : {false, true}) {
      SCOPED_TRACE("fault " + std::to_string(c.ifault) + (warn ? " WARN" : ""));
      ScriptConsole script;
      Table t;
      double ll = 4.5;
      bool ierr = false;
      int ncoef = 3;
      int ncoefest = 77;
      FIXTORVEL(/*DEV=*/10.0, ll, c.ifault, ierr, ncoef, t.coef, t.btorvel, t.seb, ncoefest, t.bsave, /*MODEL=*/3, 10,
                warn);
      EXPECT_TRUE(ierr);  // code 7 too: no stale table is read as a result
      EXPECT_EQ(ll, -5.0);
      EXPECT_EQ(ncoef, 3);
      EXPECT_EQ(ncoefest, 77);
      for (double v : t.coef) EXPECT_EQ(v, -7.0);
      for (double v : t.bsave) EXPECT_EQ(v, -7.0);
      EXPECT_EQ(script.screen_lines(), warn ? c.message : Lines{});
    }
  }
}

TEST(CoefTable, AMissingStandardErrorGivesMissingZAndP) {
  // The missing code -99 (the logistic fit's "no standard error", as when n
  // equals the number of parameters), 0, a negative value or not a number.
  const double missing[] = {-99.0, 0.0, -0.5, NAN};
  for (double se : missing) {
    SCOPED_TRACE(se);
    Table t;
    t.seb[1] = se;
    t.seb[0] = se;
    double ll = 0.0;
    bool ierr = false;
    int ncoef = 3;
    int ncoefest = 0;
    FIXTORVEL(10.0, ll, 0, ierr, ncoef, t.coef, t.btorvel, t.seb, ncoefest, t.bsave, 3, 10, true);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(t.at(1, 1), 2.0);  // the estimate stands
    EXPECT_TRUE(std::isnan(t.at(1, 3)));
    EXPECT_TRUE(std::isnan(t.at(1, 4)));
    EXPECT_TRUE(std::isnan(t.at(4, 3)));  // the intercept's row too
    EXPECT_TRUE(std::isnan(t.at(4, 4)));
    EXPECT_EQ(t.at(2, 3), -2.0);  // the others keep theirs
  }
}

}  // namespace
}  // namespace kebo
