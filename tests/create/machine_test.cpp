// The stack machine: loads, constants, menu references, stops and the trace.
#include "create/machine.h"

#include <gtest/gtest.h>

#include "create_testing.h"

namespace kebo::testing {
namespace {

using Matrix = std::vector<std::vector<double>>;

class Machine : public ::testing::Test {
 protected:
  void SetUp() override { fill_fixture(); }
  StackMachine M;
  RecordingHost host;
};

std::string program(const std::string& text) {
  std::string p = text;
  p.resize(PROGLEN, ' ');
  return p;
}

TEST_F(Machine, ConstantsAndLoads) {
  struct Case {
    const char* prog;
    int group;
    int nstack;
    double cell11, cell12;  // the top's cells (1,1) and (1,2); NaN when empty
  };
  const Case cases[] = {
      {"!", 1, 0, 0, 0},
      {"K1[7!", 1, 1, 7, 7},   // the diagonal too
      {"K2[ 7!", 1, 1, 7, 7},  // blanks do not count
      {"K3[025!", 1, 1, 25, 25},
      {"K2[80!", 1, 1, 80, 80},  // as CREATE writes values past 79
      {"K2[-5!", 1, 1, -5, -5},  // and negative ones
      {"K2[  !", 1, 1, 0, 0},    // a field of blanks reads as 0
      {"M1[3!", 1, 0, 0, 0},     // a stored constant pushes nothing
      {"$X}!", 1, 1, 0, 1},      // X1: loaded diagonal 0
      {"$y}!", 1, 1, 0, 2},      // names are found without regard to case
      {"$X}$Y}$AGE}!", 2, 3, 0, 50},
      {"$$!", 1, 1, 0, 1},  // the base variable, here X
      {"$@!", 1, 1, 0, 1},  // with an empty stack, the base variable too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prog);
    host.said.clear();
    OneRun r = run_on_group(M, host, c.prog, c.group, false, false, "X");
    EXPECT_FALSE(r.ierr);
    EXPECT_TRUE(host.said.empty());
    ASSERT_EQ(M.NSTACK, c.nstack);
    if (c.nstack == 0) continue;
    EXPECT_EQ(M.view(M.NSTACK)(1, 1), c.cell11);
    EXPECT_EQ(M.view(M.NSTACK)(1, 2), c.cell12);
  }
}

TEST_F(Machine, MissingCellsOfLoadsBecomeZeroAfterZUntilN) {
  // X2(3,4) is missing; "z" loads it as 0, "n" as the code again.
  OneRun r = run_on_group(M, host, "z$X}n$X}!", 2);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(M.view(1)(3, 4), 0.0);
  EXPECT_EQ(M.view(2)(3, 4), MISS);
  EXPECT_FALSE(r.zeromiss);  // the caller's value again
  r = run_on_group(M, host, "n$X}!", 2, /*zeromiss=*/true);
  EXPECT_EQ(M.view(1)(3, 4), MISS);
  EXPECT_TRUE(r.zeromiss);
  // A stop gives it back as well.
  r = run_on_group(M, host, "z$NONE}!", 2);
  EXPECT_TRUE(r.ierr);
  EXPECT_FALSE(r.zeromiss);
}

TEST_F(Machine, StopsSayWhyAndKeepTheStack) {
  struct Case {
    const char* prog;
    std::vector<std::string> said;
    int nstack;
  };
  const Case cases[] = {
      {"K2[7!", {"buzz Unable to read constant format"}, 0},  // the field holds "7!"
      {"K[7!", {"buzz Unable to read constant format"}, 0},   // no width
      {"K1 7!", {"buzz Unable to read constant format"}, 0},  // no "["
      {"K1[x!", {"buzz Unable to read constant format"}, 0},
      {"K1[1M1[-!", {"buzz Unable to read constant format"}, 1},  // a sign alone
      {"$ABCDEFGHI}!", {"#163"}, 0},                              // "}" past 9 characters
      {"@ABCDEFGHIJ}!", {"#163"}, 0},
      {"$NONE}!", {"#164"}, 0},
      {"$X}$NONE}!", {"#164"}, 1},
      {"$$!", {"#164"}, 0},  // the base "--------"
      {"x!", {"buzz Unknown command (x) in program string.  Variable not saved."}, 0},
      {"$X}", {"buzz Unknown command ( ) in program string.  Variable not saved."}, 1},
      {"$X}$X}$X}$X}$X}$X}$X}!", {"Overflow of stack--you may only have six matrices stacked."}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prog);
    host.said.clear();
    OneRun r = run_on_group(M, host, c.prog, 1);
    EXPECT_TRUE(r.ierr);
    EXPECT_EQ(host.said, c.said);
    EXPECT_EQ(M.NSTACK, c.nstack);
  }
}

TEST_F(Machine, AMenuReferenceIsExpandedInTheCallersProgram) {
  host.menu = menu_of({{"Other", "K1[1!"}, {"Eff", "$Y}!"}});
  OneRun r = run_on_group(M, host, "$X}@EFF}+!", 1);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(r.prog, program("$X}$Y}+!"));
  EXPECT_EQ(host.menu_reads, 1);
  // X1 + Y1 by hand.
  EXPECT_EQ(stack_matrix(M, 1, 3), (Matrix{{0, 3, 2}, {4, 0, 7}, {6, 8, 0}}));
  // The next group runs the expanded text without reading the menu.
  std::string again = r.prog;
  r = run_on_group(M, host, again, 2);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(host.menu_reads, 1);
}

TEST_F(Machine, ReferencesInsideAnEffectAreExpandedInTurn) {
  host.menu = menu_of({{"INNER", "$Y}!"}, {"OUTER", "$X}@INNER}+"}});
  OneRun r = run_on_group(M, host, "@OUTER}D+!", 1);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(r.prog, program("$X}$Y}+D+!"));
  EXPECT_EQ(host.menu_reads, 2);
  EXPECT_EQ(M.view(1)(2, 3), 14.0);  // 2 (X1 + Y1), by hand: 2 * (4 + 3)
}

TEST_F(Machine, AnExpansionThatWouldNotFitOrNeverEndsStops) {
  host.menu = menu_of({{"LONG", std::string(250, 'I') + "!"}, {"SELF", "I@SELF}"}});
  OneRun r = run_on_group(M, host, "$X}$Y}@LONG}!", 1);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(host.said, (std::vector<std::string>{
                           "Expanding LONG would make the program longer than 255 characters.  Variable not saved."}));
  EXPECT_EQ(r.prog, program("$X}$Y}@LONG}!"));  // never a cut string
  host.said.clear();
  r = run_on_group(M, host, "@SELF}!", 1);
  EXPECT_TRUE(r.ierr);
  // The pushes of the expansions overflow first; a self-naming effect that
  // pushes nothing is stopped by the count.
  EXPECT_EQ(host.said.back(), "Overflow of stack--you may only have six matrices stacked.");
  host.menu = menu_of({{"SELF", "@SELF}"}});
  host.said.clear();
  r = run_on_group(M, host, "@SELF}!", 1);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(host.said, (std::vector<std::string>{"More than 100 menu references expanded in one run; an effect may "
                                                 "name itself.  Variable not saved."}));
}

TEST_F(Machine, AMenuThatCannotBeReadOrAnEffectNotInItStops) {
  host.menu = menu_of({{"EFF", "$Y}!"}});
  OneRun r = run_on_group(M, host, "@NOPE}!", 1);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(host.said, (std::vector<std::string>{"#164"}));
  host.said.clear();
  host.menu_missing = true;
  r = run_on_group(M, host, "@EFF}!", 1);
  EXPECT_TRUE(r.ierr);
  EXPECT_EQ(host.said, (std::vector<std::string>{"#177"}));
}

TEST_F(Machine, DollarAndAtSignWithAMatrixOnTheStackReadsAReference) {
  host.menu = menu_of({{"EFF", "$Y}!"}});
  OneRun r = run_on_group(M, host, "$X}$@EFF}+!", 1, false, false, "AGE");
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(M.NSTACK, 1);
  EXPECT_EQ(M.view(1)(2, 3), 7.0);  // X1 + Y1: 4 + 3
}

TEST_F(Machine, TheTraceShowsEachCommandAndTheStackAfterIt) {
  OneRun r = run_on_group(M, host, "K1[1D+!", 1, false, /*debug=*/true);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(host.trace, (std::vector<std::string>{"K", "stack 1", "D", "stack 2", "+", "stack 1", "!"}));
  host.trace.clear();
  run_on_group(M, host, "K1[1D+!", 1);
  EXPECT_TRUE(host.trace.empty());
}

}  // namespace
}  // namespace kebo::testing
