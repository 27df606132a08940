/*
 * Checks the least-squares start at two levels. The table test calls start_values_copy_fit, which
 * prints nothing and hands back statuses and message numbers in a report. The second test calls
 * DOSTART, which does print, and compares its output line by line with that of MULTREG on the same
 * design. Both use a design whose second column is a multiple of the first to make the fit fail.
 */
#include "fit/start_values_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "fit/ols.h"
#include "fit/start_values.h"
#include "platform/console.h"
#include "reference_data.h"
#include "support/arrays.h"
#include "support/failing_allocations.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::from_columns;

TEST(StartValuesFit, StatusesAndMessagesOnTheReport) {
  const std::vector<double> ones(10, 1.0);
  const std::vector<double> twice_x1 = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  struct Case {
    const char* name;
    std::vector<double> x;
    bool warn, firstfit;
    int failing_allocations;  // in start_values_copy_fit
    StartStatus status;
    OlsStatus ols;
    RankStatus rank_status;
    std::vector<int> messages;
  };
  // Message 166 names a linear combination, so it is expected only where a rank was found. The
  // zero column gives no rank and leaves 152 alone. The quiet refit fails with the same statuses
  // as the row before it but reports no message.
  const Case cases[] = {
      {"fitted",
       from_columns(10, {testing::REG_X1, testing::REG_X2, ones}),
       true,
       true,
       0,
       StartStatus::OK,
       OlsStatus::OK,
       RankStatus::OK,
       {}},
      {"dependent, warnings, first fit",
       from_columns(10, {testing::REG_X1, twice_x1, ones}),
       true,
       true,
       0,
       StartStatus::FIT_FAILED,
       OlsStatus::COLLINEAR,
       RankStatus::OK,
       {166, 152}},
      {"dependent, quiet refit",
       from_columns(10, {testing::REG_X1, twice_x1, ones}),
       false,
       false,
       0,
       StartStatus::FIT_FAILED,
       OlsStatus::COLLINEAR,
       RankStatus::OK,
       {}},
      {"zero column: no rank",
       from_columns(10, {testing::REG_X1, std::vector<double>(10, 0.0), ones}),
       true,
       true,
       0,
       StartStatus::FIT_FAILED,
       OlsStatus::COLLINEAR,
       RankStatus::ZERO_COLUMN,
       {152}},
      {"no work copy",
       from_columns(10, {testing::REG_X1, testing::REG_X2, ones}),
       true,
       true,
       1,
       StartStatus::ALLOC_FAILED,
       OlsStatus::OK,
       RankStatus::OK,
       {}},
  };
  ScriptConsole script;
  QrWork work;  // one for every start, as a refit loop keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recognisable values, so that a failed start which overwrote them would show.
    double bstart[3] = {-1, -2, -3};
    double coef[20] = {};
    const double bsave[4] = {};
    double btorvel[3] = {};
    int startstate = 9;
    StartReport report;
    // Declared after the arrays and the report, so that the failure falls on an allocation of the
    // call under test. The last case expects it although work has already served the earlier fits.
    testing::FailingAllocations failing(c.failing_allocations);
    const StartStatus status =
        start_values_copy_fit(work, 1, c.x.data(), testing::REG_Y.data(), 10, 10, 3, bstart, startstate, coef, bsave,
                              c.firstfit, /*NBFLAG1=*/true, /*NSTART=*/2, btorvel, c.warn, report);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.ols, c.ols);
    EXPECT_EQ(report.rank_status, c.rank_status);
    EXPECT_EQ(report.messages, c.messages);
    if (c.status != StartStatus::OK) {
      EXPECT_EQ(bstart[0], -1);  // kept
    }
  }
  // The messages listed above exist only in the report; putting them on the console is left to the
  // caller.
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

// With DEBUG the least-squares start writes MULTREG's dumps and messages,
// then its own: the same lines as MULTREG on the same design, then 166.
TEST(StartValuesFit, TheDebugLinesOfAFailedStartAreMultregsThenItsOwn) {
  const std::vector<double> ones(10, 1.0);
  const std::vector<double> twice_x1 = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  for (const auto& x : {from_columns(10, {testing::REG_X1, twice_x1, ones}),
                        from_columns(10, {testing::REG_X1, testing::REG_X2, ones})}) {
    // Entry 10 is the first of the second column, the only column in which the two designs differ.
    SCOPED_TRACE(x[10]);
    ScriptConsole multreg_script;
    double b[3] = {};
    bool ierr = false;
    MULTREG(x.data(), testing::REG_Y.data(), 10, 3, 10, 3, b, /*DEBUG=*/true, ierr, /*WARN=*/true);
    // Both streams are copied before the second console is created, so these lines hold MULTREG's
    // output alone.
    std::vector<std::string> screen = multreg_script.screen_lines();
    std::vector<std::string> log = multreg_script.log_lines();
    if (ierr) {
      const std::string m166 =
          testing::numbered_line(166, "There seems to be a linear combination in this set of variables.");
      screen.push_back(m166);
      log.push_back(m166);
    }
    ScriptConsole script;
    // x is const in this loop, so a writable design has to be a copy.
    std::vector<double> copy = x;
    double bstart[3] = {}, coef[20] = {};
    const double bsave[4] = {};
    int startstate = 9;
    bool start_ierr = false;
    // With FIRSTFIT false, a dependent design is expected to add 166 but not 152, which the table
    // above lists for a first fit with warnings.
    DOSTART(1, copy.data(), testing::REG_Y.data(), 10, 5, 10, 3, bstart, /*DEBUG=*/true, start_ierr, startstate, coef,
            bsave, false, /*FIRSTFIT=*/false, /*NBFLAG1=*/true, false, /*WARN=*/true);
    EXPECT_EQ(start_ierr, ierr);
    EXPECT_EQ(script.screen_lines(), screen);
    EXPECT_EQ(script.log_lines(), log);
  }
}

}  // namespace
}  // namespace kebo
