// What a user's files hold after each way of saving and writing: self-pair
// records survive every save, MAKE leaves files it did not make alone, and
// the settings file is replaced whole. Every file is checked on disk.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Two groups (persons 1-3 and 4-5) with self-pair records, two variables.
const std::string SELF =
    "$NVAR:  2\n"
    "Group Ego Alter like trust\n"
    "1 1 1 9 91\n1 1 2 1 12\n1 1 3 0 13\n"
    "1 2 1 1 21\n1 2 2 9 92\n1 2 3 0 23\n"
    "1 3 1 1 31\n1 3 2 0 32\n1 3 3 9 93\n"
    "2 4 4 8 84\n2 4 5 1 45\n"
    "2 5 4 0 54\n2 5 5 8 85\n";

// SELF after DROP of like, as SAVE writes it (I2,1X,I5,1X,I5,1X,F15.7,1X),
// worked out by hand: every self-pair record keeps its trust value.
const std::string SELF_DROPPED =
    "$NVAR:  1\n"
    "Group    Ego      Alter    trust     \n"
    " 1     1     1      91.0000000 \n"
    " 1     1     2      12.0000000 \n"
    " 1     1     3      13.0000000 \n"
    " 1     2     1      21.0000000 \n"
    " 1     2     2      92.0000000 \n"
    " 1     2     3      23.0000000 \n"
    " 1     3     1      31.0000000 \n"
    " 1     3     2      32.0000000 \n"
    " 1     3     3      93.0000000 \n"
    " 2     4     4      84.0000000 \n"
    " 2     4     5      45.0000000 \n"
    " 2     5     4      54.0000000 \n"
    " 2     5     5      85.0000000 \n";

// A series of two matrices with their diagonals.
const std::map<std::string, std::string> NET_SERIES = {
    {"net1.dat", "7 10 20\n30 8 40\n50 60 9\n"},
    {"net2.dat", "5 1\n2 6\n"},
};

// The series imported with its diagonals kept, as SAVE writes it (by hand:
// group 2's persons follow group 1's).
const std::string NET_SAVED =
    "$NVAR:  1\n"
    "Group    Ego      Alter    net       \n"
    " 1     1     1       7.0000000 \n"
    " 1     1     2      10.0000000 \n"
    " 1     1     3      20.0000000 \n"
    " 1     2     1      30.0000000 \n"
    " 1     2     2       8.0000000 \n"
    " 1     2     3      40.0000000 \n"
    " 1     3     1      50.0000000 \n"
    " 1     3     2      60.0000000 \n"
    " 1     3     3       9.0000000 \n"
    " 2     4     4       5.0000000 \n"
    " 2     4     5       1.0000000 \n"
    " 2     5     4       2.0000000 \n"
    " 2     5     5       6.0000000 \n";

TEST(DataKept, EverySaveKeepsTheSelfPairRecordsTheStoreHolds) {
  // Each save path without a word about diagonals: EXIT's offer, NEW's offer
  // and SAVE answered with Enter.
  const std::string drop = "self.dat\n\nDROP\nlike\n";
  const std::string import = "$NONE\nIMPORT\nout\ny\nnet\n2\n\ny\n";  // series, diagonals present and kept
  struct Case {
    const char* what;
    std::string typed;
    const char* file;
    const std::string& saved;
  };
  const std::vector<Case> cases = {
      {"DROP, EXIT's offer", drop + "EXIT\n\n\n", "self.dat", SELF_DROPPED},
      {"DROP, NEW's offer", drop + "NEW\n\n$NONE\nEXIT\n\n", "self.dat", SELF_DROPPED},
      {"DROP, SAVE with Enter", drop + "SAVE\n\nEXIT\n\n", "self.dat", SELF_DROPPED},
      {"IMPORT, EXIT's offer", import + "EXIT\n\n\n", "out.dat", NET_SAVED},
      {"IMPORT, NEW's offer", import + "NEW\n\n$NONE\nEXIT\n\n", "out.dat", NET_SAVED},
      {"IMPORT, SAVE with Enter", import + "SAVE\n\nEXIT\n\n", "out.dat", NET_SAVED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = NET_SERIES;
    s.files["self.dat"] = SELF;
    s.input = c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files[c.file], c.saved) << r.log();
    if (std::string(c.file) == "self.dat") {
      EXPECT_EQ(r.files["self.BAK"], SELF);
    }
    EXPECT_EQ(r.files["net1.dat"], NET_SERIES.at("net1.dat"));
  }
}

TEST(DataKept, SaveOffersYesForDiagonalsOnlyWhenTheStoreHoldsSelfValues) {
  // The same question's default, shown on the screen: yes for a store with
  // self-pair values, no (as before) for one without; n adds none, and the
  // file's own self records are written all the same.
  Session with;
  with.files = {{"self.dat", SELF}};
  with.input = "self.dat\n\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(with);
  const std::string question = padded("Add diagonals to file?", 80) + "\n";
  EXPECT_NE(r.screen.find(question + " (default=yes)\n"), std::string::npos) << r.screen;
  EXPECT_NE(r.files["self.dat"].find(" 1     1     1 "), std::string::npos);  // the file's self record stays

  Session without;
  without.files = {{"plain.dat", "$NVAR:  1\n1 1 2 5\n1 2 1 6\n"}};
  without.input = "plain.dat\n\nSAVE\n\nEXIT\n\n";
  SessionResult p = run_session(without);
  EXPECT_NE(p.screen.find(question + " (default=no)\n"), std::string::npos) << p.screen;
  EXPECT_EQ(p.files["plain.dat"], "$NVAR:  1\n 1     1     2       5.0000000 \n 1     2     1       6.0000000 \n");
}

TEST(DataKept, TheDiagonalAnswerBelongsToItsDataSet) {
  // SAVE with Enter on a file with self records (the answer yes), then
  // another data set without self values: none of its saves writes self
  // records, nor does SAVE's question offer yes for it.
  const std::string plain = "$NVAR:  2\nGroup Ego Alter a b\n1 1 2 5 50\n1 2 1 6 60\n";
  // plain after DROP of b, as SAVE writes it (by hand).
  const std::string plain_dropped =
      "$NVAR:  1\nGroup    Ego      Alter    a         \n 1     1     2       5.0000000 \n 1     2     1       6.0000000 \n";
  // The series without its diagonals kept, as SAVE writes it (by hand).
  const std::string net_plain =
      "$NVAR:  1\n"
      "Group    Ego      Alter    net       \n"
      " 1     1     2      10.0000000 \n"
      " 1     1     3      20.0000000 \n"
      " 1     2     1      30.0000000 \n"
      " 1     2     3      40.0000000 \n"
      " 1     3     1      50.0000000 \n"
      " 1     3     2      60.0000000 \n"
      " 2     4     5       1.0000000 \n"
      " 2     5     4       2.0000000 \n";
  const std::string first = "self.dat\n\nSAVE\n\n";
  const std::string next = "NEW\nplain.dat\n\nDROP\nb\n";
  struct Case {
    const char* what;
    std::string typed;
    const char* file;
    const std::string& saved;
  };
  const std::vector<Case> cases = {
      {"NEW, EXIT's offer", first + next + "EXIT\n\n\n", "plain.dat", plain_dropped},
      {"NEW, NEW's offer", first + next + "NEW\n\n$NONE\nEXIT\n\n", "plain.dat", plain_dropped},
      {"NEW, SAVE with Enter", first + next + "SAVE\n\nEXIT\n\n", "plain.dat", plain_dropped},
      // Replaced by the series, diagonals present and not kept.
      {"IMPORT replacing, EXIT's offer", first + "IMPORT\nout\nR\ny\ny\nnet\n2\n\nn\nEXIT\n\n\n", "out.dat",
       net_plain},
      {"IMPORT replacing, SAVE with Enter", first + "IMPORT\nout\nR\ny\ny\nnet\n2\n\nn\nSAVE\n\nEXIT\n\n",
       "out.dat", net_plain},
  };
  const std::string question = padded("Add diagonals to file?", 80) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = NET_SERIES;
    s.files["self.dat"] = SELF;
    s.files["plain.dat"] = plain;
    s.input = c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files[c.file], c.saved) << r.log();
    // The first SAVE kept self.dat's self records.
    EXPECT_NE(r.files["self.dat"].find("\n 1     1     1       9.0000000     91.0000000 \n"), std::string::npos);
    // The first SAVE offered yes; a second SAVE offers no.
    const std::size_t yes = r.screen.find(question + " (default=yes)\n");
    EXPECT_NE(yes, std::string::npos);
    if (c.typed.find("SAVE", c.typed.find("SAVE") + 1) != std::string::npos) {
      EXPECT_NE(r.screen.find(question + " (default=no)\n", yes), std::string::npos) << r.screen;
    }
  }
}

TEST(DataKept, SelfRecordsAreSavedOnlyWhileAVariableHoldsASelfValue) {
  // One group of three persons, no self records; net1.dat and tie1.dat are
  // matrices with their diagonals (net: 7, 8, 9; tie: 1, 2, 3), appended with
  // the diagonals kept. Every expected file is written out by hand in the
  // writer's layout (I2,1X,I5,1X,I5,1X, F15.7 per variable, 1X).
  const std::string study =
      "$NVAR:  2\nGroup Ego Alter like trust\n1 1 2 1 0.5\n1 1 3 0 1.5\n1 2 1 1 3\n1 2 3 0 4\n1 3 1 1 6\n1 3 2 0 7\n";
  const std::map<std::string, std::string> matrices = {{"net1.dat", "7 10 20\n30 8 40\n50 60 9\n"},
                                                       {"tie1.dat", "1 11 12\n13 2 14\n15 16 3\n"}};
  const std::string append_net = "study.dat\n\nIMPORT\nout\nA\ny\nnet\n1\n\ny\n";
  const std::string append_tie = "IMPORT\nout\nA\ny\ntie\n1\n\ny\n";
  // study as the writer writes it, without self records.
  const std::string study_saved =
      "$NVAR:  2\n"
      "Group    Ego      Alter    like     trust     \n"
      " 1     1     2       1.0000000      0.5000000 \n"
      " 1     1     3       0.0000000      1.5000000 \n"
      " 1     2     1       1.0000000      3.0000000 \n"
      " 1     2     3       0.0000000      4.0000000 \n"
      " 1     3     1       1.0000000      6.0000000 \n"
      " 1     3     2       0.0000000      7.0000000 \n";
  // study with tie appended, net dropped: tie's self values stay, like's and
  // trust's self fields are the missing code.
  const std::string tie_kept =
      "$NVAR:  3\n"
      "Group    Ego      Alter    like     trust    tie       \n"
      " 1     1     1     -99.0000000    -99.0000000      1.0000000 \n"
      " 1     1     2       1.0000000      0.5000000     11.0000000 \n"
      " 1     1     3       0.0000000      1.5000000     12.0000000 \n"
      " 1     2     1       1.0000000      3.0000000     13.0000000 \n"
      " 1     2     2     -99.0000000    -99.0000000      2.0000000 \n"
      " 1     2     3       0.0000000      4.0000000     14.0000000 \n"
      " 1     3     1       1.0000000      6.0000000     15.0000000 \n"
      " 1     3     2       0.0000000      7.0000000     16.0000000 \n"
      " 1     3     3     -99.0000000    -99.0000000      3.0000000 \n";
  // study with net appended, like dropped: net's self values stay.
  const std::string net_kept =
      "$NVAR:  2\n"
      "Group    Ego      Alter    trust    net       \n"
      " 1     1     1     -99.0000000      7.0000000 \n"
      " 1     1     2       0.5000000     10.0000000 \n"
      " 1     1     3       1.5000000     20.0000000 \n"
      " 1     2     1       3.0000000     30.0000000 \n"
      " 1     2     2     -99.0000000      8.0000000 \n"
      " 1     2     3       4.0000000     40.0000000 \n"
      " 1     3     1       6.0000000     50.0000000 \n"
      " 1     3     2       7.0000000     60.0000000 \n"
      " 1     3     3     -99.0000000      9.0000000 \n";
  // A file whose self records hold only the missing code, after DROP of
  // trust: the file's self records are written back as it has them.
  const std::string blank_self =
      "$NVAR:  2\nGroup Ego Alter like trust\n"
      "1 1 1 -99 -99\n1 1 2 1 0.5\n1 2 1 1 3\n1 2 2 -99 -99\n";
  const std::string blank_dropped =
      "$NVAR:  1\n"
      "Group    Ego      Alter    like      \n"
      " 1     1     1     -99.0000000 \n"
      " 1     1     2       1.0000000 \n"
      " 1     2     1       1.0000000 \n"
      " 1     2     2     -99.0000000 \n";
  struct Case {
    const char* what;
    std::string typed;
    const char* file;
    const std::string& saved;
    const char* save_default;  // SAVE's offer for the diagonals, or null when SAVE is not used
  };
  const std::vector<Case> cases = {
      {"net kept, net dropped, EXIT's offer", append_net + "DROP\nnet\nEXIT\n\n\n", "out.dat", study_saved, nullptr},
      {"net kept, net dropped, NEW's offer", append_net + "DROP\nnet\nNEW\n\n$NONE\nEXIT\n\n", "out.dat", study_saved,
       nullptr},
      {"net kept, net dropped, SAVE with Enter", append_net + "DROP\nnet\nSAVE\n\nEXIT\n\n", "out.dat", study_saved,
       " (default=no)"},
      {"net and tie kept, net dropped, EXIT's offer", append_net + append_tie + "DROP\nnet\nEXIT\n\n\n", "out.dat",
       tie_kept, nullptr},
      {"net and tie kept, net dropped, SAVE with Enter", append_net + append_tie + "DROP\nnet\nSAVE\n\nEXIT\n\n",
       "out.dat", tie_kept, " (default=yes)"},
      {"net kept, like dropped, EXIT's offer", append_net + "DROP\nlike\nEXIT\n\n\n", "out.dat", net_kept, nullptr},
      {"self records of missing codes only, EXIT's offer", "blank.dat\n\nDROP\ntrust\nEXIT\n\n\n", "blank.dat",
       blank_dropped, nullptr},
  };
  const std::string question = padded("Add diagonals to file?", 80) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = matrices;
    s.files["study.dat"] = study;
    s.files["blank.dat"] = blank_self;
    s.input = c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files[c.file], c.saved) << r.log();
    EXPECT_EQ(r.files["study.dat"], study);
    if (c.save_default != nullptr) {
      EXPECT_NE(r.screen.find(question + c.save_default + "\n"), std::string::npos) << r.screen;
    }
  }
}

// The count of `part` in `text`.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DataKept, MakeReplacesNoFileItDidNotMakeInThisRun) {
  // The line of a name in use that MAKE did not make in this run.
  auto kept = [](const std::string& name) {
    return " " + name + " is there already and was not made in this run, so it is not written over.";
  };
  {
    SCOPED_TRACE("MAKE RAW DL with the offered word after a series IMPORT");
    // FRIEND1.dat and FRIEND2.dat were imported; MAKE's word is FRIEND.
    Session s;
    s.files = {{"FRIEND1.dat", "7 10 20\n30 8 40\n50 60 9\n"}, {"FRIEND2.dat", "5 1\n2 6\n"}};
    s.input = "$NONE\nIMPORT\nout\ny\nFRIEND\n2\n\n\nMAKE RAW DL\nn\n\nFRIEND\n\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files["FRIEND1.dat"], s.files["FRIEND1.dat"]);
    EXPECT_EQ(r.files["FRIEND2.dat"], s.files["FRIEND2.dat"]);
    EXPECT_TRUE(has_blocks(r.log(), {{" Or press <CR> to use FRIEND."},
                                     {kept("FRIEND1.dat")},
                                     {" DL file written to FRIEND1.dl (3 persons)."},
                                     {kept("FRIEND2.dat")},
                                     {" DL file written to FRIEND2.dl (2 persons)."}}))
        << r.log();
    EXPECT_TRUE(r.files["FRIEND1.dl"].starts_with(" dl n= 3\n"));
    EXPECT_TRUE(r.files["FRIEND2.dl"].starts_with(" dl n= 2\n"));
  }
  {
    SCOPED_TRACE("a data file without a count line, and one differing in letter case");
    // fix.dat is in use; SALES3.dat holds another study's records without
    // "$NVAR:", sales12.dl is one more file of the user's. MAKE runs twice:
    // the files it made the first time (SALES12.dat, SALES3.dl) it replaces
    // the second time.
    const std::string other = "3 1 2 4\n3 2 1 5\n";
    const std::string theirs = "my own notes\n";
    Session s;
    s.files = {{"fix.dat",
                "$NVAR:  1\nGroup Ego Alter SALES\n3 1 2 1\n3 1 3 0\n3 2 1 0\n3 2 3 1\n3 3 1 0\n3 3 2 0\n"
                "12 4 5 1\n12 5 4 0\n"},
               {"SALES3.dat", other},
               {"sales12.dl", theirs}};
    const std::string make = "MAKE RAW DL\nn\n\nSALES\n\n";
    s.input = "fix.dat\n\n" + make + make + "EXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files["SALES3.dat"], other);
    EXPECT_EQ(r.files["sales12.dl"], theirs);
    EXPECT_EQ(r.files.count("SALES12.dl"), 0u);
    EXPECT_EQ(r.files["SALES12.dat"], "0 1 \n0 0 \n");  // by hand: 4->5 is 1, 5->4 is 0
    const std::vector<std::string> raw3 = {kept("SALES3.dat")}, dl12 = {kept("sales12.dl")};
    const std::vector<std::string> made_dl3 = {" DL file written to SALES3.dl (3 persons)."};
    const std::vector<std::string> made_raw12 = {" Raw matrix written to SALES12.dat (2 rows)."};
    // The second MAKE replaces the files the first one made, and says so.
    const std::string again = ", replacing the earlier file of that name.";
    const std::vector<std::string> remade_dl3 = {" DL file written to SALES3.dl (3 persons)" + again};
    const std::vector<std::string> remade_raw12 = {" Raw matrix written to SALES12.dat (2 rows)" + again};
    EXPECT_TRUE(has_blocks(r.log(), {raw3, made_dl3, made_raw12, dl12, raw3, remade_dl3, remade_raw12, dl12}))
        << r.log();
    EXPECT_EQ(count_of(r.log(), "is there already"), 4);
    EXPECT_EQ(r.log().find("ERROR #181"), std::string::npos);
  }
}

TEST(DataKept, ASettingsFileThatCannotBeRewrittenWholeStaysAsItWas) {
  // A file-size limit below the settings file's size stands for a full
  // disk at EXIT: the previous file stays whole, and no temporary file is
  // left. (Written in place, it was cut at the limit.)
  // As the program writes it, and as edited by hand (one more blank), so
  // that a rewrite shows.
  const std::string written = settings_file([] {
    DATASET.DATANAME = "gone.dat";
    MAINOPTS.NFIXPERM = 1234;
  });
  std::string before = written;
  before.replace(before.find(" 1234 "), 6, "  1234 ");
  ASSERT_GT(before.size(), 400u);
  Session s;
  s.files = {{"KEBO.STS", before}};
  s.input = "n\n$NONE\nEXIT\n\n";  // decline the offered file, no data, EXIT
  s.file_size_limit = 300;
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files["KEBO.STS"], before);
  std::map<std::string, std::string> others = r.files;
  others.erase("KEBO.STS");
  others.erase(r.log_name);
  EXPECT_TRUE(others.empty()) << others.begin()->first;
  // With room, the rewrite holds the run's settings.
  s.file_size_limit = 0;
  SessionResult room = run_session(s);
  EXPECT_EQ(room.files["KEBO.STS"], written);
}

}  // namespace
}  // namespace kebo::testing
