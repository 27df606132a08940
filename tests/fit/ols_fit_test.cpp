/*
 * Fits a table of small designs with ols_fit and checks the returned status and the coefficients.
 * One work object serves every case in turn, so a good fit is followed by collinear ones on
 * storage already used. The coefficient vector is preset to -5, which makes a write by a failed
 * fit visible.
 */
#include "fit/ols_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_columns;

TEST(OlsFit, Statuses) {
  struct Case {
    const char* name;
    int nobs;
    std::vector<std::vector<double>> columns;
    std::vector<double> y;
    OlsStatus status;
    std::vector<double> b;  // on OK
  };
  const Case cases[] = {
      // By hand: y = 1 + 2x exactly.
      {"exact line", 4, {{1, 1, 1, 1}, {0, 1, 2, 3}}, {1, 3, 5, 7}, OlsStatus::OK, {1.0, 2.0}},
      {"identical columns", 4, {{1, 1, 1, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}}, {1, 3, 5, 7}, OlsStatus::COLLINEAR, {}},
      {"zero column", 3, {{1, 1, 1}, {0, 0, 0}}, {1, 2, 3}, OlsStatus::COLLINEAR, {}},
      {"fewer rows than columns", 2, {{1, 1}, {0, 1}, {4, 1}}, {1, 2}, OlsStatus::COLLINEAR, {}},
  };
  ScriptConsole script;
  QrWork work;  // one work object for every fit, as a refit loop keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ncol = static_cast<int>(c.columns.size());
    const std::vector<double> x = from_columns(c.nobs, c.columns);
    std::vector<double> b(static_cast<std::size_t>(ncol), -5.0);
    EXPECT_EQ(ols_fit(work, x.data(), c.y.data(), c.nobs, ncol, c.nobs, b.data()), c.status);
    // A collinear case must leave every element at -5. The status is tested before c.b is indexed
    // because those rows of the table leave c.b empty.
    for (int j = 0; j < ncol; ++j) {
      EXPECT_NEAR(b[static_cast<std::size_t>(j)], c.status == OlsStatus::OK ? c.b[static_cast<std::size_t>(j)] : -5.0,
                  1e-12);
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
