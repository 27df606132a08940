#include "data/pattern_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data_testing.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "support/after_look.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

bool has(const Lines& lines, const std::string& line) {
  const Lines t = testing::trimmed_lines(lines);
  return std::find(t.begin(), t.end(), line) != t.end();
}

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Filein : testing::DataFolder {
  PatternTables t;
  bool descending = true, leftfast = true, ierr = false, poly = true, noprompt = true;
  std::string shortname, filename;
  int dataform = 0, nitems = 0, ngrp = 9, npatterns = 0;
  std::vector<int> maxj = std::vector<int>(17, 0);
  std::string screen;
  Lines log;

  void run(const std::string& typed, bool groups, int mode = 1) {
    ScriptConsole script(typed);
    FILEIN(descending, leftfast, t, shortname, filename, ierr, dataform, nitems, poly, groups, ngrp, npatterns, maxj,
           mode, noprompt);
    groups_out = groups;
    screen = script.screen_text();
    log = script.log_lines();
  }
  bool groups_out = false;
};

TEST_F(Filein, PlainPatternsInTheLayoutChosen) {
  write("pat.dat", "5 3 2 0\n");
  run("2\n\npat.dat\n1\n", false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(nitems, 2);
  EXPECT_EQ(npatterns, 4);
  EXPECT_EQ(dataform, 1);
  EXPECT_EQ(ngrp, 1);
  EXPECT_FALSE(poly);
  EXPECT_FALSE(descending);
  EXPECT_FALSE(noprompt);
  EXPECT_EQ(filename, "pat.dat");
  EXPECT_EQ(t.TOTAL(1), 10.0);
  EXPECT_FALSE(shows(screen, "Enter G if comparing groups"));
  EXPECT_TRUE(shows(screen, " What form are the data in?\n Choose One of the Following:\n"));
  // MODE 1 copies the counts and the name into the log.
  EXPECT_TRUE(has(log, " NUMBER OF ITEMS IN EACH PATTERN"));
  EXPECT_TRUE(has(log, " 2"));
  EXPECT_TRUE(has(log, " Reading  1 groups."));
  EXPECT_TRUE(has(log, "   4"));
  EXPECT_TRUE(has(log, " INPUT FILENAME: pat.dat"));
  // MODE 3 copies nothing of the dialogue (the file-name dialogue echoes its answer).
  run("2\n\npat.dat\n1\n", false, 3);
  EXPECT_EQ(log, (Lines{"  > pat.dat"}));
}

TEST_F(Filein, TheFileReadIsTheOneFoundWhenItsNameWasTyped) {
  // The counts read are those of the file found (5 3 2 0, 10 in all), not
  // of one put at the name since (40 in all).
  write("pat.dat", "5 3 2 0\n");
  write("other.dat", "10 10 10 10\n");
  // Another program puts a file of its own at pat.dat right after the first
  // look at that name (while the layout is still to be asked).
  testing::ChangeAtLook replace("pat.dat", [] { std::filesystem::rename("other.dat", "pat.dat"); });
  run("2\n\npat.dat\n1\n", false);
  EXPECT_TRUE(replace.done());
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.TOTAL(1), 10.0);
}

TEST_F(Filein, ItemCountsAndGroupsAreCheckedAndTheDialogueStartsAgain) {
  // Grouped table: two items, group, frequency; groups 1 and 2.
  write("grp.dat", "0 0 1 4\n0 1 1 3\n1 0 1 2\n1 1 1 1\n0 0 2 1\n0 1 2 1\n1 0 2 1\n1 1 2 1\n");
  const std::string typed =
      "G\n\n"         // groups, and go on past the warning
      "x\n"           // not a number: again
      "G\n\n17\n"     // too many items: again
      "G\n\n12\nR\n"  // 12 items declined: again
      "G\n\n12\nc\n"  // 12 items accepted,
      "2\n"           // but 2 to the 12th patterns for groups exceed 3072: again
      "G\n\n2\n"      // two items
      "0\nmany\n2\n"  // groups outside 1 to 3 and not a number asked again
      "grp.dat\n"
      "\n";  // layout 4 by default
  run(typed, true);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(groups_out);
  EXPECT_EQ(nitems, 2);
  EXPECT_EQ(ngrp, 2);
  EXPECT_EQ(npatterns, 4);
  EXPECT_EQ(dataform, 4);
  EXPECT_EQ(t.TOTAL(1), 10.0);
  EXPECT_EQ(t.TOTAL(2), 4.0);
  EXPECT_TRUE(shows(screen, " Input error....an integer is needed.\n"));
  EXPECT_TRUE(shows(screen, " Too Many items--can only handle up to 16.\n"));
  EXPECT_TRUE(shows(screen, " Too Many Items--Only 10 in this version unless you\n"));
  EXPECT_TRUE(shows(screen, " Too Many Patterns for Current Version (<3072)\n"));
  EXPECT_TRUE(shows(screen, " WARNING:  MAKE SURE FILE IS CORRECT: GROUPING\n"));
}

TEST_F(Filein, PatternCountsAndTheLayoutMenu) {
  write("pat.dat", "0 1 4\n1 1 2\n1 0 1\n");
  const std::string typed =
      "2\nN\n3073\n"   // too many: the dialogue starts again
      "2\nN\n-1\n3\n"  // a negative count asked again
      "pat.dat\n"
      "7\na\n4\n";  // 7 and a letter refused
  run(typed, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(npatterns, 3);
  EXPECT_EQ(dataform, 4);
  EXPECT_EQ(t.TOTAL(1), 7.0);
  EXPECT_TRUE(descending);  // 4, 2, 1
  EXPECT_TRUE(shows(screen, " You can only choose 1, 2, 3, 4, 5, or 6.  Again, \n"));
  EXPECT_TRUE(shows(screen, " Input error\n"));
  // X at the menu, and EXIT at the file name, return with IERR.
  run("2\n\npat.dat\nx\n", false);
  EXPECT_TRUE(ierr);
  run("2\n\nEXIT\n", false);
  EXPECT_TRUE(ierr);
}

TEST_F(Filein, AFailedReadingGoesBackToThePatternQuestion) {
  // Layout 1 needs every pattern: refused, and the pattern question again;
  // then polytomous data with groups are refused at once.
  write("pat.dat", "5 3 2 0\n");
  run("2\nN\n3\npat.dat\n1\n\npat.dat\n1\n", false);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(shows(screen, " Error--must read in all patterns in this format,\n"));
  EXPECT_EQ(npatterns, 4);
  EXPECT_EQ(t.TOTAL(1), 10.0);
  write("bad.dat", "0 0 1 4\n0 1 x 3\n");
  run("G\n\n2\n1\nbad.dat\n4\nP\n", true);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(shows(screen, " Polytymous data not currently supported for multiple groups....sorry.\n"));
}

TEST_F(Filein, PolytomousDataWithoutGroups) {
  write("poly.dat", "1 1 5\n1 2 3\n2 1 4\n2 2 1\n");
  run("2\nP\npoly.dat\n4\n", false);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(poly);
  EXPECT_EQ(npatterns, 4);
  EXPECT_EQ(maxj[1], 2);
  EXPECT_EQ(t.INPAT(1, 4), 4);
  EXPECT_EQ(t.TOTAL(1), 13.0);
}

}  // namespace
}  // namespace kebo
