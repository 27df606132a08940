// The data file at the store's limits: values of the file the load did not
// read (variables past 100, values past the count of a file without a count
// line) are never lost by a save without a question; a group number past 99
// is refused with the range, and the counts say what was held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string CHANGED = " Data file has been changed; save new version?   (<CR>=yes)";

// One group of two persons, 101 variables: variable v is v on record (1, 2)
// and 1000 + v on record (2, 1).
// (Each item is appended in two steps: GCC 12's -Wrestrict misreads a
// literal + std::to_string inlined at -O2.)
std::string wide_file() {
  std::string text = "$NVAR:101\nGroup Ego Alter";
  for (int v = 1; v <= 101; ++v) text.append(" V").append(std::to_string(v));
  text += "\n1 1 2";
  for (int v = 1; v <= 101; ++v) text.append(" ").append(std::to_string(v));
  text += "\n1 2 1";
  for (int v = 1; v <= 101; ++v) text.append(" ").append(std::to_string(1000 + v));
  return text + "\n";
}

TEST(Limits, AFileOfMoreThan100VariablesIsWrittenBackOnlyAfterAQuestion) {
  const std::string wide = wide_file();
  const std::string asked =
      " Only 100 of the file's 101 variables were read; saving replaces the file with them. Save anyway?";
  struct Case {
    const char* what;
    const char* typed;
    std::vector<std::string> log;  // a block of the log
    bool saved;
  };
  const std::vector<Case> cases = {
      {"SAVE with Enter", "SAVE\n\nEXIT\n\n", {asked, "  ?  "}, false},
      // Declined at the question that follows the offer: nothing saved or
      // erased, the run goes on; the offer declined then erases.
      {"EXIT's offer after DROP",
       "DROP\nV5\nEXIT\n\n\n\nEXIT\n\nn\n",
       {CHANGED, "  ?  ", asked, "  ?  ", " Not saved; the data stay in memory."},
       false},
      {"NEW's offer after DROP",
       "DROP\nV5\nNEW\n\n\nNEW\nn\n$NONE\nEXIT\n\n",
       {CHANGED, "  ?  ", asked, "  ?  ", " Not saved; the data stay in memory."},
       false},
      {"SAVE confirmed", "SAVE\ny\n\nEXIT\n\n", {asked, "  ? y"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"wide.dat", wide}};
    s.input = std::string("wide.dat\n\n") + c.typed;
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{" Request exceeds maximum possible for this version of 100 IVs",
                                      " The first 100 will be read in and others ignored"},
                                     c.log}));
    EXPECT_NE(r.screen.find(asked + "\n (default=no)\n ? "), std::string::npos);
    if (c.saved) {
      // The file holds what the store held: 100 variables, V101 gone.
      EXPECT_TRUE(r.files["wide.dat"].starts_with("$NVAR:100\n"));
      EXPECT_EQ(r.files["wide.dat"].find("V101"), std::string::npos);
      EXPECT_EQ(r.files["wide.BAK"], wide);
    } else {
      EXPECT_EQ(r.files["wide.dat"], wide);  // the 101st variable is still there
      EXPECT_EQ(r.files.count("wide.BAK"), 0u);
    }
  }
}

TEST(Limits, AGroupNumberPast99IsRefusedWithTheRange) {
  // Groups 1, 2 and 100 of two persons each, with a names line.
  const std::string data = "$NVAR:  1\nGroup Ego Alter x\n1 1 2 5\n1 2 1 6\n2 3 4 7\n2 4 3 8\n100 5 6 9\n100 6 5 10\n";
  Session s;
  s.files = {{"groups.dat", data}};
  s.input = "groups.dat\n\nSAVE\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string range = " Group numbers run from 1 to 99; the load stops before this record.";
  const std::string only = " Only 4 records of the file were read; saving replaces the file with them. Save anyway?";
  EXPECT_TRUE(has_blocks(r.log(), {{numbered_line(173, "A group number was outside the acceptable range."), range},
                                   {" KEBO read     4 dyads from  2 groups of groups.dat."},
                                   {only, "  ?  "}}));
  // The file's line of the record (the 5th record stands on line 7).
  EXPECT_NE(r.screen.find(" Error was at line #    7 and data read was    100\n" + range + "\n"), std::string::npos);
  EXPECT_EQ(r.log().find("Surprised by End of File"), std::string::npos);  // the file did not end there
  EXPECT_EQ(r.files["groups.dat"], data);
}

TEST(Limits, RecordsLongerThanTheCountOfAFileWithoutOneAreSaid) {
  // The settings name a file without a count line read with 3 variables; it
  // has gained a fourth since.
  const std::string data = "1 1 2 1 2 3 4\n1 2 1 5 6 7 8\n";
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "plain.dat";
    DATASET.NRECREAD = 2;
    DATASET.NVARREAD = 3;
  });
  const std::string said = " Every record holds more than 3 values; only the first 3 of each were read.";
  const std::string asked =
      " Only the first 3 values of each record of the file were read; saving replaces the file with them. Save anyway?";
  Session s;
  s.files = {{"KEBO.STS", settings}, {"plain.dat", data}};
  s.input = "\n\n\nVIEW\ny\ny\ny\nSAVE\n\nEXIT\n\n";  // without names VIEW offers the variables by number
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{said}, {" KEBO read     2 dyads from  1 group of plain.dat."}, {asked, "  ?  "}}));
  EXPECT_NE(r.screen.find(said + "\n"), std::string::npos);
  // The values read are the first three of each record, as before.
  EXPECT_TRUE(has_blocks(
      r.log(), {{" Grp  Ego  Alter  Var001    Var002    Var003", "   1    1    2 1.0000000 2.0000000 3.0000000",
                 "   1    2    1 5.0000000 6.0000000 7.0000000"}}));
  EXPECT_EQ(r.files["plain.dat"], data);

  // A file whose records hold exactly the count says nothing.
  Session exact;
  exact.files = {{"KEBO.STS", settings}, {"plain.dat", "1 1 2 1 2 3\n1 2 1 5 6 7\n"}};
  exact.input = "\n\n\nSAVE\n\nEXIT\n\n";
  SessionResult e = run_session(exact);
  EXPECT_EQ(e.log().find("Every record holds"), std::string::npos);
  EXPECT_EQ(e.log().find("Save anyway?"), std::string::npos);
}

}  // namespace
}  // namespace kebo::testing
