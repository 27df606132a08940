#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/dyadstore.h"
#include "options.h"
#include "support/late_answer_study.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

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

const std::string REPORT_12 = " KEBO read    12 dyads from  1 group of study.dat.";

SessionResult new_user() {
  return run_session(Session{.input = "study.dat\n\nLIST\nSAVE\n\nEXIT\n\n", .files = {{"study.dat", STUDY}}});
}

TEST(DataFiles, ANewUserReadsListsAndSavesAFile) {
  SessionResult r = new_user();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.screen, {{" Data file? (Include extension if other than DAT)"},
                                    {" >  Enter number of cases if known; if not, enter <CR>", " ?  Reading in data...",
                                     "/", REPORT_12}}));
  EXPECT_NE(r.screen.find(">LIKE\nTRUST\n"), std::string::npos);  // LIST after the prompt
  EXPECT_TRUE(has_blocks(
      r.log(), {{"  > study.dat"},
                {" Reading  2 variables.", REPORT_12},
                {padded("Add diagonals to file?", 80), "  ?  ",
                 " Changed file saved to study.dat; old given .bak extension: study.BAK."},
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

TEST(DataFiles, ASaveWithoutANamesLineSaysWhichNamesItDoesNotKeep) {
  // A file without a names line is saved without one, as it was read: read
  // back, its variables are Var001, Var002, ... again. A name that is not its
  // variable's name then (a variable made, a variable moved up by a DROP) is
  // said, by SAVE and by EXIT's save; a save that loses no name says nothing.
  const std::string unnamed = "$NVAR:  2\n1 1 2 1 5\n1 2 1 0 6\n";
  struct Case {
    const char* what;
    std::string typed;
    std::string line;  // "" for none
    std::string head;  // the saved file's first lines
  };
  const std::string made = "CREATE\n\nsev\nK7\nEND\n\n\n";
  const std::vector<Case> cases = {
      {"nothing changed", "SAVE\n\n", "", "$NVAR:  2\n 1     1     2       1.0000000      5.0000000 \n"},
      {"a variable made", made + "SAVE\n\n",
       " u.dat has no names line, as the file read had none: read back, its variables are called Var001 to Var003, "
       "so the name sev is not kept.",
       "$NVAR:  3\n 1     1     2 "},
      {"a variable made, EXIT's save", made,
       " u.dat has no names line, as the file read had none: read back, its variables are called Var001 to Var003, "
       "so the name sev is not kept.",
       "$NVAR:  3\n 1     1     2 "},
      {"the first variable dropped", "DROP\nVar001\nSAVE\n\n",
       " u.dat has no names line, as the file read had none: read back, its variable is called Var001, so the name "
       "Var002 is not kept.",
       "$NVAR:  1\n 1     1     2       5.0000000 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionResult r = run_session(Session{.input = "u.dat\n\n" + c.typed + "EXIT\n\n\n", .files = {{"u.dat", unnamed}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.files["u.dat"].starts_with(c.head)) << r.files["u.dat"];
    if (c.line.empty()) {
      EXPECT_EQ(r.log().find("has no names line"), std::string::npos) << r.log();
      continue;
    }
    EXPECT_TRUE(has_blocks(r.log(), {{" Changed file saved to u.dat; old given .bak extension: u.BAK.", c.line}}))
        << r.log();
    EXPECT_NE(r.screen.find(c.line + "\n"), std::string::npos);
  }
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
      {{" KEBO read     5 dyads from  1 group of short.dat.", " Number of rows of data for group # 1 does not match group size.",
        padded("Do you want to have KEBO try to turn this into a square data matrix?", 80), "  ? y",
        padded("Do you want to do this with any other similarly mis-shaped data?", 80), "  ? n"},
       {" Data file has been changed; save new version?   (<CR>=yes)", "  ?  ",
        " Changed file saved to short.dat; old given .bak extension: short.BAK.",
        " Session ended relatively normally"}}));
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
  s.input = "big.dat\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  // The record's line and the limit, on the screen and in the log, before
  // anything is asked or loaded; not a programming error.
  const std::string why = " Line 3 of the data file holds a record of ego 1 and alter 10001 (group 1), but person "
                          "identifiers run from 1 to 10000.";
  const std::string refused = " The data file big.dat is not loaded: correct line 3 and load it again.";
  EXPECT_TRUE(has_blocks(r.log(), {{why, refused, " Data file? (Include extension if other than DAT)", "  > $NONE"},
                                   {" Session ended relatively normally"}}));
  EXPECT_NE(r.screen.find(why + "\n" + refused + "\n"), std::string::npos) << r.screen;
  EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
  EXPECT_EQ(r.log().find("programming error"), std::string::npos);
  EXPECT_EQ(r.files["big.dat"], s.files["big.dat"]);
}

TEST(DataFiles, AFileRefusedAtAnUnreadableRecordIsNeitherLoadedNorOfferedForSaving) {
  // A word where an alter is due: the file is refused at its line, before
  // anything is asked; nothing of it is loaded, squared or saved.
  const std::string text = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 1 3 6\n1 2 1 7\n1 3 x 8\n";
  Session s;
  s.files = {{"bad.dat", text}, {"KEBO.STS", settings_file([] { MAINOPTS.FIXALL = true; })}};
  s.input = "n\nbad.dat\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Line 6 of the data file holds x where an alter is due: a data file numbers its "
                                    "persons; number the persons 1 to 10000 (one number for each code, no number in "
                                    "two groups) and load the file again.",
                                    " The data file bad.dat is not loaded: correct line 6 and load it again."},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
  EXPECT_EQ(r.log().find("converted to square"), std::string::npos);
  EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);
  EXPECT_EQ(r.files["bad.dat"], text);
  EXPECT_EQ(r.files.count("bad.BAK"), 0u);
}

// The short group of one missing pair, and the same file as saved after
// squaring.
const std::string SHORT =
    "$NVAR:  1\n"
    "Group Ego Alter tie\n"
    "1 1 2 5\n1 1 3 6\n1 2 1 7\n1 3 1 8\n1 3 2 9\n";  // the pair (2,3) is missing
const std::string SHORT_SQUARED =
    "$NVAR:  1\n"
    "Group    Ego      Alter    tie       \n"
    " 1     1     2       5.0000000 \n"
    " 1     1     3       6.0000000 \n"
    " 1     2     1       7.0000000 \n"
    " 1     2     3     -99.0000000 \n"
    " 1     3     1       8.0000000 \n"
    " 1     3     2       9.0000000 \n";
const std::string CHANGED = " Data file has been changed; save new version?   (<CR>=yes)";

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DataFiles, NewOffersToSaveChangedDataAsExitDoes) {
  struct Case {
    const char* answer;        // to NEW's offer
    std::string file, backup;  // short.dat and short.BAK afterwards ("" for none)
    std::string after_answer;  // the log line after the echo of the answer
    int lines;                 // settings item 10
  };
  const Case cases[] = {
      {"n", SHORT, "", "  Changes erased....", 5},
      {"", SHORT_SQUARED, SHORT, " Changed file saved to short.dat; old given .bak extension: short.BAK.", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Session s;
    s.files = {{"short.dat", SHORT}};
    // Square the short group, then NEW, no data, and EXIT: the empty store
    // is neither offered nor written.
    s.input = "short.dat\n\ny\nn\nNEW\n" + std::string(c.answer) + "\n$NONE\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        has_blocks(r.log(), {{CHANGED, "  ? " + std::string(c.answer).append(c.answer[0] ? "" : " "), c.after_answer},
                             {" Data file? (Include extension if other than DAT)", "  > $NONE"},
                             {" Session ended relatively normally"}}));
    EXPECT_EQ(count_of(r.log(), CHANGED), 1);
    EXPECT_EQ(r.files["short.dat"], c.file);
    EXPECT_EQ(r.files.count("short.BAK"), c.backup.empty() ? 0u : 1u);
    if (!c.backup.empty()) {
      EXPECT_EQ(r.files["short.BAK"], c.backup);
    }
    EXPECT_EQ(r.files["KEBO.STS"], settings_file([&] {
                DATASET.DATANAME = "short.dat";
                DATASET.NRECREAD = c.lines;
                DATASET.NVARREAD = 1;
              }));
  }
}

TEST(DataFiles, AFileLoadedAfterNewStartsUnchanged) {
  // A changed store given up at NEW, then another file read: EXIT has
  // nothing to offer, and neither file is rewritten.
  Session s;
  s.files = {{"short.dat", SHORT}, {"study.dat", STUDY}};
  s.input = "short.dat\n\ny\nn\nNEW\nn\nstudy.dat\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{CHANGED, "  ? n", "  Changes erased...."},
                                   {"  > study.dat"},
                                   {REPORT_12},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(count_of(r.log(), CHANGED), 1);
  EXPECT_EQ(r.files["short.dat"], SHORT);
  EXPECT_EQ(r.files["study.dat"], STUDY);
  EXPECT_EQ(r.files.count("short.BAK") + r.files.count("study.BAK"), 0u);
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "study.dat";
              DATASET.NRECREAD = 12;
              DATASET.NVARREAD = 2;
            }));
}

TEST(DataFiles, OnlySelfPairRecordsOfTheFileReadAreSaved) {
  // The settings say self-pair values are kept, and an earlier file had
  // them for persons 1 and 2; the file saved has one for person 2 only.
  Session s;
  s.files = {{"KEBO.STS", settings_file([] { DATASET.DIAGPRESERVED = true; })},
             {"diag.dat", "$NVAR:  1\n1 1 1 7\n1 1 2 1\n1 2 1 2\n1 2 2 8\n"},
             {"some.dat", "$NVAR:  1\n1 1 2 12\n1 1 3 13\n1 2 1 21\n1 2 2 5\n1 2 3 23\n1 3 1 31\n1 3 2 32\n"}};
  s.input = "n\ndiag.dat\n\nNEW\nsome.dat\n\nSAVE\ny\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["some.dat"],
            "$NVAR:  1\n"
            " 1     1     1     -99.0000000 \n"
            " 1     1     2      12.0000000 \n"
            " 1     1     3      13.0000000 \n"
            " 1     2     1      21.0000000 \n"
            " 1     2     2       5.0000000 \n"
            " 1     2     3      23.0000000 \n"
            " 1     3     1      31.0000000 \n"
            " 1     3     2      32.0000000 \n"
            " 1     3     3     -99.0000000 \n");
  EXPECT_EQ(r.files["diag.dat"], s.files["diag.dat"]);
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "some.dat";
              DATASET.NRECREAD = 9;
              DATASET.NVARREAD = 1;
              DATASET.DIAGPRESERVED = true;
            }));
}

TEST(DataFiles, AnIdentifierBelowOneIsRefusedLikeOneAboveTenThousand) {
  // (2,0) would stand in for the missing pair (2,3).
  Session s;
  s.files = {{"zero.dat", "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 1 3 6\n1 2 1 7\n1 2 0 9\n1 3 1 8\n1 3 2 9\n"}};
  s.input = "zero.dat\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(), {{" Line 6 of the data file holds a record of ego 2 and alter 0 (group 1), but person identifiers start "
                 "at 1.",
                 " The data file zero.dat is not loaded: correct line 6 and load it again.",
                 " Data file? (Include extension if other than DAT)", "  > $NONE"},
                {" Session ended relatively normally"}}));
  EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
  EXPECT_EQ(r.files["zero.dat"], s.files["zero.dat"]);
  EXPECT_EQ(r.files.count("zero.BAK"), 0u);
  // The file is not loaded: the settings name no file, as before the load.
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {}));
}

TEST(DataFiles, TheNamesFileIsFoundByTheRootBeforeTheFirstPoint) {
  Session s;
  s.files = {{"study.v2.dat", STUDY}, {"study.NAM", "1 1 Ann\n1 2 Bob\n1 3 Cy\n1 4 Di\n"}};
  s.input = "study.v2.dat\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read    12 dyads from  1 group of study.v2.dat.", " Loading names file...."}}));
  EXPECT_EQ(r.log().find("ERROR #177"), std::string::npos);
  EXPECT_EQ(r.files["study.v2.dat"], STUDY);
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "study.v2.dat";
              DATASET.NRECREAD = 12;
              DATASET.NVARREAD = 2;
            }));
}

// The settings a run writes after reading study.dat whole (items 10 and 14
// as given).
std::string study_settings(int lines, int variables) {
  return settings_file([&] {
    DATASET.DATANAME = "study.dat";
    DATASET.NRECREAD = lines;
    DATASET.NVARREAD = variables;
  });
}

TEST(DataFiles, TheFilesCountsAreKeptAcrossRunsThatReadNoFile) {
  Session s;
  s.files = {{"KEBO.STS", study_settings(12, 2)}, {"study.dat", STUDY}};
  s.input = "n\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["KEBO.STS"], study_settings(12, 2));
}

TEST(DataFiles, AVariableCountOfZeroIsNeverOffered) {
  // A file without a count line, and settings that know no variable count:
  // the number is asked for; no answer goes back to the data-file question.
  const std::string plain =
      "1 1 2 1 0.5\n1 1 3 0 1.5\n1 1 4 1 2\n1 2 1 1 3\n1 2 3 0 4\n1 2 4 1 5\n"
      "1 3 1 1 6\n1 3 2 0 7\n1 3 4 1 8\n1 4 1 1 9\n1 4 2 0 10\n1 4 3 1 11\n";
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "plain.dat";
    DATASET.NRECREAD = 12;
    DATASET.NVARREAD = 0;
  });
  struct Case {
    const char* variables;  // the answer to the variables question
    const char* then;       // what follows it
    int written;            // settings item 14 afterwards
  };
  for (const Case& c : {Case{"", "$NONE\n", 0}, Case{"2", "", 2}}) {
    SCOPED_TRACE(c.written);
    Session s;
    s.files = {{"KEBO.STS", settings}, {"plain.dat", plain}};
    s.input = "\n\n" + std::string(c.variables) + "\n" + c.then + "EXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen.find("0 variables"), std::string::npos);
    EXPECT_NE(r.screen.find(" Number of variables to read in (not counting ego, alter, or network IDs)?"),
              std::string::npos);
    if (c.written == 0) {
      EXPECT_TRUE(has_blocks(r.log(), {{" Data file? (Include extension if other than DAT)", "  > $NONE"}}));
    } else {
      EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read    12 dyads from  1 group of plain.dat."}}));
    }
    EXPECT_EQ(r.files["plain.dat"], plain);
    EXPECT_EQ(r.files["KEBO.STS"], settings_file([&] {
                DATASET.DATANAME = "plain.dat";
                DATASET.NRECREAD = 12;
                DATASET.NVARREAD = c.written;
              }));
  }
}

// A run offered study.dat with a record count of 3 from an earlier run,
// where 3 is typed (the file holds 12): the load stops early, and group 1,
// short of records, is not squared.
SessionResult partly_read(const std::string& commands) {
  Session s;
  s.files = {{"KEBO.STS", study_settings(3, 2)}, {"study.dat", STUDY}};
  s.input = "\n3\nn\n" + commands;
  return run_session(s);
}

const std::string ONLY_3 = " Only 3 records of the file were read; saving replaces the file with them. Save anyway?";

TEST(DataFiles, ItemTenChangesOnlyAfterAReadToTheEndOfTheFile) {
  // The offer of an earlier run that is now too small: Enter reads the
  // whole file, says that it grew, and item 10 becomes its count. A smaller
  // count typed reads part of the file, and item 10 is the count of records
  // the file holds.
  {
    Session s;
    s.files = {{"KEBO.STS", study_settings(3, 2)}, {"study.dat", STUDY}};
    s.input = "\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{" study.dat holds 12 records now, where KEBO.STS kept 3: the whole file is read.",
                                      " KEBO read    12 dyads from  1 group of study.dat."}}));
    EXPECT_EQ(r.log().find("as asked"), std::string::npos);
    EXPECT_EQ(r.files["study.dat"], STUDY);
    EXPECT_EQ(r.files["KEBO.STS"], study_settings(12, 2));
  }
  {
    Session s;
    s.files = {{"KEBO.STS", study_settings(12, 2)}, {"study.dat", STUDY}};
    s.input = "\n3\nn\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{" Stopped after     3 records as asked; the data file holds more."},
                                     {" KEBO read     3 dyads from  1 group of study.dat."}}));
    EXPECT_EQ(r.files["study.dat"], STUDY);
    EXPECT_EQ(r.files["KEBO.STS"], study_settings(12, 2));
  }
}

TEST(DataFiles, AStoreReadInPartIsSavedOverItsFileOnlyWhenConfirmed) {
  // SAVE declined by default; then a change (DROP) and EXIT's offer, whose
  // partial-read question is declined by default too: nothing is saved or
  // erased and the run goes on, until the offer itself is declined.
  SessionResult r = partly_read("SAVE\n\nDROP\ntrust\nEXIT\n\n\n\nEXIT\n\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{ONLY_3, "  ?  "},
                                   {CHANGED, "  ?  ", ONLY_3, "  ?  ", " Not saved; the data stay in memory."},
                                   {CHANGED, "  ? n", "  Changes erased....", " Session ended relatively normally"}}))
      << r.log();
  EXPECT_EQ(r.log().find("Add diagonals"), std::string::npos);
  EXPECT_NE(r.screen.find(ONLY_3 + "\n (default=no)\n ? "), std::string::npos);
  EXPECT_EQ(r.files["study.dat"], STUDY);
  EXPECT_EQ(r.files.count("study.BAK"), 0u);
  // The file holds 12 records, whatever part of them was read: the next
  // start offers its count, not the 3 the settings held.
  EXPECT_EQ(r.files["KEBO.STS"], study_settings(12, 2));

  // Confirmed at SAVE: the file holds the three records read.
  SessionResult saved = partly_read("SAVE\ny\n\nEXIT\n\n");
  EXPECT_EQ(saved.status, 0);
  EXPECT_TRUE(has_blocks(saved.log(),
                         {{ONLY_3, "  ? y"}, {" Changed file saved to study.dat; old given .bak extension: study.BAK."}}));
  EXPECT_EQ(saved.files["study.BAK"], STUDY);
  EXPECT_EQ(saved.files["study.dat"], STUDY_SAVED.substr(0, STUDY_SAVED.find(" 1     2     1")));
  EXPECT_EQ(saved.files["KEBO.STS"], study_settings(3, 2));
}

TEST(DataFiles, ADataFileNamedBakKeepsItsOwnBackup) {
  Session s;
  s.files = {{"study.BAK", STUDY}};
  s.input = "study.BAK\n\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Changed file saved to study.BAK; old given .bak extension: study.BAK.BAK."}}));
  EXPECT_EQ(r.files["study.BAK.BAK"], STUDY);
  EXPECT_EQ(r.files["study.BAK"], STUDY_SAVED);
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATASET.DATANAME = "study.BAK";
              DATASET.NRECREAD = 12;
              DATASET.NVARREAD = 2;
            }));
}

TEST(DataFiles, ALineLongerThanTheReaderTakesRefusesTheFile) {
  Session s;
  s.files = {{"long.dat", "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 2 1 6" + std::string(2600, ' ') + "\n"}};
  s.input = "long.dat\n$NONE\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" Line 4 of the data file is longer than 2500 characters; it cannot be read.",
                                    " The data file long.dat is not loaded: correct line 4 and load it again.",
                                    " Data file? (Include extension if other than DAT)"},
                                   {" Session ended relatively normally"}}));
  EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
  EXPECT_EQ(r.log().find(CHANGED), std::string::npos);
  EXPECT_EQ(r.files["long.dat"], s.files["long.dat"]);
}

// A full store: 25 groups of 25 persons (15000 records) with a self-pair
// record for each of the 625 persons, in the writer's own layout.
std::string full_store_file() {
  char line[64];
  std::string text = "$NVAR:  1\n";
  for (int g = 1; g <= 25; ++g) {
    for (int i = 1; i <= 25; ++i) {
      for (int j = 1; j <= 25; ++j) {
        const int ego = (g - 1) * 25 + i, alter = (g - 1) * 25 + j;
        std::snprintf(line, sizeof line, "%2d %5d %5d %15.7f \n", g, ego, alter, i == j ? 0.5 : 1.0 * j);
        text += line;
      }
    }
  }
  return text;
}

TEST(DataFiles, TheGroupTheRecordLimitCutIsNotOfferedSquaring) {
  // 24 groups of 25 persons (14400 records), then a group 25 of 26 persons
  // (650 records): the store fills after 600 of group 25's records. Those 600
  // are a part of the group, whose other records the load did not reach:
  // no squaring is offered, even under "similarly mis-shaped data" = yes.
  std::string text = "$NVAR:  1\n";
  for (int g = 1; g <= 25; ++g) {
    const int n = g < 25 ? 25 : 26;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (i != j) text += std::to_string(g) + " " + std::to_string((g - 1) * 25 + i) + " " +
                            std::to_string((g - 1) * 25 + j) + " 1\n";
  }
  for (bool fixall : {false, true}) {
    SCOPED_TRACE(fixall);
    Session s;
    s.files = {{"cut.dat", text}};
    if (fixall) s.files["KEBO.STS"] = settings_file([] { MAINOPTS.FIXALL = true; });
    s.input = std::string(fixall ? "n\n" : "") + "cut.dat\n\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read 15000 dyads from 25 groups of cut.dat.",
                                      " Number of rows of data for group #25 does not match group size.",
                                      " The load stopped inside group 25, after 600 records of it; a part of a group "
                                      "is not made square.",
                                      " Group #25 is eliminated from further analysis."},
                                     {" Session ended relatively normally"}}))
        << r.log();
    EXPECT_EQ(r.log().find("square data matrix"), std::string::npos);
    EXPECT_EQ(r.log().find("converted to square"), std::string::npos);
    EXPECT_EQ(r.log().find("ERROR #180"), std::string::npos);
    EXPECT_EQ(r.files["cut.dat"], text);
  }
}

TEST(DataFiles, TheGroupsPastAStopAreThoseOfTheWholeFile) {
  // A study larger than the store and than the 25 001 records its reading
  // keeps at once, with group 1's late answer as the file's last line
  // (late_answer_study). Group 1 is cut by the stop, never squared
  // with that pair made missing: at a count typed, and at the store's
  // limit, whose line names apart the groups the store holds part of and
  // those it holds none of.
  const std::string text = "$NVAR:  1\n" + late_answer_study("1");
  auto cut = [](int g, int records) {
    const std::string n = std::to_string(g);
    return std::vector<std::string>{
        " Number of rows of data for group #" + std::string(g < 10 ? " " : "") + n + " does not match group size.",
        " The load stopped inside group " + n + ", after " + std::to_string(records) +
            " records of it; a part of a group is not made square.",
        " Group #" + std::string(g < 10 ? " " : "") + n + " is eliminated from further analysis."};
  };
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::vector<std::string>> blocks;
  };
  std::vector<std::string> at_limit = {" KEBO read 15000 dyads from 19 groups of big.dat."};
  for (const std::string& l : cut(1, 11)) at_limit.push_back(l);
  for (const std::string& l : cut(19, 199)) at_limit.push_back(l);
  at_limit.push_back(" Groups 1 and 19 have records past the store's limit of 15000 records; the load holds only a part of them.");
  at_limit.push_back(" Groups 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35 and 36 lie wholly past the store's "
                     "limit of 15000 records; the load holds none of their records.");
  std::vector<std::string> asked = {" KEBO read    89 dyads from  2 groups of big.dat."};
  for (const std::string& l : cut(1, 11)) asked.push_back(l);
  for (const std::string& l : cut(2, 78)) asked.push_back(l);
  const Case cases[] = {
      {"89 records asked", "89\n", {{" Stopped after    89 records as asked; the data file holds more."}, asked}},
      {"the store's limit", "\n", {{" Too many for this version, which can only read 15000 cases."}, at_limit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"big.dat", text}};
    s.input = "big.dat\n" + c.typed + "EXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), c.blocks)) << r.log().substr(0, 4000);
    EXPECT_EQ(r.log().find("Squaring added"), std::string::npos);
    EXPECT_EQ(r.files["big.dat"], text);
  }
}

TEST(DataFiles, AFullStoreSavedWithItsSelfPairRecordsReadsBackWhole) {
  const std::string full = full_store_file();
  Session s;
  s.files = {{"full.dat", full}};
  s.input = "full.dat\n\nSAVE\ny\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read 15000 dyads from 25 groups of full.dat."}}));
  // The backup is the old file itself, renamed.
  EXPECT_TRUE(r.files["full.BAK"] == full);
  EXPECT_TRUE(r.files["full.dat"] == full);  // written back as it was: every self-pair record once
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "full.dat";
    DATASET.NRECREAD = 15625;
    DATASET.NVARREAD = 1;
    DATASET.DIAGPRESERVED = true;
  });
  EXPECT_EQ(r.files["KEBO.STS"], settings);

  // The next run is offered all 15625 lines and reads them to the end.
  Session next;
  next.files = {{"KEBO.STS", settings}, {"full.dat", r.files["full.dat"]}};
  next.input = "\n\nEXIT\n\n";
  SessionResult again = run_session(next);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(has_blocks(again.log(), {{" Press <CR> to read in 15625 cases; otherwise enter a different number"},
                                       {" KEBO read 15000 dyads from 25 groups of full.dat."}}));
  EXPECT_EQ(again.log().find("Stopped after"), std::string::npos);
  EXPECT_EQ(again.log().find("Too many"), std::string::npos);
  EXPECT_EQ(again.files["KEBO.STS"], settings);
}

}  // namespace
}  // namespace kebo::testing
