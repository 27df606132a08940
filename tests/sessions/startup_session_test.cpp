#include <gtest/gtest.h>

#include "support/session.h"

namespace kebo::testing {
namespace {

const std::vector<std::string> BANNER = {
    " +-----------------+",
    " |      KEBO       |",
    " +-----------------+",
    " Statistics for dyadic network data in many groups",
    "  ",
    "  ",
    " Version 2.54",
    "  ",
    "  ",
};

TEST(Startup, ShowsTheBannerOnScreenAndInTheLogAndEndsAtEndOfInput) {
  SessionResult r = run_session(Session{.input = "first line\n", .files = {}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log_name, "KEBO 05-Mar-09--- 2-07 PM.log");
  EXPECT_TRUE(has_blocks(r.screen, {BANNER}));
  EXPECT_TRUE(has_blocks(r.log(), {{"  Logfile for KEBO program.", " DATE :  Mar 05, 2009", " TIME :       2:07PM"},
                                   BANNER,
                                   {">first line                                   ", " Input ended."}}));
}

TEST(Startup, ARunInTheSameMinuteDoesNotOverwriteTheEarlierLog) {
  Session s;
  s.files["KEBO 05-Mar-09--- 2-07 PM.log"] = "the earlier run's log\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["KEBO 05-Mar-09--- 2-07 PM.log"], "the earlier run's log\n");
  EXPECT_EQ(r.log_name, "KEBO 05-Mar-09--- 2-07 P1.log");
  EXPECT_TRUE(has_blocks(r.log(), {BANNER}));
}

TEST(Startup, TheClockFollowsTheEpochInUtc) {
  Session s;
  s.epoch = "1262304000";  // 1 January 2010, 00:00 UTC
  SessionResult r = run_session(s);
  EXPECT_EQ(r.log_name, "KEBO 01-Jan-10--- 0-00 AM.log");
  EXPECT_TRUE(has_blocks(r.log(), {{" DATE :  Jan 01, 2010", " TIME :       0:00AM"}}));
}

}  // namespace
}  // namespace kebo::testing
