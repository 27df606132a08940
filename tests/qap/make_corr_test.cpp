/*
 * Calls MAKECORX on a two-record store and checks its refusals of too many variables and of a bad
 * group number, and the order of its two debug dumps. CorrCall holds valid arguments, so a test
 * spoils one of them and then calls run.
 */
#include "qap/make_corr.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/group_store.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

struct CorrCall {
  testing::GroupStore s{{{1, 2}}};
  std::vector<double> x = std::vector<double>(static_cast<std::size_t>(MAXDYADS) * 100, 0.0);
  // Record r maps to itself, so the rows stay unpermuted; slot 0 is filler.
  std::vector<int> permkey{0, 1, 2};
  VarFlags ivdo{};
  GroupFlags dogroup{};
  std::array<int, MAXCOEF + 1> varstack{};
  int ncol = 0, nobs = 0;
  bool ierr = false;
  CorrCall() {
    ivdo[1] = true;
    dogroup[1] = true;
  }
  void run(int nvars, bool debug) {
    MAKECORX(s.VARS.data(), ivdo, x.data(), MAXDYADS, permkey.data(), s.NDYADS, debug, ncol, nobs, dogroup,
             s.COMID.data(), nvars, -99.0, varstack, true, ierr);
  }
};

TEST(MakeCorr, Messages) {
  {
    SCOPED_TRACE("fifteen variables");
    ScriptConsole sc;
    CorrCall c;
    for (int v = 1; v <= 15; ++v) c.ivdo[v] = true;
    c.run(15, false);
    EXPECT_TRUE(c.ierr);
    EXPECT_EQ(sc.screen_lines(),
              (Lines{" At most 14 variables can be analysed together in these models; 15 were chosen."}));
    EXPECT_EQ(sc.log_lines(), sc.screen_lines());
  }
  {
    SCOPED_TRACE("group outside 1..100");
    ScriptConsole sc;
    CorrCall c;
    // Group numbers start at 1, so record 2 now belongs to none and the call stops with error 231.
    c.s.COMID[2] = 0;
    c.run(1, false);
    EXPECT_TRUE(c.ierr);
    EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()),
              (Lines{testing::trimmed(testing::numbered_line(231, "Internal KEBO error #1 in data handling."))}));
  }
  {
    SCOPED_TRACE("debug dumps");
    ScriptConsole sc;
    CorrCall c;
    c.run(1, true);
    EXPECT_FALSE(c.ierr);
    const std::string log = sc.log_text();
    // A missing second dump gives npos, the largest value, and would pass the order check alone,
    // so both are also checked for presence.
    const auto first = log.find(" Matrix constructed by MAKEXCOR\n");
    const auto second = log.find(" Matrix constructed by NOMISS\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
  }
}

}  // namespace
}  // namespace kebo
