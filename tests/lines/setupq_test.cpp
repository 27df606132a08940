#include "lines/setupq.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lines/partopts.h"
#include "lines/relations.h"
#include "lines_testing.h"
#include "platform/console.h"
#include "support/session.h"

namespace kebo {
namespace {

using testing::lines_with_ties;
using testing::Network;

class SetupQ : public ::testing::Test {
 protected:
  void SetUp() override { PARTOPTS.reset(); }
};

// Lines 1-2, 2-3, 2-4 tied (lines 1, 3, 4 included in 2); lines 5 and 6 tied
// to each other only (equivalent); scores 1, 0, 4, 6, 2, 2.
struct Net6 {
  Network net{6};
  std::unique_ptr<LinesState> S = lines_with_ties(6, {{1, 2}, {2, 3}, {2, 4}, {5, 6}});
  Net6() {
    net.scores({1, 0, 4, 6, 2, 2});
    for (int p = 1; p <= 6; ++p) net.G()(p) = p;
    bool found = false;
    SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 6, false);
  }
  double run() {
    double qmin = 0.0;
    SETUPQ(*S, net.R(), net.M(), net.G(), 6, qmin);
    return qmin;
  }
};

TEST_F(SetupQ, ListsThePairsAndPausesAtTheEnd) {
  Net6 n;
  ScriptConsole con("\n");
  EXPECT_EQ(n.run(), 0.0);  // the equivalent pair
  // Q* by hand: 1 in 2 misses 3, 4: 3 + 5; 3 in 2 misses 1, 4: 3 + 2; 4 in 2: 5 + 2.
  const std::string listing =
      " Row  1 included in row  2; Q is       8.00\n"
      " Row  3 included in row  2; Q is       5.00\n"
      " Row  4 included in row  2; Q is       7.00\n";
  EXPECT_EQ(con.screen_text(), listing + " Press CR to continue\n->");
  EXPECT_EQ(con.log_text(), listing);
}

TEST_F(SetupQ, VerboseListsEquivalentPairsToo) {
  PARTOPTS.PTVERBOS = true;
  PARTOPTS.PTMONTE = true;  // verbose lists also in a Monte Carlo run
  Net6 n;
  ScriptConsole con("\n");
  n.run();
  EXPECT_TRUE(testing::has_blocks(
      con.log_text(), {{" Row  4 included in row  2; Q is       7.00", " Lines  5 and  6 are equivalent."}}));
}

TEST_F(SetupQ, QuietMonteCarloListsNothingButStillPauses) {
  PARTOPTS.PTMONTE = true;
  Net6 n;
  ScriptConsole con("\n");
  n.run();
  EXPECT_EQ(con.screen_text(), " Press CR to continue\n->");
  EXPECT_EQ(con.log_text(), "");
  // With a rule given nothing waits: an empty script would end the input.
  PARTOPTS.RULEGIVN = true;
  PARTOPTS.PTMONTE = false;
  ScriptConsole quiet("");
  Net6 m;
  m.run();
  EXPECT_EQ(quiet.screen_text().find("Press"), std::string::npos);
}

TEST_F(SetupQ, PausesAfterEveryTwentyTwoLines) {
  // Eight lines tied to each other: 28 equivalent pairs, listed when verbose.
  std::vector<std::pair<int, int>> ties;
  for (int i = 1; i <= 8; ++i) {
    for (int k = i + 1; k <= 8; ++k) ties.push_back({i, k});
  }
  auto S = lines_with_ties(8, ties);
  Network net(8);
  for (int p = 1; p <= 8; ++p) net.G()(p) = p;
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 8, false);
  PARTOPTS.PTVERBOS = true;
  ScriptConsole con("\n\n");
  double qmin = 1.0;
  SETUPQ(*S, net.R(), net.M(), net.G(), 8, qmin);
  std::vector<std::string> lines = con.screen_lines();
  ASSERT_EQ(lines.size(), 28u + 3u);
  EXPECT_EQ(lines[21], " Lines  4 and  8 are equivalent.");  // the 22nd pair: 7 + 6 + 5 + 4 = 22
  EXPECT_EQ(lines[22], " Press <CR> to continue....");
  EXPECT_EQ(lines[29], " Press CR to continue");
  EXPECT_EQ(lines[30], "->");
}

}  // namespace
}  // namespace kebo
