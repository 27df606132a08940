// IMPORT under faults and clashes, as a user meets them: a series that finds
// no file and a cancelled import leave the data, its name and every setting as
// they were; self values are saved only for the variables that kept them;
// matrix lines are read to 2500 characters and a longer one is named; a name
// another variable has, or that holds a comma or starts with "$", is refused;
// a save name that cannot be written is refused when typed, and the settings
// file names only a data file that is on disk. Every file is checked byte for
// byte.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// One group of three persons, two variables, no self records.
const std::string STUDY =
    "$NVAR:  2\n"
    "Group Ego Alter like trust\n"
    "1 1 2 1 0.5\n1 1 3 0 1.5\n1 2 1 1 3\n1 2 3 0 4\n1 3 1 1 6\n1 3 2 0 7\n";

// The files of a folder after a run, without the log.
std::map<std::string, std::string> files_of(const SessionResult& r) {
  std::map<std::string, std::string> f = r.files;
  f.erase(r.log_name);
  return f;
}

TEST(ImportSession, NoFileReadAndCancelledImportsLeaveEverythingAsItWas) {
  const std::map<std::string, std::string> placed = {{"study.dat", STUDY}, {"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
  struct Case {
    const char* what;
    std::string first;  // the answer that loads the data (or not)
    const char* typed;  // the IMPORT dialogue
    bool said;          // the series' line on screen and log
  };
  const std::vector<Case> cases = {
      {"mistyped root", "study.dat\n\n", "IMPORT\nnew\nR\ny\ny\ntye\n3\n\n\n", true},
      {"mistyped root, appending", "study.dat\n\n", "IMPORT\nnew\nA\ny\ntye\n3\n\n\n", true},
      {"mistyped root, no data", "$NONE\n", "IMPORT\nnew\ny\ntye\n3\n\n\n", true},
      {"replacement declined", "study.dat\n\n", "IMPORT\nnew\nR\nn\n", false},
      {"EXIT at a file name", "study.dat\n\n", "IMPORT\nnew\nR\ny\n\n\n\nEXIT\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same run without the import: what every file must be afterwards.
    SessionResult before = run_session(Session{.input = c.first + "EXIT\n\n", .files = placed});
    SessionResult r = run_session(Session{.input = c.first + c.typed + "EXIT\n\n", .files = placed});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files_of(r), files_of(before));  // study.dat, tie1.dat and KEBO.STS (DIAGMISS, the name)
    EXPECT_EQ(r.files.count("new.dat"), 0U);
    EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);  // EXIT offers no save
    const std::string none = " No file of the series tye was found; nothing is imported and the data are as before.";
    if (c.said) {
      EXPECT_TRUE(
          has_blocks(r.log(), {{" No file found corresponding to tye1.dat", " No file found corresponding to tye2.dat",
                                " No file found corresponding to tye3.dat", none}}));
      EXPECT_NE(r.screen.find(none + "\n"), std::string::npos);
    }
  }
}

// Matrix files of two variables over one group of three, diagonals present.
const std::map<std::string, std::string> MATRICES = {
    {"net1.dat", "7 10 20\n30 8 40\n50 60 9\n"},
    {"tie1.dat", "1 11 12\n13 2 14\n15 16 3\n"},
};

TEST(ImportSession, SelfValuesAreSavedOnlyForTheVariablesThatKeptThem) {
  struct Case {
    const char* what;
    std::string typed;
    std::string saved;
  };
  const std::vector<Case> cases = {
      // net kept appended to a file without self records: the file's own
      // variables have no self value, so theirs are the missing code.
      {"appended to a file without self records", "study.dat\n\nIMPORT\nout\nA\ny\nnet\n1\n\ny\n",
       "$NVAR:  3\n"
       "Group    Ego      Alter    like     trust    net       \n"
       " 1     1     1     -99.0000000    -99.0000000      7.0000000 \n"
       " 1     1     2       1.0000000      0.5000000     10.0000000 \n"
       " 1     1     3       0.0000000      1.5000000     20.0000000 \n"
       " 1     2     1       1.0000000      3.0000000     30.0000000 \n"
       " 1     2     2     -99.0000000    -99.0000000      8.0000000 \n"
       " 1     2     3       0.0000000      4.0000000     40.0000000 \n"
       " 1     3     1       1.0000000      6.0000000     50.0000000 \n"
       " 1     3     2       0.0000000      7.0000000     60.0000000 \n"
       " 1     3     3     -99.0000000    -99.0000000      9.0000000 \n"},
      // net kept, then tie appended without keeping its diagonals: net's stay.
      {"kept, then not kept", "$NONE\nIMPORT\nout\ny\nnet\n1\n\ny\nIMPORT\nout\nA\ny\ntie\n1\n\n\n",
       "$NVAR:  2\n"
       "Group    Ego      Alter    net      tie       \n"
       " 1     1     1       7.0000000    -99.0000000 \n"
       " 1     1     2      10.0000000     11.0000000 \n"
       " 1     1     3      20.0000000     12.0000000 \n"
       " 1     2     1      30.0000000     13.0000000 \n"
       " 1     2     2       8.0000000    -99.0000000 \n"
       " 1     2     3      40.0000000     14.0000000 \n"
       " 1     3     1      50.0000000     15.0000000 \n"
       " 1     3     2      60.0000000     16.0000000 \n"
       " 1     3     3       9.0000000    -99.0000000 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = MATRICES;
    s.files["study.dat"] = STUDY;
    s.input = c.typed + "SAVE\ny\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files["out.dat"], c.saved);
    EXPECT_EQ(r.files["study.dat"], STUDY);
    EXPECT_EQ(r.files.count("out.BAK"), 0U);
  }
}

TEST(ImportSession, AnImportTurnsOnTheDiagonalSettingOfMakeAndSaysSo) {
  // An import that goes ahead sets MAKE's "Write designated missing value
  // instead of zero on diagonals?" to yes, whatever was answered about the
  // diagonals, and KEBO.STS keeps it: written at once, so that the start's
  // reading of it after NEW keeps it too. The line says so where it was off.
  const std::string said =
      " From now on the diagonal cells of the matrices that MAKE, DESCRIBE and PECK load hold the missing value, not 0: "
      "the import sets MAKE's \"Write designated missing value instead of zero on diagonals?\" to yes, whatever was "
      "answered about the files' diagonals, and KEBO.STS keeps it for later runs.";
  struct Case {
    const char* what;
    bool before;        // the setting at the start
    const char* typed;  // the IMPORT dialogue of net (series, group 1)
    bool line;
    const char* then = "EXIT\n\nn\n";  // the rest of the run
  };
  const std::vector<Case> cases = {
      {"diagonals not kept", false, "IMPORT\nout\ny\nnet\n1\n\nn\n", true},
      {"diagonals kept", false, "IMPORT\nout\ny\nnet\n1\n\ny\n", true},
      {"the setting on already", true, "IMPORT\nout\ny\nnet\n1\n\nn\n", false},
      // Saved, NEW, and EXIT at "Data file?": KEBO.STS read again (its offer
      // of out.dat declined), then no data and EXIT.
      {"diagonals kept, saved, then KEBO.STS read again", false, "IMPORT\nout\ny\nnet\n1\n\ny\n", true,
       "SAVE\n\nNEW\nEXIT\nn\n$NONE\nEXIT\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = MATRICES;
    s.files["KEBO.STS"] = settings_file([&] { DATAOPTS.DIAGMISS = c.before; });
    s.input = std::string("$NONE\n") + c.typed + c.then;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.log().find(said) != std::string::npos, c.line) << r.log();
    EXPECT_EQ(r.screen.find(said + "\n") != std::string::npos, c.line);
    // The next run finds the setting on.
    std::istringstream left(r.files["KEBO.STS"]);
    reset_all_options();
    EXPECT_EQ(read_settings(left).read, SettingsRead::Complete);
    EXPECT_TRUE(DATAOPTS.DIAGMISS);
    reset_all_options();
  }
}

TEST(ImportSession, LinesAreReadTo2500CharactersAndALongerOneIsNamed) {
  // Row 1 begins with 250 blanks, so that 2345 stands in columns 253 to 256.
  const std::string wide = std::string(250, ' ') + "0 2345 3\n4 0 5\n6 7 0\n";
  const std::string too_long = "0 1 2\n3 0 4" + std::string(2500, ' ') + "\n5 6 0\n";  // line 2: 2510
  Session s;
  s.files = {{"wide1.dat", wide}, {"long1.dat", too_long}};
  s.input =
      "$NONE\n"
      "IMPORT\nout\ny\nlong\n1\n\n\n"  // stops: nothing imported
      "IMPORT\nout\ny\nwide\n1\n\n\n"
      "SAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string named = " Line 2 of long1.dat is longer than 2500 characters; it cannot be read.";
  EXPECT_TRUE(has_blocks(r.log(), {{named}, {" New data file saved to out.dat."}}));
  EXPECT_NE(r.screen.find(named + "\n"), std::string::npos);
  EXPECT_EQ(r.files["out.dat"],
            "$NVAR:  1\n"
            "Group    Ego      Alter    wide      \n"
            " 1     1     2    2345.0000000 \n"
            " 1     1     3       3.0000000 \n"
            " 1     2     1       4.0000000 \n"
            " 1     2     3       5.0000000 \n"
            " 1     3     1       6.0000000 \n"
            " 1     3     2       7.0000000 \n");
  EXPECT_EQ(r.files["wide1.dat"], wide);
  EXPECT_EQ(r.files["long1.dat"], too_long);
}

TEST(ImportSession, ANameAnotherVariableHasIsRefusedAndAskedAgain) {
  Session s;
  s.files = {{"study.dat", STUDY}, {"like1.dat", "0 10 20\n30 0 40\n50 60 0\n"}};
  s.input = "study.dat\n\nIMPORT\nout\nA\ny\nlike\n1\n\n\nTRUST\ntwo words\ntie\nVIEW\nTIE\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{" The name like is that of variable 1 already; type another name for the imported variable.", "  > TRUST",
        " The name TRUST is that of variable 2 already; type another name for the imported variable.", "  > two words",
        " A name needs 1 to 8 characters without blanks; please type it again.", "  > tie"},
       {" Grp  Ego  Alter     tie"}}));
  EXPECT_EQ(r.files["out.dat"],
            "$NVAR:  3\n"
            "Group    Ego      Alter    like     trust    tie       \n"
            " 1     1     2       1.0000000      0.5000000     10.0000000 \n"
            " 1     1     3       0.0000000      1.5000000     20.0000000 \n"
            " 1     2     1       1.0000000      3.0000000     30.0000000 \n"
            " 1     2     3       0.0000000      4.0000000     40.0000000 \n"
            " 1     3     1       1.0000000      6.0000000     50.0000000 \n"
            " 1     3     2       0.0000000      7.0000000     60.0000000 \n");
  EXPECT_EQ(r.files["study.dat"], STUDY);
}

TEST(ImportSession, ARootHoldingASlashIsRefusedWithTheReasonAndAskedAgain) {
  // A folder before the root, a whole path, and a slash after the eighth
  // character (which the cut to 8 would have hidden) are each refused; the
  // plain root then reads net1.dat of the current folder.
  Session s;
  s.files = {{"net1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
  s.input = "$NONE\nIMPORT\nnew\ny\ndata/net\n/tmp/net\nnetwork1/\nnet\n1\n\n\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string question = " What is the variable name at root of file names?";
  const std::string refused = " The root cannot hold \"/\"; the files are looked for in the current folder.";
  const std::vector<std::string> asked = {question, refused, question, refused, question, refused, question,
                                          " What is highest group number?"};
  EXPECT_TRUE(has_blocks(r.log(), {asked})) << r.log();
  EXPECT_TRUE(has_blocks(r.screen, {{question, " > " + refused, question, " > " + refused}})) << r.screen;
  // Six records of the variable named by the root.
  EXPECT_EQ(r.files["new.dat"].substr(0, 10), "$NVAR:  1\n");
  EXPECT_NE(r.files["new.dat"].find("Alter    net"), std::string::npos) << r.files["new.dat"];
  EXPECT_NE(r.files["new.dat"].find(" 1     3     2       6.0000000"), std::string::npos) << r.files["new.dat"];
}

TEST(ImportSession, ANameWithACommaOrALeadingDollarIsRefusedAndAskedAgain) {
  // The series root "tie,x" names the variable; then "$tie" is typed.
  Session s;
  s.files = {{"study.dat", STUDY}, {"tie,x1.dat", "0 10 20\n30 0 40\n50 60 0\n"}};
  s.input = "study.dat\n\nIMPORT\nout\nA\ny\ntie,x\n1\n\n\n$tie\ntie\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" The name tie,x holds a comma, so no list of names can choose it; type another "
                                    "name for the imported variable.",
                                    "  > $tie",
                                    " The name $tie starts with $, so CREATE cannot use it; type another name for the "
                                    "imported variable.",
                                    "  > tie"}}))
      << r.log();
  EXPECT_NE(r.files["out.dat"].find("\nGroup    Ego      Alter    like     trust    tie       \n"), std::string::npos)
      << r.files["out.dat"];
}

TEST(ImportSession, ASaveNameThatCannotBeWrittenIsRefusedWithTheReasonAndAskedAgain) {
  // A folder that does not exist, and a folder part that is a file; then a
  // name in the current folder.
  Session s;
  s.files = {{"study.dat", STUDY}, {"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
  s.input = "study.dat\n\nIMPORT\nnosuchdir/out.dat\nstudy.dat/out\nout\nA\ny\ntie\n1\n\n\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> refused = {
      "  > nosuchdir/out.dat",
      " Cannot write nosuchdir/out.dat: the folder nosuchdir does not exist; please choose another name.",
      "  > study.dat/out",
      " Cannot write study.dat/out.dat: study.dat is not a folder; please choose another name.", "  > out"};
  EXPECT_TRUE(has_blocks(r.log(), {refused})) << r.log();
  EXPECT_NE(r.screen.find(refused[1] + "\n"), std::string::npos);
  EXPECT_NE(r.files["out.dat"].find("Alter    like     trust    tie"), std::string::npos);
  EXPECT_EQ(r.files["study.dat"], STUDY);
  // The settings name the file saved.
  EXPECT_TRUE(r.files["KEBO.STS"].starts_with("out.dat ")) << r.files["KEBO.STS"];

  // A folder the run may not write (checked only where permissions hold:
  // not for root).
  if (geteuid() != 0) {
    Session ro;
    ro.files = {{"study.dat", STUDY}};
    ro.folders = {"locked"};
    // The session makes the folder; DOS makes it read-only.
    ro.input = "study.dat\n\nDOS\nchmod 555 locked\nEXIT\nIMPORT\nlocked/out\nEXIT\nEXIT\n\n";
    SessionResult l = run_session(ro);
    EXPECT_NE(l.log().find(" Cannot write locked/out.dat: the folder locked cannot be written; please choose another "
                           "name."),
              std::string::npos)
        << l.log();
  }
}

TEST(ImportSession, AFilePutAtTheOutputNameAfterItsQuestionIsNotReplacedAtSave) {
  // The output name out.dat is free at IMPORT's question; another program
  // (here a DOS command) puts a file there before SAVE: it stays as it was,
  // and SAVE says so and where the data went.
  Session s;
  s.files = {{"study.dat", STUDY}, {"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
  s.input = "study.dat\n\nIMPORT\nout\nA\ny\ntie\n1\n\n\nDOS\necho theirs > out.dat\nEXIT\nSAVE\n\nEXIT\n\nn\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.files["out.dat"], "theirs\n");
  const std::string said = " Not saved: out.dat is as it was: nothing had that name when it was chosen, and another "
                           "program has put a file there since, which this run does not replace; the new text is in ";
  const std::size_t at = r.log().find(said);
  ASSERT_NE(at, std::string::npos) << r.log();
  const std::string kept = r.log().substr(at + said.size(), r.log().find(".\n", at) - at - said.size());
  ASSERT_EQ(r.files.count(kept), 1U) << kept;
  EXPECT_TRUE(r.files[kept].starts_with("$NVAR:  3\n")) << r.files[kept];
}

TEST(ImportSession, TheSettingsNameTheLastDataFileOnDisk) {
  // An IMPORT under a new name that is not saved: the settings keep naming
  // the file read, which the next run offers (and loads); once saved, the
  // new file.
  struct Case {
    const char* what;
    std::string typed;
    const char* named;  // the data file the settings name
  };
  const std::vector<Case> cases = {
      {"appended, not saved", "IMPORT\nout\nA\ny\ntie\n1\n\n\nEXIT\n\nn\n", "study.dat"},
      {"replacing, not saved", "IMPORT\nout\nR\ny\ny\ntie\n1\n\n\nEXIT\n\nn\n", "study.dat"},
      {"appended and saved", "IMPORT\nout\nA\ny\ntie\n1\n\n\nSAVE\n\nEXIT\n\n", "out.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"study.dat", STUDY}, {"tie1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    s.input = "study.dat\n\n" + c.typed;
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(r.files["KEBO.STS"].starts_with(std::string(c.named) + " ")) << r.files["KEBO.STS"];
    Session again;
    again.files = files_of(r);
    again.input = "\n\nEXIT\n\n";
    SessionResult next = run_session(again);
    EXPECT_NE(next.screen.find(" Load data file " + std::string(c.named) + "?\n"), std::string::npos) << next.screen;
    EXPECT_EQ(next.screen.find("That data file cannot be found"), std::string::npos);
    EXPECT_NE(next.log().find(" KEBO read     6 dyads from  1 group of " + std::string(c.named) + "."), std::string::npos) << next.log();
  }
}

TEST(ImportSession, TheCountLineCountsTheGroupsThatHoldRecords) {
  // A series whose files exist only for groups 2 and 9, highest group 9:
  // two groups hold records, and the line says 2, replacing or from no
  // data; the analyses see the same two groups.
  struct Case {
    const char* what;
    std::string first;  // the answer that loads the data (or not)
    const char* typed;  // the IMPORT dialogue
  };
  const std::vector<Case> cases = {
      {"replacing", "study.dat\n\n", "IMPORT\nnew\nR\ny\ny\ntie\n9\n\n\n"},
      {"without data", "$NONE\n", "IMPORT\nnew\ny\ntie\n9\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"study.dat", STUDY}, {"tie2.dat", "0 1 2\n3 0 4\n5 6 0\n"}, {"tie9.dat", "0 7\n8 0\n"}};
    s.input = c.first + c.typed + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{" KEBO read     8 dyads from  2 groups."}})) << r.log();
    EXPECT_NE(r.screen.find(" KEBO read     8 dyads from  2 groups.\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo::testing
