/*
 * Checks the chi-square, series and fraction routines from one table, where each row picks its
 * routine and supplies two arguments. The status has to come back twice, as the return value and
 * on the report, and a result is compared only when that status is OK. A console opened before the
 * loop collects whatever the calls print, and must still be empty after the last row.
 */
#include "fit/incomplete_gamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/console.h"

namespace kebo {
namespace {

enum class Routine { CHI_SQUARE, SERIES, FRACTION };

TEST(IncompleteGamma, StatusesAndReports) {
  // Ordered comparisons with NaN are false, so no convergence test is met and the loops run to
  // their limit. Four degrees of freedom mean shape 2, hence 115 iterations in both NaN rows.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    Routine routine;
    double first, second;  // dof and chi-square, or shape and x
    IncGammaStatus status;
    int iterations;  // -1: some, not checked
    double value;    // checked on OK
  };
  // Limits: gamma_iteration_limit(2) = 100 + ceil(10 sqrt 2) = 115.
  const Case cases[] = {
      {"series path", Routine::CHI_SQUARE, 2, 2, IncGammaStatus::OK, -1, 0.63212055882855767},     // R pchisq(2, 2)
      {"fraction path", Routine::CHI_SQUARE, 2, 10, IncGammaStatus::OK, -1, 0.99326205300091452},  // R pchisq(10, 2)
      {"no degrees of freedom", Routine::CHI_SQUARE, 0, 1, IncGammaStatus::BAD_ARGUMENTS, 0, 0},
      {"negative chi-square", Routine::CHI_SQUARE, 3, -0.5, IncGammaStatus::BAD_ARGUMENTS, 0, 0},
      {"fraction never settles", Routine::CHI_SQUARE, 4, nan, IncGammaStatus::FRACTION_NO_CONVERGENCE, 115, 0},
      {"series never settles", Routine::SERIES, 2, nan, IncGammaStatus::SERIES_NO_CONVERGENCE, 115, 0},
      {"series below zero", Routine::SERIES, 2, -1, IncGammaStatus::NEGATIVE_X, 0, 0},
      {"series at zero", Routine::SERIES, 3, 0, IncGammaStatus::OK, 0, 0.0},
      {"series alone", Routine::SERIES, 3, 3, IncGammaStatus::OK, -1, 0.57680991887315657},  // R pgamma(3, 3)
      {"fraction alone", Routine::FRACTION, 3, 3, IncGammaStatus::OK, -1, 1.0 - 0.57680991887315657},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IncGammaReport report;
    // A probability cannot be negative, so -1 shows whether a failed call wrote its result.
    double value = -1.0;
    double gln = 0.0;
    IncGammaStatus status = IncGammaStatus::OK;
    switch (c.routine) {
      case Routine::CHI_SQUARE:
        status = chi_square_lower(c.first, c.second, value, report);
        break;
      case Routine::SERIES:
        status = gamma_series(c.first, c.second, value, gln, report);
        break;
      // The fraction yields the upper tail: at shape 3 and x = 3 its row expects 1 - 0.5768 =
      // 0.4232, the complement of the series row.
      case Routine::FRACTION:
        status = gamma_fraction(c.first, c.second, value, gln, report);
        break;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    if (c.iterations >= 0) {
      EXPECT_EQ(report.iterations, c.iterations);
    }
    if (c.status == IncGammaStatus::OK) {
      EXPECT_NEAR(value, c.value, 1e-6);
    } else {
      EXPECT_EQ(value, -1.0);  // left alone
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
