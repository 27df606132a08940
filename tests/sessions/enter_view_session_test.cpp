// ENTER, SET, CHECK, VIEW and IMPORT as a user meets them: keyword lines and
// the settings file they leave, the two named simplex settings, the table of
// chosen variables, and matrix files imported, saved and loaded back.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string E110 = numbered_line(110, "Command not recognized.");
const std::string E113 = numbered_line(113, "This command requires an active data file.");

// Two square groups of two persons and a group 3 of one record, which the
// data check eliminates when it is not squared.
const std::string TWELVE =
    "$NVAR: 12\n"
    "Group Ego Alter A B C D E F G H I J K L\n"
    "1 1 2 1 -5 25000000000 0 1 1 1 1 1 1 0.05 1\n"
    "1 2 1 2 120 1 0 2 2 2 2 2 2 0.01 2\n"
    "2 3 4 3 7 2 0 3 3 3 3 3 3 0.02 3\n"
    "2 4 3 4 0 3 0 4 4 4 4 4 4 0.03 -99\n"
    "3 5 6 9 9 9 9 9 9 9 9 9 9 9 9\n";

// A run on fix.dat (the number of cases not given, group 3 not squared).
SessionResult on_fixture(const std::string& data, const std::string& typed) {
  Session s;
  s.files = {{"fix.dat", data}};
  s.input = "fix.dat\n\nn\n" + typed + "EXIT\n\n";
  return run_session(s);
}

// The settings a run left in KEBO.STS, read into the option groups.
void read_left_settings(const SessionResult& r) {
  auto it = r.files.find(SETTINGS_FILE);
  ASSERT_NE(it, r.files.end());
  std::istringstream in(it->second);
  reset_all_options();
  EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
}

TEST(EnterSession, KeywordLinesLeaveTheSettingsTheRulesGive) {
  const std::string typed =
      "ENTER NO BEEP\n"  // at the main menu: BEEP off, back at once
      "ENTER\n"
      "NOT\n"                // sense word alone: no change, no error
      "NO NOT BEEP\n"        // on
      "NOT NOT BEEP\n"       // off: NOT counted once
      "FIXED BEEP\n"         // fixed rule, BEEP off
      "NOT FIXED\n"          // variable rule
      "NOINFIN SYMMETRIC\n"  // infinite estimates kept (INFOPT 1), SYMMETRIC off
      "SHOW BEEP WARN\ny\nn\n"
      "DROP_VAR\n"
      "CONFIDENCE\n"   // with DROP_VAR on: DROP_VAR off
      "CHANGE\n"       // accepted, nothing changes
      "$LIST\n\n"      // the keywords (one page pause), then error 110
      "EXIT\n"         // EXIT first: unmatched, one error 110
      " EXIT\n"        // the same after a blank
      "FROB\n"         // unknown
      "CONSTANTINO\n"  // 11 characters
      "BEEP SAVE DONE\n";
  SessionResult r = on_fixture(TWELVE, typed);
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  const std::string no_frob = " No match found for " + padded("FROB", 45);
  EXPECT_TRUE(
      has_blocks(log, {{"  > NO BEEP", "  ", " *** MAIN MENU ***"},
                       {" Type Done to exit back to main menu.", "  > NOT", "  > NO NOT BEEP"},
                       {"  > SHOW BEEP WARN", " If you want to change this, go ahead.", "  ? y",
                        " If you want to change this, go ahead.", "  ? n"},
                       {"  > CONFIDENCE", " Turning off removal of unidentified variables.", "  > CHANGE", "  > $LIST",
                        " ", E110, "  > EXIT", E110, "  >  EXIT", E110, "  > FROB", E110, no_frob, E110},
                       {"  > CONSTANTINO", " A word exceeds the maximum number of characters,  10",
                        " Serious Input Error. Try again.", E110, "  > BEEP SAVE DONE", "  ", " *** MAIN MENU ***"}}));
  // The "Type Done" line only for ENTER without a tail.
  EXPECT_EQ(log.find(" Type Done"), log.rfind(" Type Done"));
  read_left_settings(r);
  EXPECT_TRUE(MAINOPTS.BEEP);
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_EQ(GLMOPTS.INFOPT, 1);
  EXPECT_FALSE(MAINOPTS.SYMMETRIC);
  EXPECT_FALSE(INVOPTS.WARN);
  EXPECT_TRUE(MAINOPTS.CONFIDENCE);
  EXPECT_FALSE(MAINOPTS.DROP_VAR);
  reset_all_options();
}

TEST(EnterSession, CheckShowsAndSetChangesTheSimplexSettings) {
  const std::string typed =
      "CHECK DS_TOL\n"
      "CHECK DS_ITER\n"
      "SET DS_ITER\n500\n"
      "CHECK DS_ITER\n"
      "SET DS_ITER\n-5\n"  // refused: 500 kept
      "CHECK DS_ITER\n"
      "SET\n\n"     // nothing said: error 110, the file still rewritten
      "CHECK DS\n"  // too short to split: the prompt, then DS
      "DS\n";
  SessionResult r = on_fixture(TWELVE, typed);
  EXPECT_EQ(r.status, 0);
  // 1E-11 held in single precision is 9.99999996E-12: 18 decimals by hand.
  EXPECT_TRUE(has_blocks(r.log(), {{"  > DS_TOL", " Current default for DS_TOL              0.000000000010000000"},
                                   {"  > DS_ITER", " Current default for DS_ITER                   3000"},
                                   {"  > DS_ITER", " Current default for DS_ITER                   3000",
                                    " New value of DS_ITER", "  ? 500"},
                                   {"  > DS_ITER", " Current default for DS_ITER                    500"},
                                   {"  > DS_ITER", " Current default for DS_ITER                    500",
                                    " New value of DS_ITER", "  ? -5",
                                    " The number must be positive; the current value is kept."},
                                   {"  > DS_ITER", " Current default for DS_ITER                    500"},
                                   {" You must say something!", E110, "  ", " *** MAIN MENU ***"},
                                   {"  > DS", E110, " No match found for " + padded("DS", 45), E110}}));
  read_left_settings(r);
  EXPECT_EQ(SIMPOPTS.DS_ITER, 500);
  reset_all_options();
}

TEST(ViewSession, TwelveVariablesInTwoBlocksOverTheUsableGroups) {
  // Group 3 is not usable: its record is not listed. Each column is sized
  // over the values it lists, L's missing value left out (by hand):
  // A, E..J up to 4: D 1, PRE 1, POST 7; B -5..120: D 4, PRE 4, POST 4;
  // C up to 2.5e10: D 11, shown divided by 10**2 with no decimals; D all
  // zeros: C's D, so also divided by 10**2; K up to 0.05: D 0, no integer
  // digit, 8 decimals; L up to 3: PRE 1, POST 7, the missing value a point.
  SessionResult r = on_fixture(TWELVE, "VIEW\nA B C D E F G H I J K L\n");
  EXPECT_EQ(r.status, 0);
  const std::string ones = " 1.0000000 1.0000000 1.0000000 1.0000000 1.0000000 1.0000000";
  const std::vector<std::string> first = {
      " Values / 10**                             2         2",
      " Grp  Ego  Alter       A         B         C         D         E         F         G         H         I"
      "         J",
      "   1    1    2 1.0000000   -5.0000 250000000         0" + ones,
      "   1    2    1 2.0000000  120.0000         0         0" +
          std::string(" 2.0000000 2.0000000 2.0000000 2.0000000 2.0000000 2.0000000"),
      "   2    3    4 3.0000000    7.0000         0         0" +
          std::string(" 3.0000000 3.0000000 3.0000000 3.0000000 3.0000000 3.0000000"),
      "   2    4    3 4.0000000    0.0000         0         0" +
          std::string(" 4.0000000 4.0000000 4.0000000 4.0000000 4.0000000 4.0000000"),
      " Grp  Ego  Alter       K         L",
      "   1    1    2 .05000000 1.0000000",
      "   1    2    1 .01000000 2.0000000",
      "   2    3    4 .02000000 3.0000000",
      "   2    4    3 .03000000         .",
      "  ",
      " *** MAIN MENU ***"};
  EXPECT_TRUE(has_blocks(r.log(), {first}));
  EXPECT_TRUE(has_blocks(r.screen, {std::vector<std::string>(first.begin() + 1, first.end())}));
}

TEST(ViewSession, TooManyDigitsReachTheScreenAndEndTheTable) {
  const std::string data =
      "$NVAR:  2\nGroup Ego Alter X T\n1 1 2 5 0.0001\n1 2 1 6 0.0005\n2 3 4 7 0.0003\n2 4 3 8 0.0002\n";
  SessionResult r = on_fixture(data, "VIEW\nX T\n");
  // T up to 0.0005: D -2, 10 decimals, too many for the field of 9.
  EXPECT_TRUE(has_blocks(r.log(), {{"  > X T", " Too many digits for current output", "  ", " *** MAIN MENU ***"}}));
  EXPECT_NE(r.screen.find(" Too many digits for current output\n"), std::string::npos);
  EXPECT_EQ(r.log().find(" Grp  Ego  Alter"), std::string::npos);
  // Leaving the variable question returns to the main menu.
  r = on_fixture(data, "VIEW\nEXIT\n");
  EXPECT_TRUE(has_blocks(r.log(), {{"  > EXIT", "  ", " *** MAIN MENU ***"}}));
}

TEST(ViewSession, ExitAtAPageBreakLeavesTheListingForTheMainMenu) {
  // One group of six persons: 30 records, X = the record's number. Without a
  // terminal a page is 25 lines, so the listing pauses after 24: the header
  // and 23 records (by hand). X up to 30: D 2, PRE 2, POST 6.
  std::string data = "$NVAR:  1\nGroup Ego Alter X\n";
  int r = 0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      if (i != j) data += "1 " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(++r) + "\n";
  SessionResult left = on_fixture(data, "VIEW\nX\nEXIT\nLIST\n");
  EXPECT_EQ(left.status, 0);
  const std::string said = " VIEW left at EXIT: 23 of 30 records listed.";
  EXPECT_TRUE(has_blocks(left.log(), {{"   1    5    3 23.000000", said, "  ", " *** MAIN MENU ***"}})) << left.log();
  EXPECT_EQ(left.log().find("   1    5    4"), std::string::npos);  // record 24, (5, 4), is not listed
  EXPECT_TRUE(has_blocks(left.screen, {{"   1    5    3 23.000000", " Press <CR> to continue...", said}}));
  EXPECT_NE(left.screen.find(">X\n  \n"), std::string::npos);  // LIST after it, at the main menu
  EXPECT_EQ(left.log().find("Data file has been changed"), std::string::npos);  // nothing changed
  EXPECT_EQ(left.files["fix.dat"], data);

  // Enter at the pause lists the rest and says nothing of leaving.
  SessionResult whole = on_fixture(data, "VIEW\nX\n\n");
  EXPECT_TRUE(has_blocks(whole.log(), {{"   1    6    5 30.000000", "  ", " *** MAIN MENU ***"}}));
  EXPECT_EQ(whole.log().find("VIEW left"), std::string::npos);
}

// Matrix files of two variables over groups 1 and 3 (net2.dat and tie2.dat
// missing), diagonals present.
const std::map<std::string, std::string> MATRICES = {{"net1.dat", "9 1 2\n3 8 4\n5 6 7\n"},
                                                     {"net3.dat", "11 7\n8 12\n"},
                                                     {"tie1.dat", "0 10 20\n30 0 40\n50 60 0\n"},
                                                     {"tie3.dat", "0 70\n80 0\n"}};

TEST(ImportSession, SeriesImportAppendSaveAndLoadBack) {
  Session s;
  s.files = MATRICES;
  s.input =
      "$NONE\n"
      "IMPORT\nout\ny\nnet\n3\n\ny\n"     // series net1..net3, diagonals kept
      "IMPORT\nout\nA\ny\ntie\n3\n\ny\n"  // tie appended
      "SAVE\ny\n"                         // with the self-pair records
      "EXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" No file found corresponding to net2.dat"},
                                   {" Do you wish to replace the current data file (R/default) or Append (A) to it?"},
                                   {" No file found corresponding to tie2.dat"},
                                   {" New data file saved to out.dat."}}));
  // The records as the matrices give them, persons numbered on from group 1
  // to group 3, each person's own values in the self-pair records.
  const std::string expected =
      "$NVAR:  2\n"
      "Group    Ego      Alter    net      tie       \n"
      " 1     1     1       9.0000000      0.0000000 \n"
      " 1     1     2       1.0000000     10.0000000 \n"
      " 1     1     3       2.0000000     20.0000000 \n"
      " 1     2     1       3.0000000     30.0000000 \n"
      " 1     2     2       8.0000000      0.0000000 \n"
      " 1     2     3       4.0000000     40.0000000 \n"
      " 1     3     1       5.0000000     50.0000000 \n"
      " 1     3     2       6.0000000     60.0000000 \n"
      " 1     3     3       7.0000000      0.0000000 \n"
      " 3     4     4      11.0000000      0.0000000 \n"
      " 3     4     5       7.0000000     70.0000000 \n"
      " 3     5     4       8.0000000     80.0000000 \n"
      " 3     5     5      12.0000000      0.0000000 \n";
  ASSERT_EQ(r.files.count("out.dat"), 1U);
  EXPECT_EQ(r.files.at("out.dat"), expected);

  // A new run loads the saved file, lists it and saves it again unchanged.
  Session again;
  again.files = r.files;
  again.files.erase(r.log_name);
  again.input = "\n\nVIEW\nNET TIE\nSAVE\ny\nEXIT\n\n";
  SessionResult back = run_session(again);
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(has_blocks(back.log(), {{" KEBO read     8 dyads from  2 groups of out.dat."},
                                      {" Grp  Ego  Alter     net       tie", "   1    1    2 1.0000000 10.000000",
                                       "   1    1    3 2.0000000 20.000000", "   1    2    1 3.0000000 30.000000",
                                       "   1    2    3 4.0000000 40.000000", "   1    3    1 5.0000000 50.000000",
                                       "   1    3    2 6.0000000 60.000000", "   3    4    5 7.0000000 70.000000",
                                       "   3    5    4 8.0000000 80.000000"}}));
  EXPECT_EQ(back.files.at("out.dat"), expected);
  // The backup is the old file itself, renamed.
  EXPECT_EQ(back.files.at("out.BAK"), expected);
}

TEST(ImportSession, SingleModeErrorsAndRefusals) {
  Session s;
  s.files = {{"a.txt", "0 4\n5 0\n"},
             {"big.txt", "0 1 1\n1 0 1\n1 1 0\n"},
             {"bad.txt", "0 12.5\n3 0\n"},
             {"tab.txt", "0\t1\n3 0\n"}};
  s.input =
      "$NONE\n"
      "IMPORT\nx\n\n\n\nbad.txt\n"                   // 12.5: error 186, nothing imported
      "IMPORT\nx\n\n\n\ntab.txt\n"                   // a TAB: the same
      "VIEW\n"                                       // still no data
      "IMPORT\ny2\n\n\n\na.txt\n\ny\n\n\nbig.txt\n"  // the second variable is larger: 171, 179
      "IMPORT\nz\nR\nn\n"                            // replacement declined
      "SAVE\n\n"                                     // the first variable, under y2.dat
      "IMPORT\nm\nR\ny\n\n\n\na.txt\n\n\n-9\n"       // a whole single import with its missing value
      "EXIT\n\nn\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string e186 = numbered_line(
      186, "Unable to read data file.  Look for paragraph or tab marks and replace with space and line returns.");
  EXPECT_TRUE(
      has_blocks(r.log(), {{e186},
                           {e186},
                           {E113},
                           {numbered_line(171, "Fatal Error:  Network differs in size from first for this group."),
                            " big.txt (group 1) is a network of 3 persons; group 1 of the data has 2; the variable is "
                            "not imported.",
                            numbered_line(179, "Miscellaneous File Error.")},
                           {" Doing this will erase current data file!",
                            " The data in memory (1 variable in 1 group) have changes that are not saved; they are "
                            "lost when the data are replaced, unless saved first.",
                            " Proceed? (Y-default/N)", "  ? n"},
                           {" New data file saved to y2.dat."},
                           {" Enter the missing value for all data now.", " (You must enter something!)",
                            " Missing value set to :   -9"}}));
  // The failed and declined imports left no name of theirs behind.
  EXPECT_EQ(r.files.count("x.dat"), 0U);
  EXPECT_EQ(r.files.count("z.dat"), 0U);
  ASSERT_EQ(r.files.count("y2.dat"), 1U);
  EXPECT_EQ(r.files.at("y2.dat"),
            "$NVAR:  1\n"
            "Group    Ego      Alter    a         \n"
            " 1     1     2       4.0000000 \n"
            " 1     2     1       5.0000000 \n");
  auto it = r.files.find(SETTINGS_FILE);
  ASSERT_NE(it, r.files.end());
  std::istringstream in(it->second);
  DATAOPTS.reset();
  read_settings(in);
  EXPECT_EQ(DATAOPTS.MISSVAL, -9.0);
  DATAOPTS.reset();
}

}  // namespace
}  // namespace kebo::testing
