// A program run over the groups and stored as a new variable.
#include "create/group_run.h"

#include <gtest/gtest.h>

#include "create_testing.h"

namespace kebo::testing {
namespace {

using Matrix = std::vector<std::vector<double>>;

class GroupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_fixture();
    selected[1] = selected[2] = true;
  }
  // Runs PROG; IERR starts false.
  bool run(std::string prog, bool zeromiss = false) {
    prog.resize(PROGLEN, ' ');
    bool ierr = false;
    program = prog;
    run_over_groups(program, ierr, "X", selected, false, zeromiss, false, M, host, report);
    return ierr;
  }
  bool selected[MAXGROUPS + 1] = {};
  std::string program;
  StackMachine M;
  RecordingHost host;
  GroupRunReport report;
};

TEST_F(GroupRun, AConstantFillsEveryRecordOfEveryGroup) {
  EXPECT_FALSE(run("K1[7!"));
  EXPECT_EQ(DYADSTOR.NVARS, 4);
  for (int d = 1; d <= 18; ++d) EXPECT_EQ(DYADSTOR.VARS(4, d), 7.0) << d;
  EXPECT_EQ(report.fault, GroupRunFault::NONE);
}

TEST_F(GroupRun, EachRecordGetsItsCellInEgoMajorOrder) {
  // The record from i to j holds X from j to i (by hand from the fixture).
  EXPECT_FALSE(run("$X}T!"));
  EXPECT_EQ(group_values(4, 1), (Matrix{{0, 3, 5}, {1, 0, 6}, {2, 4, 0}}));
  EXPECT_EQ(group_values(4, 2), (Matrix{{0, 1, 2, 5}, {3, 0, 6, 3}, {1, 5, 0, 5}, {4, 9, MISS, 0}}));
}

TEST_F(GroupRun, GroupsNotSelectedHoldTheMissingCode) {
  DYADSTOR.VARS(4, 2) = 123.0;  // a leftover in the slot
  DYADSTOR.VARS(4, 10) = 456.0;
  selected[2] = false;
  EXPECT_FALSE(run("K1[7!"));
  EXPECT_EQ(DYADSTOR.VARS(4, 2), 7.0);
  EXPECT_EQ(DYADSTOR.VARS(4, 10), MISS);
}

TEST_F(GroupRun, AReferenceIsExpandedOnceForAllGroups) {
  host.menu = menu_of({{"EFF", "$Y}!"}});
  EXPECT_FALSE(run("$X}@EFF}+!"));
  EXPECT_EQ(host.menu_reads, 1);
  EXPECT_EQ(program.substr(0, 9), "$X}$Y}+! ");
  // X + Y by hand; the missing X stays missing.
  EXPECT_EQ(group_values(4, 2), (Matrix{{0, 4, 1, 6}, {4, 0, 6, 10}, {2, 8, 0, MISS}, {6, 4, 7, 0}}));
}

TEST_F(GroupRun, FailuresTakeTheVariableBackAndRestoreDiagmiss) {
  struct Case {
    const char* prog;
    GroupRunFault fault;
    int group;  // the group it failed at
  };
  const Case cases[] = {
      {"$NONE}!", GroupRunFault::RUN_STOPPED, 1},
      {"K2[ x!", GroupRunFault::RUN_STOPPED, 1},  // an unreadable constant
      {"!", GroupRunFault::EMPTY_STACK, 1},
      {"M1[3!", GroupRunFault::EMPTY_STACK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prog);
    fill_fixture();
    DATAOPTS.DIAGMISS = true;
    EXPECT_TRUE(run(c.prog));
    EXPECT_EQ(report.fault, c.fault);
    EXPECT_EQ(report.group, c.group);
    EXPECT_EQ(DYADSTOR.NVARS, 3);
    EXPECT_TRUE(DATAOPTS.DIAGMISS);
  }
}

TEST_F(GroupRun, LoadedDiagonalsAreZeroDuringTheRuns) {
  DATAOPTS.DIAGMISS = true;
  EXPECT_FALSE(run("$X}D*!"));
  // (X1 %*% X1)(1,2) from R is 12: with missing diagonals it would be missing.
  EXPECT_EQ(DYADSTOR.VARS(4, 1), 12.0);
  EXPECT_TRUE(DATAOPTS.DIAGMISS);
}

TEST_F(GroupRun, AFullStoreIsRefusedBeforeAnyRun) {
  DYADSTOR.NVARS = MAXVARS;
  host.menu = menu_of({{"EFF", "$Y}!"}});
  EXPECT_TRUE(run("@EFF}!"));
  EXPECT_EQ(report.fault, GroupRunFault::STORE_FULL);
  EXPECT_EQ(DYADSTOR.NVARS, MAXVARS);
  EXPECT_EQ(host.menu_reads, 0);
}

TEST_F(GroupRun, AGroupWithMoreRecordsThanPairsFails) {
  // Group 1 ends one record later, with a record of a new ego: the walk
  // counts 2 persons (one more than the last ego's records) for 7 records,
  // which are not the pairs of any group in the standard order.
  DYADSTOR.COMID[7] = 1;
  DYADSTOR.EGO[7] = 9;
  EXPECT_TRUE(run("K1[7!"));
  EXPECT_EQ(report.fault, GroupRunFault::RECORD_ORDER);
  EXPECT_EQ(report.group, 1);
  EXPECT_EQ(report.npers, 2);
  EXPECT_EQ(DYADSTOR.NVARS, 3);
}

}  // namespace
}  // namespace kebo::testing
