#include <gtest/gtest.h>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

std::string slot80(std::string text) {
  text.resize(80, ' ');
  return text;
}

// A first data file: the count line, a names line, and one complete group
// of 4 persons with two variables.
const std::string STUDY =
    "$NVAR:  2\n"
    "Group Ego Alter like trust\n"
    "1 1 2 1 0.5\n1 1 3 0 1.5\n1 1 4 1 2\n"
    "1 2 1 1 3\n1 2 3 0 4\n1 2 4 1 5\n"
    "1 3 1 1 6\n1 3 2 0 7\n1 3 4 1 8\n"
    "1 4 1 1 9\n1 4 2 0 10\n1 4 3 1 11\n";

// The same file as SAVE writes it: fixed columns (I2,1X,I5,1X,I5,1X,2F15.7,1X)
// after a names line of A9 fields.
const std::string STUDY_SAVED =
    "$NVAR:  2\n"
    "Group    Ego      Alter    like     trust     \n"
    " 1     1     2       1.0000000      0.5000000 \n"
    " 1     1     3       0.0000000      1.5000000 \n"
    " 1     1     4       1.0000000      2.0000000 \n"
    " 1     2     1       1.0000000      3.0000000 \n"
    " 1     2     3       0.0000000      4.0000000 \n"
    " 1     2     4       1.0000000      5.0000000 \n"
    " 1     3     1       1.0000000      6.0000000 \n"
    " 1     3     2       0.0000000      7.0000000 \n"
    " 1     3     4       1.0000000      8.0000000 \n"
    " 1     4     1       1.0000000      9.0000000 \n"
    " 1     4     2       0.0000000     10.0000000 \n"
    " 1     4     3       1.0000000     11.0000000 \n";

const std::string REPORT_12 = " KEBO read    12 dyads from  1 groups.";

SessionResult new_user() {
  return run_session(Session{.input = "study.dat\n\nLIST\nSAVE\n\nEXIT\n\n", .files = {{"study.dat", STUDY}}});
}

TEST(DataFiles, ANewUserReadsListsAndSavesAFile) {
  SessionResult r = new_user();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.screen, {{" Data file? (Include extension if other than DAT)"},
                                    {" >  Enter number of cases if known; if not, enter <CR>",
                                     " ?  Reading in data...", "/", REPORT_12}}));
  EXPECT_NE(r.screen.find(">LIKE\nTRUST\n"), std::string::npos);  // LIST after the prompt
  EXPECT_TRUE(has_blocks(r.log(), {{"  > study.dat"},
                                   {" Reading  2 variables.", REPORT_12},
                                   {slot80("Add diagonals to file?"), "  ?  ",
                                    " Changed file saved; old given .bak extension."},
                                   {" Session ended relatively normally"}}));
  // No change since the load: EXIT asks nothing about saving.
  EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);
  EXPECT_EQ(r.files["study.BAK"], STUDY);
  EXPECT_EQ(r.files["study.dat"], STUDY_SAVED);
  // The settings name the file with its record lines and variables.
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "study.dat";
              DATASET.NRECREAD = 12;
              DATASET.NVARREAD = 2;
            }));
}

TEST(DataFiles, TheNextRunIsOfferedTheFileOfTheSettings) {
  SessionResult first = new_user();
  Session s;
  s.files = {{"KEBO.STS", first.files["KEBO.STS"]}, {"study.dat", first.files["study.dat"]}};
  s.input = "\n\nLIST\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string offer = " Press <CR> to read in    12 cases; otherwise enter a different number";
  EXPECT_TRUE(has_blocks(r.screen, {{" Load data file study.dat?", " (Y or <CR> to load, N to choose new file)?",
                                     " ? " + offer, " ?  Reading in data...", "/", " ", REPORT_12}}));
  EXPECT_TRUE(has_blocks(r.log(), {{" Load data file study.dat?  ", offer}, {REPORT_12}}));
  EXPECT_EQ(r.screen.find("Number of variables"), std::string::npos);  // the count line tells
  EXPECT_NE(r.screen.find(">LIKE\nTRUST\n"), std::string::npos);
  EXPECT_EQ(r.files["study.dat"], STUDY_SAVED);  // read back, not rewritten
}

TEST(DataFiles, AShortGroupIsSquaredAndExitOffersToSaveIt) {
  const std::string text =
      "$NVAR:  1\n"
      "Group Ego Alter tie\n"
      "1 1 2 5\n1 1 3 6\n1 2 1 7\n1 3 1 8\n1 3 2 9\n";  // the pair (2,3) is missing
  Session s;
  s.files = {{"short.dat", text}};
  s.input = "short.dat\n\ny\nn\nEXIT\n\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{" KEBO read     5 dyads from  1 groups.", " Number of rows of data for group # 1 does not match group size.",
        slot80("Do you want to have KEBO try to turn this into a square data matrix?"), "  ? y",
        slot80("Do you want to do this with any other similarly mis-shaped data?"), "  ? n"},
       {" Data file has been changed; save new version?   (<CR>=yes)", "  ?  ",
        " Changed file saved; old given .bak extension.", " Session ended relatively normally"}}));
  EXPECT_EQ(r.files["short.BAK"], text);
  EXPECT_EQ(r.files["short.dat"],
            "$NVAR:  1\n"
            "Group    Ego      Alter    tie       \n"
            " 1     1     2       5.0000000 \n"
            " 1     1     3       6.0000000 \n"
            " 1     2     1       7.0000000 \n"
            " 1     2     3     -99.0000000 \n"
            " 1     3     1       8.0000000 \n"
            " 1     3     2       9.0000000 \n");
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "short.dat";
              DATASET.NRECREAD = 6;  // the lines written
              DATASET.NVARREAD = 1;
            }));
}

TEST(DataFiles, AnIdentifierAboveTenThousandSendsTheRunBackToTheQuestion) {
  Session s;
  s.files = {{"big.dat", "$NVAR:  1\nGroup Ego Alter tie\n1 1 10001 5\n1 10001 1 6\n"}};
  s.input = "big.dat\n\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read     2 dyads from  1 groups.",
                                    " Unable to fix individual numbering system.",
                                    " This is an unanticipated programming error.",
                                    " because some id numbers > 10,000.",
                                    " Data file? (Include extension if other than DAT)", "  > $NONE"},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(r.files["big.dat"], s.files["big.dat"]);
}

TEST(DataFiles, ReadingStoppedEarlyIsNotOfferedForSaving) {
  // A squared group in a load that ended at an unreadable record.
  const std::string text = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 1 3 6\n1 2 1 7\n1 3 x 8\n";
  Session s;
  s.files = {{"bad.dat", text}, {"KEBO.STS", settings_file([] { MAINOPTS.FIXALL = true; })}};
  s.input = "n\nbad.dat\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" recnum, group, ego, alter", " 4 1 3 0", " Surprised by End of File",
                                    " KEBO read     3 dyads from  1 groups."},
                                   {" Group # 1 converted to square."},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);
  EXPECT_EQ(r.files["bad.dat"], text);
  EXPECT_EQ(r.files.count("bad.BAK"), 0u);
}

}  // namespace
}  // namespace kebo::testing
