#include "lines/unions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lines/lines_state.h"
#include "lines/partopts.h"
#include "lines/relations.h"
#include "lines_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::lines_with_ties;

class Unions : public ::testing::Test {
 protected:
  void SetUp() override { PARTOPTS.reset(); }
};

TEST_F(Unions, OneUnionPrintsOneLine) {
  // Line 5 tied to lines 2 and 3, which are tied to nothing else: 5 = 2 U 3.
  auto S = lines_with_ties(5, {{2, 5}, {3, 5}});
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 5, false);
  ScriptConsole con;
  bool isunion = false;
  DOUNION(5, S->RMAT(), S->YMAT(), isunion, 5, true, 5);
  EXPECT_TRUE(isunion);
  EXPECT_EQ(con.screen_text(), " Row  5 = Row  2 U Row  3\n");
  EXPECT_EQ(con.log_text(), " Row  5 = Row  2 U Row  3\n");
  // Without the print flag nothing is written.
  con.clear_output();
  DOUNION(5, S->RMAT(), S->YMAT(), isunion, 5, false, 5);
  EXPECT_TRUE(isunion);
  EXPECT_EQ(con.screen_text(), "");
}

TEST_F(Unions, NineMembersGiveALineOfEightAndTheLeftover) {
  // Line 10 tied to lines 1..9, each tied to nothing else: only all nine together reproduce it.
  std::vector<std::pair<int, int>> ties;
  for (int i = 1; i <= 9; ++i) ties.push_back({i, 10});
  auto S = lines_with_ties(10, ties);
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 10, false);
  ScriptConsole con;
  bool isunion = false;
  PARTOPTS.RESTUNI = true;
  PARTOPTS.UNILEVEL = 8;  // the cap leaves no combination of nine
  DOUNION(10, S->RMAT(), S->YMAT(), isunion, 10, true, 9);
  EXPECT_FALSE(isunion);
  EXPECT_EQ(con.screen_text(), "");
  PARTOPTS.RESTUNI = false;
  DOUNION(10, S->RMAT(), S->YMAT(), isunion, 10, true, 9);
  EXPECT_TRUE(isunion);
  const std::string eight = " Row 10 = Row  1 U Row  2 U Row  3 U Row  4 U Row  5 U Row  6 U Row  7 U Row  8";
  EXPECT_EQ(con.screen_text(), eight + "\n .........and also of  9\n");
  EXPECT_EQ(con.log_text(), eight + "\n");
}

TEST_F(Unions, UnionPassPrintsEachUnionAndWidensLine100) {
  // Line 100 is the union of lines 98 and 99; line 3 that of lines 1 and 2.
  auto S = lines_with_ties(100, {{98, 100}, {99, 100}, {1, 3}, {2, 3}});
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 100, false);
  ScriptConsole con;
  ALLUNION(S->YMAT(), S->RMAT(), S->NUMINC(), true, 100, 5, 100, S->UNCHECK());
  EXPECT_EQ(con.screen_text(), " Row  3 = Row  1 U Row  2\n Row 100 = Row 98 U Row 99\n");
  EXPECT_TRUE(S->UNCHECK()(3));
  EXPECT_TRUE(S->UNCHECK()(100));
  EXPECT_EQ(S->RMAT()(98, 100), 0);
  con.clear_output();
  ALLUNION(S->YMAT(), S->RMAT(), S->NUMINC(), false, 100, 5, 100, S->UNCHECK());
  EXPECT_EQ(con.screen_text(), "");
}

}  // namespace
}  // namespace kebo
