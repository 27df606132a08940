/*
 * Checks how a parameter vector is normalised, how starting ranks come from the pair outcomes and
 * how group codes are accepted or refused. NORMEM and CHECKGPS run over tables of cases, each with
 * its own ScriptConsole, so a case's log lines cannot be mistaken for another's. RANKEM takes no
 * network argument: it works on the one load_network has put in place, so loading must come first.
 * CHECKGPS gets the codes as an argument and also leaves them in the shared PECKCOM.
 */
#include "status/person_scores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "status_testing.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::load_network;
using testing::MISS;
using testing::near;
using testing::StatusTest;

using PersonScores = StatusTest;

TEST_F(PersonScores, NormalisesSinglyOrDoubly) {
  // By hand: (1, 2, 3) centred is (-1, 0, 1) with SS = 2.
  struct Case {
    const char* name;
    bool twice;
    double mnorm_in;
    std::vector<double> want;
    double mnorm_out;
  };
  // The centred vector has length sqrt(2), so unit length divides by it and gives r. Its root mean
  // square is sqrt(2/3), so bringing that to 1 multiplies by sqrt(1.5), which is s.
  const double r = 1.0 / std::sqrt(2.0), s = std::sqrt(1.5);
  // With twice set, mnorm works both ways: a negative value asks for unit length and comes back as
  // the length divided out, while zero or more is the root mean square wanted and comes back
  // unchanged. Without twice it keeps its value, here 7.5.
  const Case cases[] = {
      {"single", false, 7.5, {-1, 0, 1}, 7.5},
      {"double to unit length", true, -1.0, {-r, 0, r}, std::sqrt(2.0)},
      {"double to root mean square 1", true, 1.0, {-s, 0, s}, 1.0},
      {"double to root mean square 0", true, 0.0, {0, 0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole sc;
    std::vector<double> v = {1, 2, 3};
    double mnorm = c.mnorm_in;
    NORMEM(v.data(), 3, mnorm, c.twice);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(v[i], c.want[i], 1e-15)) << i;
    EXPECT_TRUE(near(mnorm, c.mnorm_out, 1e-15));
    EXPECT_EQ(sc.log_text(), "");
  }
}

TEST_F(PersonScores, NoVarianceLeavesTheVector) {
  struct Case {
    std::vector<double> v;
    bool twice;
    std::string line;
  };
  const Case cases[] = {
      {{5, 5, 5}, false, "  Warning:  Lack of Variance in Parameters"},
      {{5, 5, 5}, true, " LACK OF VARIANCE IN PARAMETERS:normalization failed."},
      {{4}, true, " LACK OF VARIANCE IN PARAMETERS:normalization failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptConsole sc;
    std::vector<double> v = c.v;
    double mnorm = -1.0;
    NORMEM(v.data(), static_cast<int>(v.size()), mnorm, c.twice);
    // Exact equality: a flat vector is not even centred, so 5, 5, 5 does not become zeros.
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(mnorm, c.twice ? 1.0 : -1.0);
    EXPECT_EQ(sc.log_lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(sc.screen_text(), "");
  }
}

TEST_F(PersonScores, StartingRanksFromWinsAndLosses) {
  // By hand: 1 beats 2 in both cells, the rest equal: d = (2, -2, 0), and
  // PARAM = 1 + (d - d(1))/3 = (1, -1/3, 1/3).
  ScriptConsole sc;
  load_network({{MISS, 1, 2}, {3, MISS, 2}, {2, 2, MISS}});
  // The arrays are longer than the network and hold -7, so a write past person 3 shows up in
  // param[3].
  std::vector<double> param(200, -7.0);
  std::vector<int> raw(100, -7);
  RANKEM(param.data(), raw.data());
  EXPECT_EQ((std::vector<int>(raw.begin(), raw.begin() + 3)), (std::vector<int>{2, -2, 0}));
  EXPECT_TRUE(near(param[0], 1.0, 1e-15));
  EXPECT_TRUE(near(param[1], -1.0 / 3.0, 1e-15));
  EXPECT_TRUE(near(param[2], 1.0 / 3.0, 1e-15));
  EXPECT_EQ(param[3], -7.0);
  EXPECT_EQ(sc.log_lines(), std::vector<std::string>{" Starting Ranks...."});

  // With every pair equal all differences are 0 and each start is exactly 1. The arrays still hold
  // the first network's results, which must be overwritten.
  load_network({{MISS, 2, 2}, {2, MISS, 2}, {2, 2, MISS}});
  RANKEM(param.data(), raw.data());
  EXPECT_EQ((std::vector<int>(raw.begin(), raw.begin() + 3)), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ((std::vector<double>(param.begin(), param.begin() + 3)), (std::vector<double>{1, 1, 1}));
}

TEST_F(PersonScores, GroupCheck) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    int model;
    bool ierr;
    int numgp;
  };
  // numgp is the highest code within 1 to N, not the number of groups: 3, 3, 3 gives 3, and 1, 2,
  // 4 among three persons gives 2. An empty group is refused under model 7 but passes under model
  // 0.
  const Case cases[] = {
      {"two groups", {1, 1, 2}, 0, false, 2},
      {"only group 2", {2, 2}, 0, true, 2},
      {"only group 1", {1, 1}, 0, true, 1},
      {"only group 3", {3, 3, 3}, 0, false, 3},
      {"group model without groups 1 and 2", {3, 3, 3}, 4, true, 3},
      {"group model with an empty group", {1, 3, 3, 1}, 7, true, 3},
      {"group model, every group held", {2, 1, 3, 1}, 9, false, 3},
      {"code 0", {1, 0, 2}, 0, true, 2},
      {"code beyond N", {1, 2, 4}, 0, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole sc;
    const int n = static_cast<int>(c.codes.size());
    std::vector<int> ids(static_cast<std::size_t>(n), 0);
    std::vector<int> lastgp(100, -7);
    int numgp = -1;
    // Starts as the opposite of the expected flag, so CHECKGPS has to set it for good codes as
    // well as bad ones.
    bool ierr = !c.ierr;
    CHECKGPS(c.codes.data(), n, numgp, false, ids.data(), lastgp.data(), c.model, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(numgp, c.numgp);
    // The codes reach PECKCOM even when the check fails.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(PECKCOM.group(i), c.codes[i - 1]);
  }
}

TEST_F(PersonScores, GroupCheckRecordsLastPersonsAndLogsEachPerson) {
  ScriptConsole sc;
  const std::vector<int> codes = {1, 2, 1, 0};
  // The ids differ in width: 7 is padded to two places, while 10000 prints in full.
  const std::vector<int> ids = {7, 100, 10000, 12};
  std::vector<int> lastgp(100, -7);
  int numgp = 0;
  bool ierr = false;
  CHECKGPS(codes.data(), 4, numgp, true, ids.data(), lastgp.data(), 0, ierr);
  EXPECT_EQ(lastgp[0], 3);
  EXPECT_EQ(lastgp[1], 2);
  EXPECT_EQ(lastgp[2], -7);  // a code nobody has keeps its entry
  EXPECT_TRUE(ierr);
  EXPECT_EQ(sc.log_lines(), (std::vector<std::string>{
                                " Person # 7 is in Group  1",
                                " Person #100 is in Group  2",
                                " Person #10000 is in Group  1",
                                " Person #12 is in Group  0",
                                " Group code 0 of person #12 lies outside 1 to 4.",
                            }));
}

}  // namespace
}  // namespace kebo
