#include "fit/chisquare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

TEST(ChiSquare, GammpAgreesWithR) {
  // R pchisq(chi, dof). The series and the fraction stop once a term (a
  // factor) changes the result by less than 3e-7 of it; the terms left out
  // add up to more when the shape a = dof/2 is large (about 3e-7 sqrt(a)/5 of
  // the value near chi = dof), hence the wider tolerances there. The large
  // shapes ran out of iterations before the limit grew with the shape.
  struct Case {
    double dof, chi, want, tol;  // tol: relative
  };
  const Case cases[] = {
      {2, 0, 0.0, 0.0},                            // series at x = 0
      {2, 2, 0.63212055882855767, 1e-6},           // series
      {2, 10, 0.99326205300091452, 1e-6},          // fraction
      {1, 3.841459, 0.95000000534680429, 1e-6},    // the 5% point of 1 df
      {10, 18.307038, 0.94999999917526767, 1e-6},  // the 5% point of 10 df
      {4, 6, 0.80085172652854419, 1e-6},           // x = a + 1 exactly: fraction
      {1, 0.001, 0.025227120630039609, 1e-6},
      {1, 50, 0.99999999999846256, 1e-6},
      {3, 0.5, 0.081108588345324154, 1e-6},
      {30, 20, 0.083458472934662853, 1e-6},
      {30, 45, 0.96139824173368271, 1e-6},
      {100, 120, 0.91559331890630813, 1e-6},
      {0.5, 0.2, 0.60833884572896602, 1e-6},
      {1000, 1000, 0.50594714617076042, 3e-6},
      {1000, 900, 0.010717238091289742, 3e-6},
      {5000, 4500, 1.1679887350324451e-07, 5e-6},
      {5000, 5200, 0.97618100197925928, 5e-6},
      {2e6, 2e6, 0.50013298076087254, 2e-4},
      {2e6, 2003000, 0.93313889576410225, 2e-4},
      {2e6, 1997000, 0.066753172831609864, 2e-4},
      {1e7, 10001000, 0.58852346427569091, 4e-4},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dof) + " " + std::to_string(c.chi));
    bool ierr = true;
    double pval = -1.0;
    GAMMP(c.dof, c.chi, ierr, pval);
    ASSERT_FALSE(ierr);
    EXPECT_NEAR(pval, c.want, c.tol * c.want);
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST(ChiSquare, GammpRefusesBadArgumentsAndKeepsThePValue) {
  struct Case {
    double dof, chi;
  };
  const Case cases[] = {{0.0, 1.0}, {-2.0, 1.0}, {3.0, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dof) + " " + std::to_string(c.chi));
    ScriptConsole script;
    bool ierr = false;
    double pval = 0.25;
    GAMMP(c.dof, c.chi, ierr, pval);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(pval, 0.25);
    EXPECT_EQ(script.screen_lines(), std::vector<std::string>{" bad arguments in gammp"});
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{" bad arguments in gammp"});
  }
}

TEST(ChiSquare, AFractionThatNeverSettlesFailsInTheLogOnly) {
  ScriptConsole script;
  bool ierr = false;
  double pval = 0.25;
  GAMMP(4.0, std::nan(""), ierr, pval);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(pval, 0.25);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{" ERROR--A too large, ITMAX too small, routine GCF."});

  script.clear_output();
  double gamser = 0.25;
  double gln = 0.0;
  GSER(gamser, 2.0, std::nan(""), gln, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(gamser, 0.25);
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{" ERROR--A too large, ITMAX too small, routine GSER."});
}

TEST(ChiSquare, SeriesAndFractionTakenAlone) {
  ScriptConsole script;
  double value = 0.0;
  double gln = 0.0;
  bool ierr = true;
  GSER(value, 3.0, 3.0, gln, ierr);  // R pgamma(3, 3) = 0.57680991887315657
  EXPECT_FALSE(ierr);
  EXPECT_NEAR(value, 0.57680991887315657, 1e-6);
  EXPECT_NEAR(gln, std::log(2.0), 1e-12);
  GCF(value, 3.0, 3.0, gln, ierr);  // 1 - the same
  EXPECT_FALSE(ierr);
  EXPECT_NEAR(value, 1.0 - 0.57680991887315657, 1e-6);

  value = 0.25;
  GSER(value, 2.0, -1.0, gln, ierr);  // not reachable through GAMMP
  EXPECT_TRUE(ierr);
  EXPECT_EQ(value, 0.25);
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{" ERROR--Value less than 0, routine GSER."});
}

TEST(ChiSquare, IterationLimitGrowsWithTheRootOfTheShape) {
  EXPECT_EQ(gamma_iteration_limit(0.0), 100);
  EXPECT_EQ(gamma_iteration_limit(1.0), 110);
  EXPECT_EQ(gamma_iteration_limit(1.0e6), 10100);
  EXPECT_EQ(gamma_iteration_limit(std::nan("")), 100);
}

}  // namespace
}  // namespace kebo
