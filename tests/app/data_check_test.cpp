#include "app/data_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_internal.h"
#include "app/main_program.h"
#include "console/dialogue_memory.h"
#include "data/datafile.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/loads.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

using testing::part_load;
using testing::whole_load;

using testing::padded;

const std::string SQUARE_QUESTION = padded("Do you want to have KEBO try to turn this into a square data matrix?", 80);
const std::string OTHERS_QUESTION = padded("Do you want to do this with any other similarly mis-shaped data?", 80);

class DataCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("check");
    reset();
    DATASET.OUTSHORT = "study";
  }
  void TearDown() override {
    folder_.reset();
    reset();
  }
  static void reset() {
    DYADSTOR.reset();
    DATAOPTS.reset();
    DATASET.reset();
    MAIN.reset();
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    DYADSTOR.NDYADS = 0;
    DYADSTOR.NVARS = 1;
  }

  // Appends the records of group g for the ordered pairs of `ids` in the
  // standard order, leaving out the pairs in `without`; the value of each
  // record is 10*ego + alter.
  static void add_group(int g, const std::vector<int>& ids, const std::vector<std::pair<int, int>>& without = {}) {
    for (int e : ids) {
      for (int a : ids) {
        if (a == e) continue;
        bool skip = false;
        for (auto p : without) skip = skip || (p.first == e && p.second == a);
        if (!skip) add_record(g, e, a);
      }
    }
    ++DYADSTOR.NGROUPS;
    DATASET.GROUPIN[static_cast<std::size_t>(g)] = true;
  }
  static void add_record(int g, int e, int a) {
    DyadStor& st = DYADSTOR;
    const int d = ++st.NDYADS;
    st.COMID[static_cast<std::size_t>(d)] = g;
    st.EGO[static_cast<std::size_t>(d)] = e;
    st.ALTER[static_cast<std::size_t>(d)] = a;
    st.VARS(1, d) = 10.0 * e + a;
  }
  static std::vector<int> field(const std::vector<int>& v, int from, int to) {
    return std::vector<int>(v.begin() + from, v.begin() + to + 1);
  }
  static std::vector<int> egos(int from, int to) { return field(DYADSTOR.EGO, from, to); }
  static std::vector<int> alters(int from, int to) { return field(DYADSTOR.ALTER, from, to); }

 private:
  std::optional<testing::TempFolder> folder_;
};

TEST_F(DataCheck, ACompleteGroupIsNumberedAndPaired) {
  add_group(1, {11, 12, 13});
  // The store's names stay as its loader left them, whatever long names an
  // earlier read left behind.
  DATASET.VARNAME[1] = "like";
  DYADSTOR.CAPSNAME[1] = "LIKE";
  DATASET.BIG_VARNAME[1] = "averylongname";
  DATASET.BIG_CAPSNAME[1] = "AVERYLON";
  ScriptConsole script;
  EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" KEBO read     6 dyads from  1 group."}));
  EXPECT_EQ(DATASET.VARNAME[1], "like");
  EXPECT_EQ(DYADSTOR.CAPSNAME[1], "LIKE");
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_EQ(DYADSTOR.COMTOT[1], 3);
  // Records (11,12) (11,13) (12,11) (12,13) (13,11) (13,12).
  EXPECT_EQ(field(DATASET.EGOFIX, 1, 6), (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(field(DATASET.ALTERFIX, 1, 6), (std::vector<int>{2, 3, 1, 3, 1, 2}));
  EXPECT_EQ(field(DATASET.REVLIST, 1, 6), (std::vector<int>{3, 5, 1, 6, 2, 4}));
  EXPECT_TRUE(MAIN.DATACHECKED);
  EXPECT_FALSE(DATASET.DATACHANGED);  // a plain load leaves the mark as it was
  EXPECT_FALSE(MAIN.BYNAME);          // no names line
}

TEST_F(DataCheck, ANewlyLoadedFileStartsUnmarked) {
  // Whatever the data set before it left, a plain load is not a change.
  add_group(1, {1, 2});
  DATASET.DATACHANGED = true;
  DATASET.HAVENAMES = true;
  ScriptConsole script;
  check_data(whole_load());
  EXPECT_FALSE(DATASET.DATACHANGED);
  EXPECT_TRUE(MAIN.BYNAME);
}

TEST_F(DataCheck, AGroupShortOfOnePairIsSquaredOnRequest) {
  add_group(1, {1, 2, 3}, {{2, 3}});
  add_group(2, {4, 5});
  ScriptConsole script("y\nn\n");
  EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" KEBO read     7 dyads from  2 groups.",
                                      " Number of rows of data for group # 1 does not match group size.",
                                      SQUARE_QUESTION, "  ? y", OTHERS_QUESTION, "  ? n",
                                      " Squaring added 1 record of missing values (-99) to group 1."}));
  ASSERT_EQ(DYADSTOR.NDYADS, 8);
  EXPECT_EQ(egos(1, 8), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 5}));
  EXPECT_EQ(alters(1, 8), (std::vector<int>{2, 3, 1, 3, 1, 2, 5, 4}));
  EXPECT_EQ(DYADSTOR.COMID[4], 1);
  EXPECT_EQ(DYADSTOR.VARS(1, 4), -99.0);  // the new pair holds the missing code
  EXPECT_EQ(DYADSTOR.VARS(1, 5), 31.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 7), 45.0);  // the next group moved on and kept its data
  EXPECT_EQ(DYADSTOR.VARS(1, 8), 54.0);
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_TRUE(DATASET.GROUPIN[2]);
  EXPECT_EQ(field(DATASET.EGOFIX, 7, 8), (std::vector<int>{4, 5}));
  EXPECT_EQ(DATASET.REVLIST[4], 6);
  EXPECT_TRUE(DATASET.DATACHANGED);
  EXPECT_FALSE(MAINOPTS.FIXALL);
}

TEST_F(DataCheck, SquaringEveryMisShapedGroup) {
  // FIXALL already on: no question.
  add_group(1, {1, 2, 3}, {{2, 3}});
  MAINOPTS.FIXALL = true;
  {
    ScriptConsole script;
    check_data(whole_load());
    EXPECT_EQ(script.log_lines()[2], " Group # 1 converted to square.");
    EXPECT_EQ(DYADSTOR.NDYADS, 6);
  }
  // Yes to both questions on the first short group: the second is squared without asking.
  reset();
  add_group(1, {1, 2, 3}, {{2, 3}});
  add_group(2, {4, 5, 6}, {{4, 5}, {6, 4}});
  ScriptConsole script("y\ny\n");
  check_data(whole_load());
  EXPECT_TRUE(MAINOPTS.FIXALL);
  std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 3u);
  // Once every question is answered, what squaring added to each group.
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{" Group # 2 converted to square.",
                                      " Squaring added 1 record of missing values (-99) to group 1.",
                                      " Squaring added 2 records of missing values (-99) to group 2."}));
  EXPECT_EQ(DYADSTOR.NDYADS, 12);
  EXPECT_EQ(DYADSTOR.VARS(1, 7), -99.0);  // (4,5)
  EXPECT_EQ(DYADSTOR.VARS(1, 8), 46.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 11), -99.0);  // (6,4)
}

TEST_F(DataCheck, AShortGroupOutOfOrderKeepsEveryValueWhenSquared) {
  // Persons 1..3; records (1,3) (1,2) (2,1) (3,2) in that order, two pairs missing.
  add_record(1, 1, 3);
  add_record(1, 1, 2);
  add_record(1, 2, 1);
  add_record(1, 3, 2);
  DYADSTOR.NGROUPS = 1;
  MAINOPTS.FIXALL = true;
  ScriptConsole script;
  check_data(whole_load());
  ASSERT_EQ(DYADSTOR.NDYADS, 6);
  EXPECT_EQ(egos(1, 6), (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(alters(1, 6), (std::vector<int>{2, 3, 1, 3, 1, 2}));
  const double expected[] = {12, 13, 21, -99, -99, 32};
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(DYADSTOR.VARS(1, d), expected[d - 1]) << d;
}

TEST_F(DataCheck, DecliningTheSquaringEliminatesTheGroup) {
  add_group(1, {1, 2, 3}, {{2, 3}});
  ScriptConsole script("n\n");
  check_data(whole_load());
  EXPECT_FALSE(DATASET.GROUPIN[1]);
  EXPECT_EQ(DYADSTOR.NDYADS, 5);
  EXPECT_EQ(script.log_lines().back(), " Group # 1 is eliminated from further analysis.");
  EXPECT_FALSE(DATASET.DATACHANGED);
}

TEST_F(DataCheck, SquaringBeyondTheCapacityIsRefused) {
  // A complete group of 122 persons (14762 records), then one of 16 persons
  // short of 3 pairs (237 records): 14999 records, and squaring needs 15002.
  std::vector<int> big;
  for (int p = 1; p <= 122; ++p) big.push_back(p);
  add_group(1, big);
  add_group(2, {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216},
            {{201, 202}, {201, 203}, {201, 204}});
  MAINOPTS.FIXALL = true;
  ScriptConsole script;
  check_data(whole_load());
  std::vector<std::string> log = script.log_lines();
  // " converted to square." is said only of a group that is squared.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2].substr(0, 64), " ERROR #180: Squaring matrix will exceed KEBOs current capacity.");
  EXPECT_EQ(log[3], " Group # 2 is eliminated from further analysis.");
  EXPECT_FALSE(MAINOPTS.FIXALL);
  EXPECT_FALSE(DATASET.GROUPIN[2]);
  EXPECT_EQ(DYADSTOR.NDYADS, 14999);
  // The large group is usable in shape but exceeds the persons of a group.
  EXPECT_EQ(log[4], " WARNING:  Group  1 exceeds maximum of  120 persons.");
  EXPECT_EQ(log[5], " Group # 1 eliminated.");
  EXPECT_FALSE(DATASET.GROUPIN[1]);
}

TEST_F(DataCheck, TwoGroupsSquaredNearTheCapacityEachFitOrAreRefused) {
  // A complete group of 120 persons (14280 records), then two groups of 20
  // persons short of 180 and of 40 pairs (200 and 340 records): 14820
  // records. Squaring the first fills the store to exactly 15000; the
  // second would need 40 more.
  std::vector<int> big, second, third;
  for (int p = 1; p <= 120; ++p) big.push_back(p);
  for (int p = 1; p <= 20; ++p) {
    second.push_back(200 + p);
    third.push_back(300 + p);
  }
  // The last COUNT pairs of the standard order of IDS.
  auto last_pairs = [](const std::vector<int>& ids, int count) {
    std::vector<std::pair<int, int>> pairs;
    for (int e : ids)
      for (int a : ids)
        if (a != e) pairs.emplace_back(e, a);
    return std::vector<std::pair<int, int>>(pairs.end() - count, pairs.end());
  };
  add_group(1, big);
  add_group(2, second, last_pairs(second, 180));
  add_group(3, third, last_pairs(third, 40));
  ASSERT_EQ(DYADSTOR.NDYADS, 14820);
  MAINOPTS.FIXALL = true;
  ScriptConsole script;
  check_data(whole_load());
  const std::vector<std::string> log = script.log_lines();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], " KEBO read 14820 dyads from  3 groups.");
  EXPECT_EQ(log[1], " Number of rows of data for group # 2 does not match group size.");
  EXPECT_EQ(log[2], " Group # 2 converted to square.");
  EXPECT_EQ(log[3], " Number of rows of data for group # 3 does not match group size.");
  EXPECT_EQ(log[4].substr(0, 64), " ERROR #180: Squaring matrix will exceed KEBOs current capacity.");
  EXPECT_EQ(log[5], " Group # 3 is eliminated from further analysis.");
  EXPECT_EQ(log[6], " Squaring added 180 records of missing values (-99) to group 2.");
  EXPECT_EQ(DYADSTOR.NDYADS, MAXDYADS);
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_TRUE(DATASET.GROUPIN[2]);
  EXPECT_FALSE(DATASET.GROUPIN[3]);
  EXPECT_FALSE(MAINOPTS.FIXALL);
  // Group 3's records follow group 2's 380, as the file had them.
  EXPECT_EQ(DYADSTOR.COMID[14280 + 380 + 1], 3);
  EXPECT_EQ(DYADSTOR.VARS(1, MAXDYADS), 10.0 * 318 + 317);  // its 340th pair: ego 18, alter 17
}

TEST_F(DataCheck, EveryGroupWithRecordsPastAStopIsCut) {
  // Groups 1 and 3 short, with records past the stop at the store's limit;
  // group 2 short, with none past it: only group 2 may be squared. The
  // groups with records past the limit are said apart: those the store
  // holds a part of, and those it holds none of.
  add_group(1, {1, 2, 3}, {{3, 2}});
  add_group(2, {4, 5, 6}, {{6, 5}});
  add_group(3, {7, 8, 9}, {{9, 8}});
  std::vector<int> lines(16, 0);
  for (int d = 1; d <= 15; ++d) lines[static_cast<std::size_t>(d)] = d + 2;
  MAINOPTS.FIXALL = true;
  ScriptConsole script;
  // Group 1's missing pair and group 3's lie past the stop; groups 4 and 5
  // have records only there.
  check_data(part_load({{1, 3, 2, 18}, {3, 9, 8, 19}, {4, 10, 11, 20}, {5, 12, 13, 21}}, /*STORE_FULL=*/true, lines));
  const std::vector<std::string> log = script.log_lines();
  const std::vector<std::string> want = {
      " KEBO read    15 dyads from  3 groups.",
      " Number of rows of data for group # 1 does not match group size.",
      " The load stopped inside group 1, after 5 records of it; a part of a group is not made square.",
      " Group # 1 is eliminated from further analysis.",
      " Number of rows of data for group # 2 does not match group size.",
      " Group # 2 converted to square.",
      " Number of rows of data for group # 3 does not match group size.",
      " The load stopped inside group 3, after 5 records of it; a part of a group is not made square.",
      " Group # 3 is eliminated from further analysis.",
      " Groups 1 and 3 have records past the store's limit of 15000 records; the load holds only a part of them.",
      " Groups 4 and 5 lie wholly past the store's limit of 15000 records; the load holds none of their records.",
      " Squaring added 1 record of missing values (-99) to group 2."};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(DATASET.GROUPIN[1]);
  EXPECT_TRUE(DATASET.GROUPIN[2]);
  EXPECT_FALSE(DATASET.GROUPIN[3]);
  EXPECT_FALSE(DATASET.DATACHANGED);  // a part of a file is never offered for saving over it
}

TEST_F(DataCheck, SelfRecordsAreJudgedWithTheirGroupsAndNamedAtTheirLines) {
  // Group 1 (persons 1-3) with a late answer, 3 -> 2 after group 2; group 2
  // (4-6) holding person 4's self record twice; group 3 (7, 8) holding a self
  // record of person 9, of whom it has no other record; number 5 holding a
  // self record alone. The records begin on line 3, each on its own line.
  add_group(1, {1, 2, 3}, {{3, 2}});
  add_group(2, {4, 5, 6});
  add_record(1, 3, 2);
  add_group(3, {7, 8});
  std::vector<int> lines(15, 0);
  for (int d = 1; d <= 14; ++d) lines[static_cast<std::size_t>(d)] = d + 2;
  const std::vector<FileRecord> selves = {{1, 1, 1, 17}, {1, 2, 2, 18}, {1, 3, 3, 19}, {2, 4, 4, 20},
                                          {2, 4, 4, 21}, {3, 9, 9, 22}, {5, 20, 20, 23}};
  std::vector<std::vector<double>> values;
  for (const FileRecord& r : selves) values.push_back({100.0 + r.LINE});
  place_self_records(selves, values, 1, MAXVARS, DATAOPTS.MISSVAL,
                     MatrixView<double>(DATASET.diags.data(), MAXID, MAXID, MAXVARS), DATASET.DIAGREAD.data(),
                     DATASET.LOADED.SELFRECS, DATASET.LOADED.SPARE);
  const std::vector<std::string> judged = {
      " Group 2 holds 2 self records of person 4 (lines 20-21).",
      " Group # 2 is eliminated from further analysis.",
      " Group 3 has a self record of person 9 (line 22), whom no other record of group 3 holds; group 3 is left "
      "out: correct its group or person and load the file again.",
      " Group # 3 is eliminated from further analysis.",
      " Group 5 has a self record of person 20 (line 23), whom no other record of group 5 holds; correct its group "
      "or person and load the file again."};
  {
    ScriptConsole script;
    EXPECT_EQ(check_data(whole_load(lines)), Next::MainMenu);
    std::vector<std::string> want = {
        " KEBO read    14 dyads from  3 groups.",
        " Group 1's records, in 2 places of the file, were gathered in the order ego by ego, alters ascending."};
    want.insert(want.end(), judged.begin(), judged.end());
    EXPECT_EQ(script.log_lines(), want);
  }
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  for (int g : {2, 3, 5}) EXPECT_FALSE(DATASET.GROUPIN[static_cast<std::size_t>(g)]) << g;
  // The diagonal a fit takes: a person's one self record; none for person 4,
  // whose self record is held twice (both kept apart, as the file has them).
  for (int p = 1; p <= 3; ++p) {
    EXPECT_TRUE(DATASET.DIAGREAD[static_cast<std::size_t>(p)]);
    EXPECT_EQ(DATASET.DIAGS(p, 1), 116.0 + p);
  }
  EXPECT_FALSE(DATASET.DIAGREAD[4]);
  EXPECT_EQ(DATASET.DIAGS(4, 1), DATAOPTS.MISSVAL);
  EXPECT_EQ(DATASET.SELFVALUE(3, 1), 120.0);
  EXPECT_EQ(DATASET.SELFVALUE(4, 1), 121.0);
  // The lines follow the records: group 1's late answer, gathered into its
  // place (its sixth record), keeps its line 14.
  ASSERT_EQ(DATASET.LOADED.LINES.size(), 15u);
  EXPECT_EQ(DYADSTOR.EGO[6], 3);
  EXPECT_EQ(DYADSTOR.ALTER[6], 2);
  EXPECT_EQ(DATASET.LOADED.LINES[6], 14);
  EXPECT_EQ(DATASET.LOADED.LINES[7], 8);
  // A later check of the store (IMPORT's) judges and names them alike.
  MAIN.DATACHECKED = false;
  ScriptConsole script;
  EXPECT_EQ(check_data_set(LoadOutcome::Whole, DATASET.LOADED), Next::MainMenu);
  std::vector<std::string> want = {" KEBO read    14 dyads from  3 groups."};
  want.insert(want.end(), judged.begin(), judged.end());
  EXPECT_EQ(script.log_lines(), want);
}

TEST_F(DataCheck, DuplicatesAndReusedIdentifiersEliminateTheGroup) {
  const std::vector<std::string> duplicates = {" Do you have duplicate records for the same dyads?",
                                               " KEBO can't fix this."};
  {
    add_group(1, {1, 2, 3});
    add_record(1, 3, 2);
    ScriptConsole script;
    check_data(whole_load());
    std::vector<std::string> log = script.log_lines();
    EXPECT_EQ(
        std::vector<std::string>(log.begin() + 2, log.end()),
        (std::vector<std::string>{duplicates[0], " Group 1 holds 2 records of ego 3 and alter 2.", duplicates[1],
                                  " Group # 1 is eliminated from further analysis."}));
    EXPECT_FALSE(DATASET.GROUPIN[1]);
  }
  // A second group that reuses the first group's identifiers: both are
  // left out, for nothing tells which group the persons belong to; groups
  // that each number their persons from 1 get one line.
  reset();
  add_group(1, {1, 2});
  add_group(2, {1, 2});
  ScriptConsole script;
  check_data(whole_load());
  EXPECT_FALSE(DATASET.GROUPIN[1]);
  EXPECT_FALSE(DATASET.GROUPIN[2]);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" KEBO read     4 dyads from  2 groups.",
                                      " Groups 1 and 2 each number their persons from 1, but a person belongs to one "
                                      "group: every group is left out; number each group's persons on from those of "
                                      "the group before it and load the file again."}));
  // Nothing is numbered: no case number outside the kept groups.
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(DATASET.EGOFIX[static_cast<std::size_t>(d)], 0) << d;
}

// The places named are the file's lines in the file's order, whatever the
// store's order: here the file holds group 2 (lines 3-4), then group 1
// (lines 5-9), then group 3 (lines 10-15), the store groups 3, 1 and 2.
TEST_F(DataCheck, RecordsAreNamedByTheirLinesInTheFileOrderWhereTheStoreHoldsAnother) {
  add_group(3, {5, 7, 8});
  add_group(1, {1, 2, 3}, {{3, 2}});
  add_group(2, {4, 6});
  DYADSTOR.ALTER[12] = 5;  // group 2's 4 -> 6
  ASSERT_EQ(DYADSTOR.NDYADS, 13);
  std::vector<int> lines(14, 0);
  for (int d = 1; d <= 6; ++d) lines[static_cast<std::size_t>(d)] = d + 9;
  for (int d = 7; d <= 11; ++d) lines[static_cast<std::size_t>(d)] = d - 2;
  for (int d = 12; d <= 13; ++d) lines[static_cast<std::size_t>(d)] = d - 9;
  ScriptConsole script("y\nn\n");
  check_data(whole_load(lines));
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " KEBO read    13 dyads from  3 groups.",
                " Person 5 is held in 1 record of group 2 (line 3) and in 4 records of group 3 (lines 10-12, 14); a "
                "person belongs to one group: groups 2 and 3 are left out; correct the group number of the record that "
                "is wrong and load the file again.",
                " Number of rows of data for group # 1 does not match group size.", SQUARE_QUESTION, "  ? y",
                OTHERS_QUESTION, "  ? n", " Squaring added 1 record of missing values (-99) to group 1."}));
}

TEST_F(DataCheck, PersonsUnderTwoNumbersAreNamedBeforeAnyQuestionAndTheirGroupsAreNotNumbered) {
  // Group 2 holds person 5 of group 3 (its record 4 -> 6 typed 4 -> 5);
  // group 1, short of a pair, is asked about after the line that names the
  // records holding person 5, whatever the order of the groups; only group
  // 1, squared, has case numbers.
  add_group(3, {5, 7, 8});
  add_group(1, {1, 2, 3}, {{3, 2}});
  add_group(2, {4, 6});
  DYADSTOR.ALTER[12] = 5;  // group 2's 4 -> 6
  std::vector<int> lines(DYADSTOR.NDYADS + 1, 0);
  for (int d = 1; d <= DYADSTOR.NDYADS; ++d) lines[static_cast<std::size_t>(d)] = d + 2;
  ScriptConsole script("y\nn\n");
  check_data(whole_load(lines));
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " KEBO read    13 dyads from  3 groups.",
                " Person 5 is held in 1 record of group 2 (line 14) and in 4 records of group 3 (lines 3-5, 7); a "
                "person belongs to one group: groups 2 and 3 are left out; correct the group number of the record that "
                "is wrong and load the file again.",
                " Number of rows of data for group # 1 does not match group size.", SQUARE_QUESTION, "  ? y",
                OTHERS_QUESTION, "  ? n", " Squaring added 1 record of missing values (-99) to group 1."}));
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_FALSE(DATASET.GROUPIN[2]);
  EXPECT_FALSE(DATASET.GROUPIN[3]);
  // Group 3's records first, as the file has them; then group 1 squared, numbered 1 to 3.
  ASSERT_EQ(DYADSTOR.NDYADS, 14);
  for (int d = 1; d <= 14; ++d) {
    const bool kept = DYADSTOR.COMID[static_cast<std::size_t>(d)] == 1;
    EXPECT_EQ(DATASET.EGOFIX[static_cast<std::size_t>(d)] != 0, kept) << d;
  }
  EXPECT_EQ(field(DATASET.EGOFIX, 7, 12), (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(DataCheck, AGroupThatComesBackIsGatheredAndTheCheckGoesOn) {
  // Group 1's second record after group 2 (a late answer added at the end of
  // a group's run, as it were): gathered with its group, every group usable.
  std::ofstream("study.NAM") << "1 1 one\n";
  add_record(1, 2, 1);
  add_group(2, {3, 4});
  add_record(1, 1, 2);
  add_group(3, {7, 8});
  DYADSTOR.NGROUPS = 4;  // the reader's count of runs
  ScriptConsole script;
  EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
  std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], " KEBO read     6 dyads from  3 groups.");
  EXPECT_EQ(log[1], " Group 1's records, in 2 places of the file, were gathered in the order ego by ego, alters ascending.");
  EXPECT_EQ(DYADSTOR.NGROUPS, 3);
  EXPECT_EQ(field(DYADSTOR.COMID, 1, 6), (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(egos(1, 6), (std::vector<int>{1, 2, 3, 4, 7, 8}));
  EXPECT_EQ(DYADSTOR.VARS(1, 1), 12.0);  // each record keeps its values
  EXPECT_EQ(DYADSTOR.VARS(1, 2), 21.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 3), 34.0);
  EXPECT_EQ(field(DATASET.REVLIST, 1, 6), (std::vector<int>{2, 1, 4, 3, 6, 5}));
  EXPECT_EQ(field(DATASET.EGOFIX, 1, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  for (int g : {1, 2, 3}) EXPECT_TRUE(DATASET.GROUPIN[static_cast<std::size_t>(g)]) << g;
  EXPECT_TRUE(MAIN.DATACHECKED);
  EXPECT_TRUE(DATASET.DATACHANGED);     // the store's order differs from the file's: EXIT offers to save
  EXPECT_TRUE(DATASET.HAVENODENAMES);  // the check ran to its end
}

TEST_F(DataCheck, CaseNumbersContinueFromGroupToGroup) {
  // Group 1's records come ego 30, 10, 20 (complete, though not in the
  // standard order): they are put in that order, and its persons in
  // ascending order get cases 1, 2, 3.
  add_group(1, {30, 10, 20});
  add_group(2, {40, 41, 42, 43});
  ScriptConsole script;
  check_data(whole_load());
  EXPECT_EQ(script.log_lines()[1], " Group 1's records were put in the order ego by ego, alters ascending.");
  EXPECT_EQ(egos(1, 6), (std::vector<int>{10, 10, 20, 20, 30, 30}));
  EXPECT_EQ(alters(1, 6), (std::vector<int>{20, 30, 10, 30, 10, 20}));
  EXPECT_EQ(DYADSTOR.VARS(1, 5), 310.0);  // (30,10) keeps its value
  EXPECT_EQ(DATASET.EGOFIX[5], 3);
  EXPECT_EQ(DATASET.ALTERFIX[5], 1);
  EXPECT_EQ(DATASET.REVLIST[5], 2);  // (30,10) and (10,30)
  // Group 2 follows on at 4.
  EXPECT_EQ(DATASET.EGOFIX[7], 4);
  EXPECT_EQ(DATASET.EGOFIX[18], 7);
  EXPECT_EQ(DATASET.ALTERFIX[18], 6);
}

TEST_F(DataCheck, IdentifiersOutsideOneToTenThousandFailBackToTheQuestion) {
  add_group(1, {1, 10000});
  {
    ScriptConsole script;
    EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
    EXPECT_TRUE(DATASET.GROUPIN[1]);
  }
  struct Case {
    const char* name;
    void (*fill)();
    std::vector<std::string> after;  // the lines after " Unable to fix individual numbering system."
  };
  // Said on the screen with the record and the limit, not as a programming error.
  const std::vector<std::string> above = {
      " Person identifiers run from 1 to 10000, but group 1 has a record of ego 9999 and alter 10001."};
  const Case cases[] = {
      {"10001",
       [] {
         add_group(1, {9999, 10001});
       },
       above},
      // A record with identifier 0 in place of the missing pair (2,3) would
      // make the group look complete.
      {"0 for a missing pair",
       [] {
         add_group(1, {1, 2, 3}, {{2, 3}});
         add_record(1, 2, 0);
       },
       {" Person identifiers start at 1, but group 1 has a record of ego 2 and alter 0."}},
      {"-3 as an ego, in the second group",
       [] {
         add_group(1, {1, 2});
         add_group(2, {-3, 4});
       },
       {" Person identifiers start at 1, but group 2 has a record of ego -3 and alter 4."}},
      // A self record is a record of its group: its identifier is judged too.
      {"12000 in a self record",
       [] {
         add_group(1, {1, 2});
         DATASET.LOADED.SELFRECS.push_back({{2, 12000, 12000, 5}, 0});
         DATASET.LOADED.SPARE.assign(MAXVARS, 9.0);
       },
       {" Person identifiers run from 1 to 10000, but group 2 has a record of ego 12000 and alter 12000."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.fill();
    MAIN.KNOWN = true;
    MAINOPTS.CONSTRAIN = true;
    DATASET.DATACHANGED = true;
    ScriptConsole script;
    EXPECT_EQ(check_data(whole_load()), Next::Question);
    std::vector<std::string> log = script.log_lines();
    std::vector<std::string> expected = {" Unable to fix individual numbering system."};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(expected.size()), log.end()), expected);
    EXPECT_EQ(script.screen_lines().back(), expected[1]);
    EXPECT_EQ(script.log_text().find("programming error"), std::string::npos);
    EXPECT_FALSE(MAIN.KNOWN);  // NEW's resets: the question is asked
    EXPECT_FALSE(MAINOPTS.CONSTRAIN);
    EXPECT_FALSE(DATASET.GROUPIN[1]);
    EXPECT_EQ(DYADSTOR.NDYADS, 0);  // the store is given up
    EXPECT_EQ(DYADSTOR.NVARS, 0);
    EXPECT_FALSE(DATASET.DATACHANGED);
  }
}

TEST_F(DataCheck, APartialLoadIsNeverMarkedChanged) {
  // The asked-for count reached with records of group 2 left, and group 1
  // squared.
  add_group(1, {1, 2, 3}, {{2, 3}});
  add_group(2, {4, 5, 6}, {{4, 5}});
  MAINOPTS.FIXALL = true;
  DATASET.DATACHANGED = true;
  ScriptConsole script;
  EXPECT_EQ(check_data(part_load({{2, 4, 5, 14}})), Next::MainMenu);
  EXPECT_EQ(DYADSTOR.NDYADS, 11);
  EXPECT_FALSE(DATASET.DATACHANGED);
  // The group the stop cut is never squared, even under FIXALL: the
  // records not read may be its missing pairs.
  EXPECT_TRUE(DATASET.GROUPIN[1]);
  EXPECT_FALSE(DATASET.GROUPIN[2]);
  const std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{
                " Number of rows of data for group # 2 does not match group size.",
                " The load stopped inside group 2, after 5 records of it; a part of a group is not made square.",
                " Group # 2 is eliminated from further analysis.",
                " Squaring added 1 record of missing values (-99) to group 1."}));
}

TEST_F(DataCheck, TheCountLinesNounsAgreeWithTheirCounts) {
  // One record, one group; two records of two groups (counted by hand).
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> records;  // group, ego, alter
    const char* line;
  };
  const Case cases[] = {
      {"one record of one group", {{1, 1, 2}}, " KEBO read     1 dyad from  1 group."},
      {"two records of two groups", {{1, 1, 2}, {2, 3, 4}}, " KEBO read     2 dyads from  2 groups."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    for (const auto& r : c.records) {
      add_record(r[0], r[1], r[2]);
      DATASET.GROUPIN[static_cast<std::size_t>(r[0])] = true;
    }
    ScriptConsole script("n\nn\nn\nn\n");
    check_data(whole_load());
    const std::vector<std::string> lines = script.log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << script.log_text();
  }
}

TEST_F(DataCheck, ALoadThatReadNothingChangesNothing) {
  // No variables asked for, or a file refused: back to the question, with
  // the choice by name, the marks and the store as they were.
  for (const LoadOutcome outcome : {LoadOutcome::NoVariables, LoadOutcome::Refused}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    reset();
    add_group(1, {1, 2});
    DATASET.HAVENAMES = false;
    DATASET.DATACHANGED = true;
    MAIN.BYNAME = true;
    MAIN.DATACHECKED = true;
    MAIN.KNOWN = true;
    LoadReport load;
    load.outcome = outcome;
    ScriptConsole script;
    EXPECT_EQ(check_data(std::move(load)), Next::Question);
    EXPECT_EQ(script.log_text(), "");
    EXPECT_TRUE(MAIN.BYNAME);
    EXPECT_TRUE(MAIN.DATACHECKED);
    EXPECT_TRUE(DATASET.DATACHANGED);
    EXPECT_EQ(DYADSTOR.NDYADS, 2);
    // Without variables the question is asked, also for the file of the settings.
    EXPECT_EQ(MAIN.KNOWN, outcome == LoadOutcome::Refused);
  }
}

TEST_F(DataCheck, NoRecordsMeanNoData) {
  DATASET.DATACHANGED = true;
  ScriptConsole script;
  EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
  EXPECT_TRUE(DATASET.NODATA);
  EXPECT_FALSE(DATASET.DATACHANGED);  // nothing to save over the file
  EXPECT_EQ(script.log_text(), "");
}

TEST_F(DataCheck, NonNetworkDataSkipTheWalk) {
  add_record(4, 7, 1);
  add_record(4, 7, 2);
  DYADSTOR.NGROUPS = 1;
  DATASET.GROUPIN[4] = true;
  DYADSTOR.COMTOT[4] = 500;  // left from an earlier load
  ScriptConsole script;
  check_data(whole_load());
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" Non-network data detected.", " KEBO read     2 dyads from  1 group."}));
  EXPECT_FALSE(MAIN.NETDATA);
  EXPECT_TRUE(DATASET.GROUPIN[4]);  // as the reader gave it
}

TEST_F(DataCheck, DebugListingsOfTheNumbering) {
  add_group(1, {1, 2});
  MAIN.DEBUGFIX = true;
  MAINOPTS.DEBUGREG = true;
  ScriptConsole script;
  check_data(whole_load());
  // (1X,5(2X,I4,2X)) and (1X,6(2X,I4,2X)).
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{
                " KEBO read     2 dyads from  1 group.", " MAPPING OF PERSONS TO CONSECUTIVE CASES",
                "  COM      EGO    ALTER   EGOFIX  ALTERFIX", "      1       1       2       1       2  ",
                "      1       2       1       2       1  ", " MAPPING OF (fixed) PERSONS TO REVERSE LIST",
                "  Pat1    EGO1   ALTER1  Pat2\t   EGO2    ALTER2", "      1       1       2       2       2       1  ",
                "      2       2       1       1       1       2  ", " Finished first run-through."}));
  EXPECT_EQ(script.screen_text().find("Finished"), std::string::npos);
}

TEST_F(DataCheck, TheSemiPartiallingAnswersFollowTheMode) {
  struct Case {
    int mode;
    bool some, one, nonsig;
  };
  // Each case starts from all three answers on, so an answer left alone shows.
  for (Case c : {Case{0, false, true, true}, Case{1, true, false, true}, Case{2, true, true, false},
                 Case{3, true, true, true}}) {
    SCOPED_TRACE(c.mode);
    reset();
    add_group(1, {1, 2});
    MAIN.DSPMODE = c.mode;
    MAIN.DSP_SOME = MAIN.DSP_ONE_AT_A_TIME = MAIN.DSP_NONSIGNIFICANT = true;
    ScriptConsole script;
    check_data(whole_load());
    EXPECT_EQ(MAIN.DSP_SOME, c.some);
    EXPECT_EQ(MAIN.DSP_ONE_AT_A_TIME, c.one);
    EXPECT_EQ(MAIN.DSP_NONSIGNIFICANT, c.nonsig);
  }
}

TEST_F(DataCheck, TheNodeNamesFileIsReadAtTheEnd) {
  std::ofstream("study.NAM") << "1 1 one\n1 2 two\n";
  add_group(1, {1, 2});
  ScriptConsole script;
  check_data(whole_load());
  EXPECT_TRUE(DATASET.HAVENODENAMES);
  EXPECT_EQ(DATASET.NODES(1, 2), "two");
  EXPECT_EQ(script.log_lines().back(), " Loading names file....");
}

// Whole runs of the program on a file the test writes: the typed input
// TYPED, the screen as it was written.
std::string run_typed(const std::string& typed) {
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  std::string screen;
  {
    ScriptConsole script(typed);
    EXPECT_EQ(run_program(), 0);
    screen = script.screen_text();
  }
  set_clock(std::nullopt);
  return screen;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The README's examples/friends.dat (lines 3-20 its records), its line
// LINE (from 1) replaced by the lines REPLACED.
std::string friends_with(int line, const std::vector<std::string>& replaced) {
  const std::vector<std::string> lines = {
      "$NVAR:  2", "Group Ego Alter friend talk", "1 1 2 1 5", "1 1 3 0 0", "1 2 1 1 4", "1 2 3 1 3",
      "1 3 1 1 2", "1 3 2 0 1", "2 4 5 1 6", "2 4 6 0 1", "2 4 7 1 2", "2 5 4 1 5", "2 5 6 1 4",
      "2 5 7 0 0", "2 6 4 0 0", "2 6 5 1 3", "2 6 7 1 7", "2 7 4 0 1", "2 7 5 0 1", "2 7 6 1 6"};
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (static_cast<int>(k) + 1 != line) {
      text += lines[k] + "\n";
      continue;
    }
    for (const std::string& l : replaced) text += l + "\n";
  }
  return text;
}

// A range of lines names only lines of the records it speaks of: a record
// of a group out of range, where the load stops, lies between the records
// named as any other record does. The file: friends.dat with "0 4 6 0 1"
// after group 2's record "2 4 6" (line 10), so at line 11, and group 2's
// last record typed "1 7 6" (line 21). By hand: persons 6 and 7 are held
// in group 1 by line 21 alone, and in group 2 by lines 10 (4 6), 12 (4 7)
// and 14-20 (5 6, 5 7, 6 4, 6 5, 6 7, 7 4, 7 5): 9 records; line 11 is the
// stop, line 13 (5 4) holds neither. The same with group 100 at line 11,
// and in the check after IMPORT appends a variable to group 1 (the data set
// still the part of its file, judged alike).
TEST_F(DataCheck, ARangeOfLinesNeverPassesOverTheRecordTheLoadStoppedAt) {
  const std::string held =
      " Persons 6 and 7 are held in 1 record of group 1 (line 21) and in 9 records of group 2 (lines 10, 12, "
      "14-20); a person belongs to one group: groups 1 and 2 are left out; correct the group number of the record "
      "that is wrong and load the file again.";
  const std::string import = "IMPORT\nout.dat\nA\ny\nx\n1\n\n\n";  // x1.dat appended to group 1, diagonals present
  struct Case {
    const char* what;
    const char* stop;
    std::string typed;
    std::size_t said;  // times the line is said
  } cases[] = {{"a record of group 0", "0 4 6 0 1", "", 1},
               {"a record of group 100", "100 4 6 0 1", "", 1},
               {"after IMPORT appending", "0 4 6 0 1", import, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("stop");
    reset();
    std::string text = friends_with(10, {"2 4 6 0 1", c.stop});
    text.replace(text.rfind("2 7 6 1 6"), 9, "1 7 6 1 6");
    std::ofstream("s.dat") << text;
    std::ofstream("x1.dat") << "1 0 1\n1 1 0\n0 1 1\n";
    const std::string screen = run_typed("s.dat\n\n" + c.typed + "EXIT\n\nn\n");
    EXPECT_NE(screen.find("Error was at line #   11"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, held), c.said) << screen;
  }
}

// One number for two classes, each person with a self record: SAVE writes
// each class's self records with its own records, so that the file saved
// is the file read, record for record, and the line that names the classes
// names every line of each, its self records among them; renumbered as
// that line advises, the file loads, every value as it was.
TEST_F(DataCheck, TheSelfRecordsOfTwoClassesUnderOneNumberAreSavedAndNamedWithTheirClass) {
  // The file by hand: group 1 (persons 1-3), group 2 (4-7), group 1 again
  // (8-10), each group ego by ego with alters ascending and each person's
  // self record (values p and p + 10) where its own pair would stand.
  struct Rec {
    int g, e, a;
    double friend_, talk;
  };
  std::vector<Rec> recs = {
      {1, 1, 1, 1, 11}, {1, 1, 2, 1, 5},  {1, 1, 3, 0, 0},   {1, 2, 1, 1, 4},   {1, 2, 2, 2, 12},  {1, 2, 3, 1, 3},
      {1, 3, 1, 1, 2},  {1, 3, 2, 0, 1},  {1, 3, 3, 3, 13},  {2, 4, 4, 4, 14},  {2, 4, 5, 1, 6},   {2, 4, 6, 0, 1},
      {2, 4, 7, 1, 2},  {2, 5, 4, 1, 5},  {2, 5, 5, 5, 15},  {2, 5, 6, 1, 4},   {2, 5, 7, 0, 0},   {2, 6, 4, 0, 0},
      {2, 6, 5, 1, 3},  {2, 6, 6, 6, 16}, {2, 6, 7, 1, 7},   {2, 7, 4, 0, 1},   {2, 7, 5, 0, 1},   {2, 7, 6, 1, 6},
      {2, 7, 7, 7, 17}, {1, 8, 8, 8, 18}, {1, 8, 9, 1, 7},   {1, 8, 10, 0, 8},  {1, 9, 8, 1, 7},   {1, 9, 9, 9, 19},
      {1, 9, 10, 1, 9}, {1, 10, 8, 0, 8}, {1, 10, 9, 1, 9},  {1, 10, 10, 10, 20}};
  // The file as typed, and as SAVE writes it (I2, I5, I5, F15.7 fields, a
  // blank after each identifier and at the end), from line 3 on.
  auto typed = [&] {
    std::ostringstream out;
    out << "$NVAR:  2\nGroup Ego Alter friend talk\n";
    for (const Rec& r : recs) out << r.g << ' ' << r.e << ' ' << r.a << ' ' << r.friend_ << ' ' << r.talk << '\n';
    return out.str();
  };
  auto saved_lines = [&] {
    std::vector<std::string> lines;
    for (const Rec& r : recs) {
      char line[80];
      std::snprintf(line, sizeof line, "%2d %5d %5d %15.7f%15.7f ", r.g, r.e, r.a, r.friend_, r.talk);
      lines.emplace_back(line);
    }
    return lines;
  };
  auto file_lines = [](const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  std::ofstream("c.dat") << typed();
  const std::string split =
      " Group 1's number stands for 2 groups with no person in common: lines 3-11 (persons 1, 2 and 3) and lines "
      "28-36 (persons 8, 9 and 10); renumber one of them to use it.";
  const std::string screen = run_typed("c.dat\n\nSAVE\nn\nEXIT\n\n");
  EXPECT_NE(screen.find(split), std::string::npos) << screen;
  EXPECT_NE(screen.find("Changed file saved to c.dat"), std::string::npos) << screen;
  std::vector<std::string> lines = file_lines("c.dat");
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), saved_lines());

  // The saved file, read again, is named alike; its lines 28-36 renumbered
  // as group 3, it loads whole, each value where it was: saved again, it is
  // the same text.
  reset();
  const std::string again = run_typed("c.dat\n\nEXIT\n\n");
  EXPECT_NE(again.find(split), std::string::npos) << again;
  for (std::size_t k = 27; k < 36; ++k) lines[k].replace(0, 2, " 3");
  std::string renumbered;
  for (const std::string& line : lines) renumbered += line + "\n";
  std::ofstream("c.dat") << renumbered;
  for (std::size_t k = 25; k < recs.size(); ++k) recs[k].g = 3;
  reset();
  const std::string loaded = run_typed("c.dat\n\nSAVE\nn\nEXIT\n\n");
  EXPECT_NE(loaded.find(" KEBO read    24 dyads from  3 groups of c.dat."), std::string::npos) << loaded;
  for (const char* said : {"stands for", "left out", "eliminated", "does not match"})
    EXPECT_EQ(loaded.find(said), std::string::npos) << said << "\n" << loaded;
  lines = file_lines("c.dat");
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), saved_lines());
}

}  // namespace
}  // namespace kebo
