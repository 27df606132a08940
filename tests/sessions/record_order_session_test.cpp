// The README's examples/friends.dat written in other record orders, or with
// its persons numbered otherwise, as a user brings it: each file is read as
// it means (its records saved back in the order ego by ego, alters
// ascending, each with its own values) or refused with a line naming why;
// and the reordered study gives CREATE, STRUCTURE W, MAKE and PECK the same
// results as the study in the standard order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// One record of friends.dat: group, ego, alter, FRIEND, TALK.
struct Row {
  int group, ego, alter, friend_, talk;
};

// examples/friends.dat, in its standard order.
const std::vector<Row> FRIENDS = {
    {1, 1, 2, 1, 5}, {1, 1, 3, 0, 0}, {1, 2, 1, 1, 4}, {1, 2, 3, 1, 3}, {1, 3, 1, 1, 2}, {1, 3, 2, 0, 1},
    {2, 4, 5, 1, 6}, {2, 4, 6, 0, 1}, {2, 4, 7, 1, 2}, {2, 5, 4, 1, 5}, {2, 5, 6, 1, 4}, {2, 5, 7, 0, 0},
    {2, 6, 4, 0, 0}, {2, 6, 5, 1, 3}, {2, 6, 7, 1, 7}, {2, 7, 4, 0, 1}, {2, 7, 5, 0, 1}, {2, 7, 6, 1, 6},
};

std::string data_file(const std::vector<Row>& rows) {
  std::string text = "$NVAR:  2\nGroup Ego Alter friend talk\n";
  for (const Row& r : rows)
    text += std::to_string(r.group) + " " + std::to_string(r.ego) + " " + std::to_string(r.alter) + " " +
            std::to_string(r.friend_) + " " + std::to_string(r.talk) + "\n";
  return text;
}

// The file SAVE writes for these records: (I2,1X,I5,1X,I5,1X,2F15.7,1X) after
// a names line of A9 fields.
std::string saved_file(const std::vector<Row>& rows) {
  std::string text = "$NVAR:  2\nGroup    Ego      Alter    friend   talk      \n";
  char line[80];
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, "%2d %5d %5d %15.7f%15.7f \n", r.group, r.ego, r.alter,
                  static_cast<double>(r.friend_), static_cast<double>(r.talk));
    text += line;
  }
  return text;
}

// The data file after a run that ended with SAVE: saved with the values the
// file gave each pair (SAVED), the old file (ROWS) then the backup; or, where
// the file was refused (no SAVED), as it was and without a backup.
void expect_saved(SessionResult& r, const std::vector<Row>& rows, const std::optional<std::vector<Row>>& saved) {
  if (saved) {
    EXPECT_EQ(r.files["friends.dat"], saved_file(*saved));
    EXPECT_EQ(r.files["friends.BAK"], data_file(rows));
  } else {
    EXPECT_EQ(r.files["friends.dat"], data_file(rows));
    EXPECT_EQ(r.files.count("friends.BAK"), 0u);
  }
}

// Group 2's records alter by alter, as R's expand.grid(ego, alter) or
// as.data.frame(as.table(m)) lists them.
std::vector<Row> group2_alter_by_alter() {
  std::vector<Row> rows(FRIENDS.begin(), FRIENDS.begin() + 6);
  for (int alter = 4; alter <= 7; ++alter)
    for (const Row& r : FRIENDS)
      if (r.group == 2 && r.alter == alter) rows.push_back(r);
  return rows;
}

// Ego 4's first two records swapped.
std::vector<Row> ego4_swapped() {
  std::vector<Row> rows = FRIENDS;
  std::swap(rows[6], rows[7]);
  return rows;
}

// Every identifier shifted by `by`; with `per_group`, group 2's persons
// numbered from the same start as group 1's.
std::vector<Row> renumbered(int by, bool per_group) {
  std::vector<Row> rows = FRIENDS;
  for (Row& r : rows) {
    const int shift = by - (per_group && r.group == 2 ? 3 : 0);
    r.ego += shift;
    r.alter += shift;
  }
  return rows;
}

// Group 2's record 6 -> 4 written as a second 4 -> 6.
std::vector<Row> pair_twice() {
  std::vector<Row> rows = FRIENDS;
  rows[12].ego = 4;
  rows[12].alter = 6;
  return rows;
}

TEST(RecordOrder, EachFileIsReadAsItMeansOrRefusedWithItsReason) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::string> lines;  // the log's lines after the count line, in one block
    bool usable;                     // both groups usable: saved and compared
  };
  const std::string read = " KEBO read    18 dyads from  2 groups of friends.dat.";
  const std::string reordered = " Group 2's records were put in the order ego by ego, alters ascending.";
  const Case cases[] = {
      {"standard order", FRIENDS, {read, "  "}, true},
      {"group 2 alter by alter", group2_alter_by_alter(), {read, reordered, "  "}, true},
      {"ego 4's first two records swapped", ego4_swapped(), {read, reordered, "  "}, true},
      // Nothing tells which group persons 1 to 3 belong to: both groups are left out.
      {"identifiers from 1 in each group",
       renumbered(0, true),
       {read,
        " Groups 1 and 2 each number their persons from 1, but a person belongs to one group: every group is left "
        "out; number each group's persons on from those of the group before it and load the file again.",
        "  "},
       false},
      // Refused at its line before anything is asked or loaded.
      {"identifiers from 0",
       renumbered(-1, false),
       {" Line 3 of the data file holds a record of ego 0 and alter 1 (group 1), but person identifiers start at 1.",
        " The data file friends.dat is not loaded: correct line 3 and load it again.",
        " Data file? (Include extension if other than DAT)"},
       false},
      {"a pair twice",
       pair_twice(),
       {read, " Group 2 holds 2 records of ego 4 and alter 6 and none of ego 6 and alter 4.",
        " Group # 2 is eliminated from further analysis."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"friends.dat", data_file(c.rows)}};
    // A refused file sends the run back to the data-file question.
    s.input = std::string("friends.dat\n\n") + (c.name == std::string("identifiers from 0") ? "$NONE\n" : "") +
              "SAVE\n\nEXIT\n\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {c.lines})) << r.log();
    if (c.usable) {
      // Saved ego by ego, alters ascending, each record with the values the file gave its pair.
      EXPECT_EQ(r.files["friends.dat"], saved_file(FRIENDS));
      EXPECT_EQ(r.files["friends.BAK"], data_file(c.rows));
    }
  }
}

// friends.dat with group 1's last record (1 3 2) moved after group 2, as a
// late answer added at the end.
std::vector<Row> late_answer() {
  std::vector<Row> rows = FRIENDS;
  const Row moved = rows[5];
  rows.erase(rows.begin() + 5);
  rows.push_back(moved);
  return rows;
}

// friends.dat sorted by TALK (a spreadsheet's sort on a value column): both
// groups stand in 6 places each.
std::vector<Row> sorted_by_talk() {
  std::vector<Row> rows = FRIENDS;
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.talk < b.talk; });
  return rows;
}

// friends.dat with group 2 short of 7 5 and 7 6, and 4 5 held twice (TALK 6
// and 9).
std::vector<Row> short_with_pair_twice() {
  std::vector<Row> rows;
  for (const Row& r : FRIENDS) {
    if (r.ego == 7 && (r.alter == 5 || r.alter == 6)) continue;
    rows.push_back(r);
    if (r.ego == 4 && r.alter == 5) rows.push_back({2, 4, 5, 1, 9});
  }
  return rows;
}

// friends.dat without one record.
std::vector<Row> without(int ego, int alter) {
  std::vector<Row> rows;
  for (const Row& r : FRIENDS)
    if (r.ego != ego || r.alter != alter) rows.push_back(r);
  return rows;
}

// friends.dat with person 7 numbered 10007, above the limit.
std::vector<Row> identifier_above_limit() {
  std::vector<Row> rows = FRIENDS;
  for (Row& r : rows) {
    if (r.ego == 7) r.ego = 10007;
    if (r.alter == 7) r.alter = 10007;
  }
  return rows;
}

TEST(RecordOrder, FriendsWithOneChangeEachIsJudgedWholeBeforeAnyQuestion) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    bool fixall;                        // KEBO.STS: "similarly mis-shaped data" = yes
    std::string answers;                // typed after the file's count question
    std::vector<std::string> lines;     // the log's lines from the count line on, in one block
    std::optional<std::vector<Row>> saved;  // what SAVE writes (none: the file is refused)
  };
  const std::string read18 = " KEBO read    18 dyads from  2 groups of friends.dat.";
  auto gathered = [](int g, int places) {
    return " Group " + std::to_string(g) + "'s records, in " + std::to_string(places) +
           " places of the file, were gathered in the order ego by ego, alters ascending.";
  };
  std::vector<Row> squared = FRIENDS;
  squared[5].friend_ = squared[5].talk = -99;
  const std::vector<Case> cases = {
      // Three runs in the file, two groups: the count line counts the groups.
      {"1 3 2 after group 2", late_answer(), false, "", {read18, gathered(1, 2), "  "}, FRIENDS},
      {"1 3 2 after group 2, mis-shaped data squared without asking", late_answer(), true, "",
       {read18, gathered(1, 2), "  "}, FRIENDS},
      {"sorted by TALK", sorted_by_talk(), false, "", {read18, gathered(1, 6), gathered(2, 6), "  "}, FRIENDS},
      // Squaring would keep one of the two records of 4 5 and drop the other's values.
      {"short group 2 holding 4 5 twice", short_with_pair_twice(), true, "",
       {" KEBO read    17 dyads from  2 groups of friends.dat.",
        " Number of rows of data for group # 2 does not match group size.",
        " Group 2 holds 2 records of ego 4 and alter 5.", " KEBO can't fix this.",
        " Group # 2 is eliminated from further analysis.", "  "},
       short_with_pair_twice()},
      {"group 1 short of 1 3 2, squared", without(3, 2), false, "y\nn\n",
       {" KEBO read    17 dyads from  2 groups of friends.dat.",
        " Number of rows of data for group # 1 does not match group size.",
        padded("Do you want to have KEBO try to turn this into a square data matrix?", 80), "  ? y",
        padded("Do you want to do this with any other similarly mis-shaped data?", 80), "  ? n",
        " Squaring added 1 record of missing values (-99) to group 1.", "  "},
       squared},
      // Refused at its line before anything is asked or loaded.
      {"person 7 numbered 10007", identifier_above_limit(), false, "$NONE\n",
       {" Line 11 of the data file holds a record of ego 4 and alter 10007 (group 2), but person identifiers run "
        "from 1 to 10000.",
        " The data file friends.dat is not loaded: correct line 11 and load it again.",
        " Data file? (Include extension if other than DAT)"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"friends.dat", data_file(c.rows)}};
    if (c.fixall) s.files["KEBO.STS"] = settings_file([] { MAINOPTS.FIXALL = true; });
    s.input = std::string(c.fixall ? "n\n" : "") + "friends.dat\n\n" + c.answers + "SAVE\n\nEXIT\n\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {c.lines})) << r.log();
    // No group is offered squaring unless a case types its answer.
    if (c.answers.empty()) {
      EXPECT_EQ(r.log().find("square data matrix"), std::string::npos);
    }
    EXPECT_EQ(r.log().find("converted to square"), std::string::npos);
    expect_saved(r, c.rows, c.saved);
  }
}

// friends.dat with record K (from 0) given group number G.
std::vector<Row> regrouped(std::size_t k, int g) {
  std::vector<Row> rows = FRIENDS;
  rows[k].group = g;
  return rows;
}

// friends.dat, then group 1's number used again for persons 8, 9 and 10 (a
// second class under one number), TALK 1 to 6.
std::vector<Row> number_used_again() {
  std::vector<Row> rows = FRIENDS;
  int talk = 0;
  for (int e : {8, 9, 10})
    for (int a : {8, 9, 10})
      if (a != e) rows.push_back({1, e, a, talk % 2, ++talk});
  return rows;
}

// Group 1 of friends.dat alone in the order 1 2, 2 1, 2 3, 3 1, 3 2, 1 3: ego
// 1 at both ends, as a file sorted by another column leaves it.
std::vector<Row> one_group_shuffled() {
  std::vector<Row> rows;
  for (std::size_t k : {0, 2, 3, 4, 5, 1}) rows.push_back(FRIENDS[k]);
  return rows;
}

// DESCRIBE is not run where no group is usable.
constexpr int NO_GROUP = -1;

TEST(RecordOrder, GroupsAreJudgedAsTheFileHoldsThemAnalysedAndSaved) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::string settings;                  // KEBO.STS ("" none)
    std::string load;                      // typed to load the file
    std::vector<std::vector<std::string>> blocks;  // in the log
    int valid, missing;                    // DESCRIBE M of TALK over the usable groups
    double mean;
    std::string save;                      // typed to save
    std::optional<std::vector<Row>> saved;  // the file afterwards (none: as it was, no backup)
  };
  const std::string read18 = " KEBO read    18 dyads from  2 groups of friends.dat.";
  auto mismatch = [](int g) { return " Number of rows of data for group # " + std::to_string(g) + " does not match group size."; };
  const std::string fixall = settings_file([] { MAINOPTS.FIXALL = true; });
  const std::string grown = settings_file([] {
    DATASET.DATANAME = "friends.dat";
    DATASET.NRECREAD = 17;
    DATASET.NVARREAD = 2;
  });
  // Group 2's 5 6 (TALK 4) typed as group 1's, and group 1's 2 3 (TALK 3)
  // typed as group 2's: nothing tells which record is the slip, so both
  // groups are left out, each record where the file has it, and named
  // before any question with the records that hold the persons; no group is
  // squared, and the file saved is the file read.
  const std::vector<std::string> back = {
      read18,
      " Persons 5 and 6 are held in 1 record of group 1 (line 13) and in 9 records of group 2 (lines 9-10, 12, 14-17 "
      "and 1 more place); a person belongs to one group: groups 1 and 2 are left out; correct the group number of the "
      "record that is wrong and load the file again."};
  const std::vector<std::string> ahead = {
      read18,
      " Persons 2 and 3 are held in 5 records of group 1 (lines 3-5, 7-8) and in 1 record of group 2 (line 6); a "
      "person belongs to one group: groups 1 and 2 are left out; correct the group number of the record that is "
      "wrong and load the file again."};
  const std::vector<std::string> used_again = {
      " KEBO read    24 dyads from  2 groups of friends.dat.",
      " Group 1's number stands for 2 groups with no person in common: lines 3-8 (persons 1, 2 and 3) and lines 21-26 "
      "(persons 8, 9 and 10); renumber one of them to use it.",
      " Group # 1 is eliminated from further analysis."};
  const std::vector<std::string> cut = {
      " KEBO read    17 dyads from  2 groups of friends.dat.", mismatch(1),
      " The load stopped inside group 1, after 5 records of it; a part of a group is not made square.",
      " Group # 1 is eliminated from further analysis."};
  const std::string stopped = " Stopped after    17 records as asked; the data file holds more.";
  // The slips of one record more: group 2's first record typed as group
  // 1's, group 1's 1 3 typed 1 5, and group 2's first record given a number
  // no group has (group 1 alone is usable: TALK 5 0 4 3 2 1, mean 15/6).
  const std::vector<std::string> first_slip = {
      read18,
      " Persons 4 and 5 are held in 1 record of group 1 (line 9) and in 9 records of group 2 (lines 10-16, 18-19); a "
      "person belongs to one group: groups 1 and 2 are left out; correct the group number of the record that is "
      "wrong and load the file again."};
  std::vector<Row> alter_typed = FRIENDS;
  alter_typed[1].alter = 5;
  const std::vector<std::string> alter_slip = {
      read18,
      " Person 5 is held in 1 record of group 1 (line 4) and in 6 records of group 2 (lines 9, 12-14, 16 and 1 more "
      "place); a person belongs to one group: groups 1 and 2 are left out; correct the group number of the record "
      "that is wrong and load the file again."};
  const std::vector<std::string> no_such_group = {
      " KEBO read    18 dyads from  3 groups of friends.dat.",
      " Persons 4 and 5 are held in 9 records of group 2 (lines 10-16, 18-19) and in 1 record of group 9 (line 9); a "
      "person belongs to one group: groups 2 and 9 are left out; correct the group number of the record that is "
      "wrong and load the file again."};
  // Two classes numbered 1 in their own files, put together: one number for
  // two sets of persons that no record joins.
  std::vector<Row> one_number = FRIENDS;
  for (Row& r : one_number) r.group = 1;
  const std::vector<std::string> two_classes = {
      " KEBO read    18 dyads from  1 group of friends.dat.",
      " Group 1's number stands for 2 groups with no person in common: lines 3-8 (persons 1, 2 and 3) and lines 9-20 "
      "(persons 4, 5, 6 and 7); renumber one of them to use it.",
      " Group # 1 is eliminated from further analysis."};
  // One group of persons 1 to 4 where person 4 never answered, ego 1 at
  // both ends: a network, squared on request (TALK = ego + alter: 42 over 9
  // records); saved in the order ego by ego, ego 4's records missing.
  const std::vector<Row> silent = {{1, 1, 2, 1, 3}, {1, 2, 1, 1, 3}, {1, 2, 3, 1, 5}, {1, 2, 4, 1, 6}, {1, 3, 1, 1, 4},
                                   {1, 3, 2, 1, 5}, {1, 3, 4, 1, 7}, {1, 1, 3, 1, 4}, {1, 1, 4, 1, 5}};
  const std::vector<Row> silent_saved = {{1, 1, 2, 1, 3},     {1, 1, 3, 1, 4},     {1, 1, 4, 1, 5},    {1, 2, 1, 1, 3},
                                         {1, 2, 3, 1, 5},     {1, 2, 4, 1, 6},     {1, 3, 1, 1, 4},    {1, 3, 2, 1, 5},
                                         {1, 3, 4, 1, 7},     {1, 4, 1, -99, -99}, {1, 4, 2, -99, -99}, {1, 4, 3, -99, -99}};
  const std::vector<std::string> silent_lines = {
      " KEBO read     9 dyads from  1 group of friends.dat.", mismatch(1),
      padded("Do you want to have KEBO try to turn this into a square data matrix?", 80), "  ? y",
      padded("Do you want to do this with any other similarly mis-shaped data?", 80), "  ? n",
      " Squaring added 3 records of missing values (-99) to group 1."};
  const std::string save = "SAVE\n\n";
  const std::vector<Case> cases = {
      {"group 2's record typed as group 1's", regrouped(10, 1), "", "friends.dat\n\n", {back}, NO_GROUP, 0, 0, save,
       regrouped(10, 1)},
      {"group 2's record typed as group 1's, similarly mis-shaped data squared", regrouped(10, 1), fixall,
       "n\nfriends.dat\n\n", {back}, NO_GROUP, 0, 0, save, regrouped(10, 1)},
      {"group 1's record typed as group 2's", regrouped(3, 2), "", "friends.dat\n\n", {ahead}, NO_GROUP, 0, 0, save,
       regrouped(3, 2)},
      {"group 2's first record typed as group 1's", regrouped(6, 1), "", "friends.dat\n\n", {first_slip}, NO_GROUP,
       0, 0, save, regrouped(6, 1)},
      {"group 1's 1 3 typed 1 5", alter_typed, "", "friends.dat\n\n", {alter_slip}, NO_GROUP, 0, 0, save,
       alter_typed},
      {"group 2's first record given group 9", regrouped(6, 9), "", "friends.dat\n\n", {no_such_group}, 6, 0, 2.5,
       save, regrouped(6, 9)},
      {"both groups numbered 1", one_number, "", "friends.dat\n\n", {two_classes}, NO_GROUP, 0, 0, save, one_number},
      {"a person who never answered", silent, "", "friends.dat\n\ny\nn\n", {silent_lines}, 9, 3, 42.0 / 9, save,
       silent_saved},
      // Two groups under one number: left out, never squared; group 2 alone, TALK mean 36/12.
      {"group 1's number used again", number_used_again(), "", "friends.dat\n\n", {used_again}, 12, 0, 3.0, save,
       number_used_again()},
      {"group 1's number used again, similarly mis-shaped data squared", number_used_again(), fixall,
       "n\nfriends.dat\n\n", {used_again}, 12, 0, 3.0, save, number_used_again()},
      // 1 3 2 lies past the stop: group 1 is cut, not squared; saving a part is declined.
      {"a late answer, 17 records asked", late_answer(), "", "friends.dat\n17\n", {{stopped}, cut}, 12, 0, 3.0,
       "SAVE\n\n\n", std::nullopt},
      // The count kept for a file that has grown since is not taken as asked:
      // the whole file is read, group 1 gathered (TALK 5 0 4 3 2 1 and group
      // 2's 36 over 12: 51/18), and EXIT's offer saves it in order.
      {"a late answer, a file grown since the settings", late_answer(), grown, "\n\n",
       {{" friends.dat holds 18 records now, where KEBO.STS kept 17: the whole file is read.", read18,
         " Group 1's records, in 2 places of the file, were gathered in the order ego by ego, alters ascending."}},
       18, 0, 51.0 / 18, "", FRIENDS},
      // A one-group network in another order is put in order and saved by EXIT's offer, which says why.
      {"one group shuffled",
       one_group_shuffled(),
       "",
       "friends.dat\n\n",
       {{" KEBO read     6 dyads from  1 group of friends.dat.",
         " Group 1's records were put in the order ego by ego, alters ascending."},
        {" Data file has been changed (records put in order); save new version?   (<CR>=yes)"}},
       6,
       0,
       2.5,
       "",
       std::vector<Row>(FRIENDS.begin(), FRIENDS.begin() + 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"friends.dat", data_file(c.rows)}};
    if (!c.settings.empty()) s.files["KEBO.STS"] = c.settings;
    const std::string describe = c.valid == NO_GROUP ? "" : "DESCRIBE\nM\nn\nTALK\nX\n";
    s.input = c.load + describe + c.save + "EXIT\n\n\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, c.blocks)) << log;
    EXPECT_EQ(log.find("Non-network"), std::string::npos);
    EXPECT_EQ(log.find("converted to square"), std::string::npos);
    EXPECT_EQ(log.find("square data matrix") != std::string::npos, c.load.find("\ny\n") != std::string::npos);
    if (c.valid == NO_GROUP) {
      // The file saved, loaded again, is judged as the file it was saved from.
      expect_saved(r, c.rows, c.saved);
      Session again = s;
      again.files = {{"friends.dat", r.files["friends.dat"]}};
      if (!c.settings.empty()) again.files["KEBO.STS"] = c.settings;
      again.input = c.load + "EXIT\n\n\n";
      const SessionResult r2 = run_session(again);
      EXPECT_TRUE(has_blocks(r2.log(), c.blocks)) << r2.log();
      continue;
    }
    // DESCRIBE M: the usable groups' TALK, as the file means it.
    char valid[120], mean[40];
    std::snprintf(valid, sizeof valid, " Number of valid cases: %6d; number of missing values: %6d; total: %6d",
                  c.valid, c.missing, c.valid + c.missing);
    std::snprintf(mean, sizeof mean, "%.6f", c.mean);
    EXPECT_NE(log.find(valid), std::string::npos) << log;
    const std::size_t at = log.find("\n Mean:");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at + 1, log.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), mean) << line;
    expect_saved(r, c.rows, c.saved);
  }
}

// The same study in the standard order and in another: CREATE TT = TALK
// transposed, STRUCTURE W of the reciprocity effect, MAKE RAW DL of TALK and
// the Bradley-Terry statuses of PECK, then SAVE.
SessionResult commands(const std::vector<Row>& rows) {
  Session s;
  s.files = {{"friends.dat", data_file(rows)},
             {"kebo.mnu", "RECIP   Reciprocated tie" + std::string(29, ' ') + "$$T!\n"}};
  s.input =
      "friends.dat\n\n"
      "CREATE\n\nTT\n$TALK\nT\nEND\n\n\n"
      "STRUCTUR\nW\nFRIEND\nRECIP\n\nX\n"
      "MAKE RAW DL\nn\n\nTALK\n\n"
      "PECK\nTALK\nn\nn\nn\n\n11\n\n"
      "SAVE\n\nEXIT\n\n";
  return run_session(s);
}

// The log without the line that says a group was put in order, and with
// the run's own folder in the main-menu prompt named alike.
std::string without_order_line(std::string log) {
  const std::string line = " Group 2's records were put in the order ego by ego, alters ascending.\n";
  const std::size_t at = log.find(line);
  if (at != std::string::npos) log.erase(at, line.size());
  return std::regex_replace(log, std::regex("[^ \\n]*kebo-session-[A-Za-z0-9]+>"), "FOLDER>");
}

TEST(RecordOrder, AReorderedStudyGivesTheCommandsTheStandardStudysResults) {
  const SessionResult standard = commands(FRIENDS);
  ASSERT_EQ(standard.status, 0) << standard.screen;
  const std::string log = standard.log();
  // The standard study's results, each from an independent computation.
  // CREATE: TT(i,j) = TALK(j,i), by hand from friends.dat; STRUCTURE W:
  // FRIRECIP(i,j) = FRIEND(j,i), by hand.
  std::vector<Row> expected_rows = FRIENDS;
  const int tt[] = {4, 2, 5, 1, 0, 3, 5, 0, 1, 6, 3, 1, 1, 4, 6, 2, 0, 7};
  const int recip[] = {1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
  const std::string saved = standard.files.at("friends.dat");
  EXPECT_TRUE(saved.starts_with("$NVAR:  4\nGroup    Ego      Alter    friend   talk     TT       friRECIP  \n"))
      << saved;
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = saved.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(saved.substr(at, next - at));
  ASSERT_EQ(lines.size(), 20u);
  for (std::size_t k = 0; k < 18; ++k) {
    const Row& r = FRIENDS[k];
    char line[120];
    std::snprintf(line, sizeof line, "%2d %5d %5d %15.7f%15.7f%15.7f%15.7f ", r.group, r.ego, r.alter,
                  static_cast<double>(r.friend_), static_cast<double>(r.talk), static_cast<double>(tt[k]),
                  static_cast<double>(recip[k]));
    EXPECT_EQ(lines[k + 2], line) << k;
  }
  // MAKE RAW: group 2's TALK, row by row (0 6 1 2 for person 4), fields of (7 div 10) + 1 columns.
  EXPECT_EQ(standard.files.at("TALK2.dat"), "0 6 1 2 \n5 0 4 0 \n0 3 0 7 \n1 1 6 0 \n");
  EXPECT_EQ(standard.files.at("TALK1.dat"), "0 5 0 \n4 0 3 \n2 1 0 \n");
  // PECK, Bradley-Terry on group 2: three statuses against person 7 and
  // -2LL 49.16872 on 10 rows of positive weight less 3 (Newton-Raphson on
  // -2 sum TALK(i,j) log(1 / (1 + exp(b_j - b_i))) by hand in Python:
  // statuses 0.5746, 0.2285, 0.0073).
  EXPECT_TRUE(has_blocks(log, {{" Analysis of network number  2"},
                               {" Status for person   1:   0.5746", " Status for person   2:   0.2285",
                                " Status for person   3:   0.0073"}}))
      << log;
  EXPECT_NE(log.find(" -2LH Chi-Sq:    49.16872 at      7 df"), std::string::npos) << log;

  struct Case {
    const char* name;
    std::vector<Row> rows;
  };
  const Case cases[] = {{"group 2 alter by alter", group2_alter_by_alter()}, {"ego 4's records swapped", ego4_swapped()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionResult other = commands(c.rows);
    ASSERT_EQ(other.status, 0) << other.screen;
    EXPECT_EQ(without_order_line(other.log()), without_order_line(log));
    for (const char* file : {"friends.dat", "TALK1.dat", "TALK2.dat", "TALK1.dl", "TALK2.dl"})
      EXPECT_EQ(other.files.at(file), standard.files.at(file)) << file;
  }
}

TEST(RecordOrder, NoCommandBuildsAMatrixFromRecordsInAnotherOrder) {
  // One group whose every record has ego 2, its alters out of order: the
  // data are taken as non-network data and the group is not put in order.
  // Each command that builds the group's matrix from the places of its
  // records refuses it.
  const std::vector<Row> rows = {{1, 2, 3, 1, 4}, {1, 2, 1, 1, 2}, {1, 2, 5, 1, 3}};
  Session s;
  s.files = {{"three.dat", data_file(rows)}};
  s.input =
      "three.dat\n\n"
      "CREATE\n\nTT\n$TALK\nT\nEND\n\n\n"
      "MAKE RAW\nn\n\nTALK\n\n"
      "PECK\nTALK\nn\nn\nn\n\n11\n\n"
      "EXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string refused = " Group 1's records are not the pairs of its persons ego by ego, alters ascending";
  EXPECT_TRUE(has_blocks(r.log(), {{" Non-network data detected."},
                                   {refused + "; no matrix is built from them.",
                                    " Because of error, new variable not saved."},
                                   {refused + "; it is not loaded."},
                                   {refused + "; it is not loaded."}}))
      << r.log();
  EXPECT_EQ(r.files.count("TALK1.dat"), 0u);
  EXPECT_EQ(r.files["three.dat"], data_file(rows));
}

}  // namespace
}  // namespace kebo::testing
