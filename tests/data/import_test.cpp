#include "data/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "data_testing.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "support/after_look.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::numbered_line;

class Import : public testing::DataFolder {
 protected:
  void SetUp() override {
    DataFolder::SetUp();
    IMPORT_MEMORY.reset();
    DATASET.NODATA = true;
  }
  // A store of one variable "old": group 1 of two persons, values 5 and 6.
  static void old_store() {
    DyadStor& st = DYADSTOR;
    st.NDYADS = 2;
    st.NVARS = 1;
    st.NGROUPS = 1;
    st.COMID[1] = st.COMID[2] = 1;
    st.EGO[1] = st.ALTER[2] = 1;
    st.EGO[2] = st.ALTER[1] = 2;
    st.VARS(1, 1) = 5.0;
    st.VARS(1, 2) = 6.0;
    st.COMTOT[1] = 2;
    DATASET.GROUPIN[1] = true;
    DATASET.VARNAME[1] = "old";
    st.CAPSNAME[1] = "OLD";
    DATASET.NODATA = false;
  }
  static void expect_old_store() {
    const DyadStor& st = DYADSTOR;
    EXPECT_EQ(st.NDYADS, 2);
    EXPECT_EQ(st.NVARS, 1);
    EXPECT_EQ(st.VARS(1, 1), 5.0);
    EXPECT_EQ(st.VARS(1, 2), 6.0);
    EXPECT_EQ(st.EGO[2], 2);
    EXPECT_EQ(st.ALTER[2], 1);
    EXPECT_EQ(st.COMTOT[1], 2);
    EXPECT_TRUE(DATASET.GROUPIN[1]);
    EXPECT_EQ(DATASET.VARNAME[1], "old");
  }
  static bool has(const Lines& lines, const std::string& line) {
    const Lines t = testing::trimmed_lines(lines);
    return std::find(t.begin(), t.end(), testing::trimmed(line)) != t.end();
  }
};

TEST(ImportLine, ValuesAreSignedIntegersOfAtMostNineCharactersBetweenBlanks) {
  struct Case {
    const char* line;
    bool ok;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"1 2 3", true, {1, 2, 3}},
      {"   -5    +7  ", true, {-5, 7}},
      {"", true, {}},
      {"123456789 -12345678", true, {123456789, -12345678}},
      {"1234567890", false, {}},  // 10 characters
      {"12.5", false, {}},
      {"1\t2", false, {}},  // only the blank separates
      {"1,2", false, {}},
      {"x", false, {}},
      {"-", false, {}},
      {"3 --4", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<int> values = {99};
    EXPECT_EQ(read_matrix_line(c.line, values), c.ok);
    if (c.ok) {
      EXPECT_EQ(values, c.values);
    }
  }
  // Characters after the 2500th are not read (the file reader refuses such a line).
  std::vector<int> values;
  EXPECT_TRUE(read_matrix_line(std::string(2499, ' ') + "7 8", values));
  EXPECT_EQ(values, (std::vector<int>{7}));
}

TEST(ImportLine, ALineOfNamesIsNamedWithTheCure) {
  // R's write.table(m): a line of column names, then each row after its
  // name; a matrix without dimnames gets V1 V2 and "1" "2". A line of
  // values with one bad item holds no names.
  const std::string cure = ": a matrix file holds its values alone, one row a line; write it without row and column "
                           "names (in R, write.table(m, row.names = FALSE, col.names = FALSE)) and import it again.";
  struct Case {
    const char* line;
    std::string said;  // "": no names
  };
  const Case cases[] = {
      {"\"ann\" \"bob\" \"cy\"", "Line 1 of m.dat holds names (\"ann\" \"bob\" \"cy\"), not values" + cure},
      {"\"V1\" \"V2\"", "Line 1 of m.dat holds names (\"V1\" \"V2\"), not values" + cure},
      {"\"bob\" 4 0 3", "Line 1 of m.dat begins with a row name (\"bob\")" + cure},
      {"\"2\" 1 0", "Line 1 of m.dat begins with a row name (\"2\")" + cure},
      {"0 x 1", ""},
      {"0 0.5 1", ""},
      {"x 0.5 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(matrix_names_line("m.dat", 1, c.line), c.said);
  }
}

TEST(ImportLine, ColumnsOfAValueWithAndWithoutDiagonals) {
  // Without diagonals row 2 of a 3-person group holds columns 1 and 3.
  EXPECT_EQ(matrix_column(2, 1, false), 1);
  EXPECT_EQ(matrix_column(2, 2, false), 3);
  EXPECT_EQ(matrix_column(1, 1, false), 2);
  EXPECT_EQ(matrix_column(3, 2, false), 2);
  EXPECT_EQ(matrix_column(2, 2, true), 2);
}

TEST_F(Import, SeriesReadsEachGroupsFileNumberingPersonsOnAndKeepsDiagonals) {
  write("net1.dat", "9 1 2\n3 8 4\n5 6 7\n");
  write("net3.dat", "11 7\n8 12\n");  // net2.dat is missing
  // Series; root net; highest group 3; diagonals present (default) and preserved.
  ScriptConsole script("y\nnet\n3\n\ny\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_FALSE(ierr);
  const DyadStor& st = DYADSTOR;
  ASSERT_EQ(st.NDYADS, 8);
  // By hand: group 1 persons 1-3 ego by ego, then group 3 persons 4 and 5.
  const int expect[8][4] = {{1, 1, 2, 1}, {1, 1, 3, 2}, {1, 2, 1, 3}, {1, 2, 3, 4},
                            {1, 3, 1, 5}, {1, 3, 2, 6}, {3, 4, 5, 7}, {3, 5, 4, 8}};
  for (int r = 1; r <= 8; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(st.COMID[r], expect[r - 1][0]);
    EXPECT_EQ(st.EGO[r], expect[r - 1][1]);
    EXPECT_EQ(st.ALTER[r], expect[r - 1][2]);
    EXPECT_EQ(st.VARS(1, r), expect[r - 1][3]);
  }
  const double diags[] = {9, 8, 7, 11, 12};
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(DATASET.DIAGS(p, 1), diags[p - 1]) << p;
    EXPECT_TRUE(DATASET.DIAGREAD[p]) << p;
  }
  EXPECT_EQ(DATASET.DIAGS(6, 1), -99.0);
  EXPECT_EQ(st.NVARS, 1);
  EXPECT_EQ(st.NGROUPS, 3);
  EXPECT_EQ(st.COMTOT[1], 3);
  EXPECT_EQ(st.COMTOT[2], 0);
  EXPECT_EQ(st.COMTOT[3], 2);
  EXPECT_TRUE(DATASET.GROUPIN[1] && DATASET.GROUPIN[3] && !DATASET.GROUPIN[2]);
  EXPECT_EQ(DATASET.VARNAME[1], "net");
  EXPECT_EQ(st.CAPSNAME[1], "NET");
  EXPECT_TRUE(DATASET.DIAGPRESERVED);
  EXPECT_TRUE(DATAOPTS.DIAGMISS);
  EXPECT_EQ(DATAOPTS.HIGHGP, 3);
  EXPECT_EQ(DATAOPTS.LOWGP, 1);
  EXPECT_TRUE(has(script.log_lines(), " No file found corresponding to net2.dat"));
  EXPECT_FALSE(has(script.screen_lines(), " No file found corresponding to net2.dat"));  // log only
}

TEST_F(Import, SingleModeWithoutDiagonalsTwoVariablesAndTheMissingValue) {
  // Without diagonals each line holds its row's other cells in column order.
  write("a.txt", "1 2\n3 4\n5 6\n");
  write("b.txt", "10 20\n30 40\n50 60\n");
  const std::string typed =
      "\n"       // single networks
      "n\n"      // no diagonals
      "a.txt\n"  // group 1
      "\n"       // no other group
      "y\n"      // another variable
      "n\nb.txt\n\n"
      "\n"             // no other variable
      "\nnone\n-9\n";  // a blank line is passed over, a word refused
  ScriptConsole script(typed);
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_FALSE(ierr);
  const DyadStor& st = DYADSTOR;
  ASSERT_EQ(st.NDYADS, 6);
  const int pairs[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
  for (int r = 1; r <= 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(st.EGO[r], pairs[r - 1][0]);
    EXPECT_EQ(st.ALTER[r], pairs[r - 1][1]);
    EXPECT_EQ(st.VARS(1, r), r);
    EXPECT_EQ(st.VARS(2, r), 10 * r);
  }
  EXPECT_EQ(st.NVARS, 2);
  EXPECT_EQ(st.COMTOT[1], 3);  // two values on the last line, plus one
  EXPECT_EQ(DATASET.VARNAME[1], "a");
  EXPECT_EQ(DATASET.VARNAME[2], "b");
  EXPECT_FALSE(DATASET.DIAGPRESERVED);
  EXPECT_EQ(DATAOPTS.MISSVAL, -9.0);
  EXPECT_EQ(DATASET.DIAGS(1, 2), -9.0);
  EXPECT_FALSE(DATASET.DIAGREAD[1]);
  EXPECT_TRUE(has(script.log_lines(), " Missing value set to :   -9"));
  EXPECT_NE(script.screen_text().find(" Input error....a number is needed.\n"), std::string::npos);
  EXPECT_NE(script.screen_text().find(" File name for group  1?\n (Remember to supply extension)\n"),
            std::string::npos);
}

TEST_F(Import, ASingleFileIsReadThroughTheLookThatFoundIt) {
  // The values read are those of the file found when its name was typed
  // (1 to 6), not of one put at the name since (91 to 96).
  write("a.txt", "1 2\n3 4\n5 6\n");
  write("other.txt", "91 92\n93 94\n95 96\n");
  // Another program puts a file of its own at a.txt right after the first
  // look at that name.
  testing::ChangeAtLook replace("a.txt", [] { std::filesystem::rename("other.txt", "a.txt"); });
  ScriptConsole script("\nn\na.txt\n\nn\n-9\n");
  bool ierr = false;
  const ImportEnd end = IMPORT(ierr);
  EXPECT_TRUE(replace.done());
  ASSERT_EQ(end, ImportEnd::Replaced) << script.screen_text();
  ASSERT_EQ(DYADSTOR.NDYADS, 6);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(DYADSTOR.VARS(1, r), r) << r;
}

TEST_F(Import, AnErrorKeepsOnlyWholeVariables) {
  // The second variable's group 1 has a person more: 171 and 179; the first stays.
  write("a.txt", "0 1\n2 0\n");
  write("b.txt", "0 1 1\n2 0 1\n1 1 0\n");
  old_store();
  ScriptConsole script("R\ny\n\n\n\na.txt\n\ny\n\n\nb.txt\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(
      has(script.log_lines(), numbered_line(171, "Fatal Error:  Network differs in size from first for this group.")));
  EXPECT_TRUE(has(script.log_lines(), numbered_line(179, "Miscellaneous File Error.")));
  EXPECT_EQ(DYADSTOR.NVARS, 1);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(DATASET.VARNAME[1], "a");
  EXPECT_EQ(DYADSTOR.VARS(1, 1), 1.0);
  EXPECT_EQ(DYADSTOR.VARS(1, 2), 2.0);
}

TEST_F(Import, StoppingBeforeAWholeVariableChangesNothing) {
  write("bad.dat", "0 1\n2.5 0\n");
  write("tab1.dat", "0\t1\n2 0\n");
  write("empty.dat", "");
  write("a.txt", "0 1\n2 0\n");
  write("comma.txt", "0 1\n2,0\n");
  struct Case {
    const char* typed;
    std::string message;  // in the log
    bool ierr;
  };
  const std::string e186 = numbered_line(
      186, "Unable to read data file.  Look for paragraph or tab marks and replace with space and line returns.");
  const Case cases[] = {
      {"R\ny\n\n\n\nbad.dat\n", e186, true},  // 2.5
      {"\n\ny\ntab\n1\n\n\n", e186, true},    // a TAB; replace by default
      {"R\n\n\n\n\nempty.dat\n", numbered_line(172, "Tried to read empty or too small file."), true},
      {"R\nn\n", " Proceed? (Y-default/N)", false},                                   // declined
      // EXIT at a file name leaves as at the root; $NONE there is error 179.
      {"R\ny\n\n\n\nEXIT\n", " Nothing is imported; the data are as before.", false},
      {"R\ny\n\n\n\na.txt\n\ny\n\n\nEXIT\n", " Nothing is imported; the data are as before.", false},
      {"R\ny\n\n\n\n$NONE\n", numbered_line(179, "Miscellaneous File Error."), true},
      // A comma-separated matrix: the file, the line and the comma.
      {"R\ny\n\n\n\ncomma.txt\n",
       " Line 2 of comma.txt holds a comma: the values of a matrix line are separated by blanks, not commas.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    reset_stores();
    old_store();
    ScriptConsole script(c.typed);
    bool ierr = false;
    EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
    EXPECT_EQ(ierr, c.ierr);
    expect_old_store();
    EXPECT_TRUE(has(script.log_lines(), c.message));
    if (!c.ierr) {
      EXPECT_FALSE(has(script.log_lines(), numbered_line(179, "Miscellaneous File Error.")));
    }
    EXPECT_FALSE(DATAOPTS.DIAGMISS);  // set only by an import that goes ahead
  }
}

TEST_F(Import, HighestGroupNumberIsCheckedAndAskedAgain) {
  write("g1.dat", "0 4\n5 0\n");
  // Not a number, then 100 (error 132), then 1.
  ScriptConsole script("y\ng\nmany\n100\n1\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_TRUE(ierr);  // error 132 was shown
  EXPECT_TRUE(has(script.log_lines(), numbered_line(132, "Too high; max must be 99 or less.")));
  EXPECT_NE(script.screen_text().find(" Input error....an integer is needed.\n"), std::string::npos);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(DYADSTOR.NGROUPS, 1);
  EXPECT_EQ(DYADSTOR.VARS(1, 2), 5.0);
}

TEST_F(Import, AppendingMeetsTheStoresRecords) {
  old_store();
  write("x1.dat", "0 7\n8 0\n");
  write("y1.dat", "0 7 1\n8 0 1\n1 1 0\n");
  ScriptConsole script("A\ny\nx\n1\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Appended);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DYADSTOR.NDYADS, 2);
  EXPECT_EQ(DYADSTOR.VARS(1, 1), 5.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 7.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 2), 8.0);
  EXPECT_EQ(DATASET.VARNAME[2], "x");
  // A larger group does not meet the store's records: nothing appended.
  ScriptConsole again("A\ny\ny\n1\n\n\n");
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  // A store of 100 variables takes no more.
  DYADSTOR.NVARS = MAXVARS;
  ScriptConsole full("A\n\n");
  ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(has(full.log_lines(), " Import stopped: KEBO cannot hold more than 100 variables."));
}

TEST_F(Import, ABlankLineIsAPersonWithoutValues) {
  // Row 2 is blank: the third line's values belong to person 3, columns as written.
  write("b1.dat", "0 1 2\n\n5 6 0\n");
  ScriptConsole script("y\nb\n1\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  ASSERT_EQ(DYADSTOR.NDYADS, 4);
  EXPECT_EQ(DYADSTOR.EGO[3], 3);
  EXPECT_EQ(DYADSTOR.ALTER[3], 1);
  EXPECT_EQ(DYADSTOR.VARS(1, 4), 6.0);
  EXPECT_EQ(DYADSTOR.COMTOT[1], 3);
}

TEST_F(Import, ANameTakenFromAFileHasItsBlanksTurnedIntoUnderscores) {
  write("my net.txt", "0 1\n2 0\n");
  ScriptConsole script("\n\n\nmy net.txt\n\n\n-99\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_EQ(DATASET.VARNAME[1], "my_net");
}

TEST_F(Import, AFileThatNeverEndsIsNamedAndChangesNothing) {
  std::filesystem::create_symlink("/dev/zero", "zero1.dat");
  old_store();
  ScriptConsole script("R\ny\ny\nzero\n1\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
  EXPECT_TRUE(ierr);
  expect_old_store();
  // A device is no regular file: it is refused before a byte is read.
  EXPECT_TRUE(has(script.log_lines(), " zero1.dat is not a regular file (a device); it is not read."));
}

TEST_F(Import, LineEndsWithoutEndStopAtTheLastPersonNumber) {
  write("blank1.dat", std::string(MAXID + 1, '\n'));
  old_store();
  ScriptConsole script("R\ny\ny\nblank\n1\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
  expect_old_store();
  EXPECT_TRUE(has(script.log_lines(), " Import stopped: KEBO cannot hold person numbers above 10000."));
}

TEST_F(Import, TwoVariablesOfOneRunMayNotShareAName) {
  // Single mode: both variables are named after their last file, a.txt.
  write("a.txt", "0 1\n2 0\n");
  ScriptConsole script("\n\n\na.txt\n\ny\n\n\na.txt\n\nb\n\n-99\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DATASET.VARNAME[1], "a");
  EXPECT_EQ(DATASET.VARNAME[2], "b");
  EXPECT_EQ(DYADSTOR.CAPSNAME[2], "B");
  EXPECT_TRUE(has(script.log_lines(),
                  " The name a is that of variable 1 already; type another name for the imported variable."));
}

}  // namespace
}  // namespace kebo

namespace kebo {
namespace {

TEST_F(Import, ExitAtTheReplaceOrAppendQuestionTheRootTheGroupCountOrTheNameLeavesWithNothingImported) {
  write("old1.dat", "0 7\n8 0\n");  // its root is the store's own name: the name is asked
  write("g1.dat", "0 7\n8 0\n");
  struct Case {
    const char* what;
    const char* typed;
  };
  const Case cases[] = {
      // EXIT is no R: nothing replaced, and the next line is not read.
      {"EXIT at replace or append", "EXIT\ny\ny\ng\n1\n\n\n"},
      {"exit at replace or append", " exit\n"},
      {"EXIT at the root", "R\ny\ny\nEXIT\n"},
      {"exit at the root, appending", "A\ny\n exit \n"},
      {"EXIT at the highest group number", "R\ny\ny\ng\nEXIT\n"},
      {"EXIT after a refused group number", "A\ny\ng\n100\nExit\n"},
      {"EXIT at the name of a taken root", "A\ny\nold\n1\n\n\nEXIT\n"},
      {"EXIT after a refused long name", "A\ny\nold\n1\n\n\nfriendship9\nexit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    old_store();
    ScriptConsole script(c.typed);
    bool ierr = false;
    EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
    expect_old_store();
    EXPECT_EQ(DYADSTOR.CAPSNAME[2], "");  // no variable named EXIT
    EXPECT_TRUE(has(script.log_lines(), " Nothing is imported; the data are as before."));
    EXPECT_NE(script.screen_text().find(" Nothing is imported; the data are as before.\n"), std::string::npos);
    EXPECT_FALSE(DATAOPTS.DIAGMISS);
  }
}

TEST_F(Import, ALongNameAtTheNameQuestionIsRefusedWholeAndAskedAgain) {
  old_store();
  write("old1.dat", "0 7\n8 0\n");
  // The root is taken; friendship9 (11 characters) and MUTUALITY (9) are
  // refused, $X and A,B have faults, friends8 (8) is taken whole.
  ScriptConsole script("A\ny\nold\n1\n\n\nfriendship9\nMUTUALITY\n$X\nA,B\nfriends8\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Appended);
  EXPECT_EQ(DATASET.VARNAME[2], "friends8");
  EXPECT_EQ(DYADSTOR.CAPSNAME[2], "FRIENDS8");
  const std::string what = "; type another name for the imported variable.";
  for (const std::string& line : std::vector<std::string>{
           " The name friendship9 has 11 characters; a name has at most 8. Type another name for the imported "
           "variable.",
           "  > friendship9",
           " The name MUTUALITY has 9 characters; a name has at most 8. Type another name for the imported variable.",
           " The name $X starts with $, so CREATE cannot use it" + what,
           " The name A,B holds a comma, so no list of names can choose it" + what, "  > friends8"}) {
    EXPECT_TRUE(has(script.log_lines(), line)) << line;
  }
}

TEST_F(Import, ChangedDataAreOfferedTheSaveBeforeAReplacement) {
  write("g1.dat", "0 7 1\n8 0 1\n1 1 0\n");
  const std::string lost =
      " The data in memory (1 variable in 1 group) have changes that are not saved; they are lost when the data are "
      "replaced, unless saved first.";
  struct Case {
    const char* what;
    bool changed;  // DATACHANGED before the import
    const char* typed;
    bool save_done;  // what the offer returns
    bool offered;    // the offer ran
    ImportEnd end;
  };
  const Case cases[] = {
      {"changed, replaced, saved", true, "R\ny\ny\ng\n1\n\n\n", true, true, ImportEnd::Replaced},
      {"changed, replaced by default", true, "\n\ny\ng\n1\n\n\n", true, true, ImportEnd::Replaced},
      {"changed, the save failed", true, "R\ny\ny\ng\n1\n\n\n", false, true, ImportEnd::Unchanged},
      {"changed, declined", true, "R\nn\n", true, false, ImportEnd::Unchanged},
      {"changed, appended", true, "A\ny\nx\n1\n\n\n", true, false, ImportEnd::Appended},
      {"unchanged, replaced", false, "R\ny\ny\ng\n1\n\n\n", true, false, ImportEnd::Replaced},
  };
  write("x1.dat", "0 7\n8 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    old_store();
    DATASET.DATACHANGED = c.changed;
    ScriptConsole script(c.typed);
    int calls = 0;
    bool asked_first = false;
    auto offer = [&] {
      ++calls;
      asked_first = has(script.log_lines(), " Proceed? (Y-default/N)");
      return c.save_done;
    };
    bool ierr = false;
    const ImportEnd end = IMPORT(ierr, offer);
    const std::string typed = c.typed;
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(calls, c.offered ? 1 : 0);
    if (c.offered) {
      EXPECT_TRUE(asked_first);  // the offer follows the confirmation
    }
    if (end == ImportEnd::Unchanged) expect_old_store();
    // The warning says what is lost only when something is; on the screen and
    // in the log it stands between the warning and the question.
    const bool replacing = !typed.starts_with("A");
    const bool said = c.changed && replacing;
    EXPECT_EQ(has(script.log_lines(), lost), said);
    const std::string screen = script.screen_text();
    EXPECT_EQ(screen.find(" Doing this will erase current data file!\n" + lost + "\n Proceed? (Y-default/N)\n") !=
                  std::string::npos,
              said)
        << screen;
    if (!c.save_done && c.offered) {
      EXPECT_TRUE(has(script.log_lines(), " Nothing is imported; the data are as before."));
    }
  }
}

TEST_F(Import, AReplacementCountsTheGroupsSaveWouldWrite) {
  // Three groups in the store, as loaded; the load eliminated group 2 (and
  // a group number may repeat a run's records): SAVE writes all three.
  write("g1.dat", "0 7\n8 0\n");
  struct Case {
    const char* what;
    std::vector<int> groups;  // the store's records' groups
    std::vector<int> usable;
    const char* count;
  };
  const Case cases[] = {
      {"three groups, one eliminated", {1, 1, 2, 2, 3, 3}, {1, 3}, "1 variable in 3 groups"},
      {"three groups, all usable", {1, 1, 2, 2, 3, 3}, {1, 2, 3}, "1 variable in 3 groups"},
      {"one group, eliminated", {4, 4}, {}, "1 variable in 1 group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_stores();
    DyadStor& st = DYADSTOR;
    st.NDYADS = static_cast<int>(c.groups.size());
    st.NVARS = 1;
    for (std::size_t r = 0; r < c.groups.size(); ++r) st.COMID[r + 1] = c.groups[r];
    for (int g : c.usable) DATASET.GROUPIN[static_cast<std::size_t>(g)] = true;
    DATASET.VARNAME[1] = "old";
    st.CAPSNAME[1] = "OLD";
    DATASET.NODATA = false;
    DATASET.DATACHANGED = true;
    ScriptConsole script("R\nn\n");
    bool ierr = false;
    EXPECT_EQ(IMPORT(ierr, [] { return true; }), ImportEnd::Unchanged);
    EXPECT_TRUE(has(script.log_lines(), " The data in memory (" + std::string(c.count) +
                                            ") have changes that are not saved; they are lost when the data are "
                                            "replaced, unless saved first."));
  }
}

TEST_F(Import, ANameMadeFromALongerFileNameIsSaidWithTheNameItGot) {
  struct Case {
    const char* file;
    const char* name;
    bool said;  // the name differs from the file's name without its extension
  };
  const Case cases[] = {
      {"friendship9.txt", "friendsh", true},
      {"my net.txt", "my_net", true},
      {"abcdefgh.txt", "abcdefgh", false},
      {"net.txt", "net", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    reset_stores();
    IMPORT_MEMORY.reset();
    DATASET.NODATA = true;
    write(c.file, "0 1\n2 0\n");
    ScriptConsole script("\n\n\n" + std::string(c.file) + "\n\n\n-99\n");
    bool ierr = false;
    EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
    EXPECT_EQ(DATASET.VARNAME[1], c.name);
    const std::string line = " The variable read from " + std::string(c.file) + " is called " + c.name +
                             ": a name has at most 8 characters, without blanks.";
    EXPECT_EQ(has(script.log_lines(), line), c.said);
    EXPECT_EQ(script.screen_text().find(line + "\n") != std::string::npos, c.said);
  }
}

TEST_F(Import, ASeriesThatFindsSomeFilesSaysWhichGroupsHaveNoValues) {
  write("FQ1.dat", "0 1\n1 0\n");
  write("FQ2.dat", "0 1\n1 0\n");
  ScriptConsole script("y\nFQ\n7\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  const std::string line = " FQ: 2 of 7 files found; groups 3 to 7 have no values";
  EXPECT_NE(script.screen_text().find(line + "\n"), std::string::npos);
  EXPECT_TRUE(has(script.log_lines(), line));
  // Every file found: no such line.
  ScriptConsole all("y\nFQ\n2\n\n\n");
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Replaced);
  EXPECT_EQ(all.screen_text().find("files found"), std::string::npos);
}

TEST(ImportSeriesLine, ByHand) {
  struct Case {
    std::vector<bool> found;  // from group 1
    const char* line;
  };
  const Case cases[] = {
      {{true, true, false, false, false, false, false}, "FQ: 2 of 7 files found; groups 3 to 7 have no values"},
      {{true, false, true}, "FQ: 2 of 3 files found; group 2 has no values"},
      {{true, false, true, false, true, false}, "FQ: 3 of 6 files found; groups 2, 4 and 6 have no values"},
      {{false, false, true, false}, "FQ: 1 of 4 files found; groups 1 to 2 and 4 have no values"},
      {{true, true}, "FQ: 2 of 2 files found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<bool> found = {false};
    found.insert(found.end(), c.found.begin(), c.found.end());
    EXPECT_EQ(series_found_line("FQ", found), c.line);
  }
}

// Every pattern of found files for 1 to 9 groups: the line is read back and
// must give the count found and exactly the groups without a file.
TEST(ImportSeriesLine, EveryPatternReadsBackToTheGroupsWithoutAFile) {
  for (int high = 1; high <= 9; ++high) {
    for (int mask = 0; mask < (1 << high); ++mask) {
      std::vector<bool> found(static_cast<std::size_t>(high) + 1, false);
      int count = 0;
      std::vector<int> missing;
      for (int g = 1; g <= high; ++g) {
        found[static_cast<std::size_t>(g)] = (mask >> (g - 1)) & 1;
        if (found[static_cast<std::size_t>(g)]) {
          ++count;
        } else {
          missing.push_back(g);
        }
      }
      const std::string line = series_found_line("r", found);
      SCOPED_TRACE(line);
      const std::string head = "r: " + std::to_string(count) + " of " + std::to_string(high) + " files found";
      ASSERT_TRUE(line.starts_with(head));
      std::vector<int> listed;
      std::string rest = line.substr(head.size());
      if (missing.empty()) {
        EXPECT_TRUE(rest.empty());
        continue;
      }
      const std::string tail = missing.size() == 1 ? " has no values" : " have no values";
      ASSERT_TRUE(rest.ends_with(tail));
      rest = rest.substr(0, rest.size() - tail.size());
      ASSERT_TRUE(rest.starts_with(missing.size() == 1 ? "; group " : "; groups "));
      rest = rest.substr(rest.find(' ', 2) + 1);
      // Runs "a" or "a to b", separated by ", " and a last " and ".
      std::size_t at = 0;
      while (at < rest.size()) {
        std::size_t end = std::min(rest.find(", ", at), rest.find(" and ", at));
        const std::string run = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::size_t to = run.find(" to ");
        const int a = std::stoi(run.substr(0, to));
        const int b = to == std::string::npos ? a : std::stoi(run.substr(to + 4));
        ASSERT_LE(a, b);
        for (int g = a; g <= b; ++g) listed.push_back(g);
        if (end == std::string::npos) break;
        at = end + (rest.compare(end, 2, ", ") == 0 ? 2 : 5);
      }
      EXPECT_EQ(listed, missing);
    }
  }
}

}  // namespace
}  // namespace kebo

namespace kebo {
namespace {

// A series of four groups' matrices (diagonals present), 3, 2, 4 and 3
// persons; each cell a value of its own, so that a value laid on the wrong
// record shows.
using Matrix = std::vector<std::vector<int>>;
const std::vector<Matrix> SERIES = {
    {{0, 11, 12}, {13, 0, 14}, {15, 16, 0}},
    {{0, 21}, {22, 0}},
    {{0, 31, 32, 33}, {34, 0, 35, 36}, {37, 38, 0, 39}, {40, 41, 42, 0}},
    {{0, 51, 52}, {53, 0, 54}, {55, 56, 0}},
};

void write_series(const std::string& root, const std::vector<int>& groups, int plus = 0) {
  for (int g : groups) {
    std::ofstream out(root + std::to_string(g) + ".dat");
    for (const auto& row : SERIES[static_cast<std::size_t>(g - 1)]) {
      for (int v : row) out << v + plus << ' ';
      out << '\n';
    }
  }
}

// Every record of the store: its value of variable V is group g's matrix
// cell (plus PLUS) at the ego's and alter's places in the group (counted
// from the group's lowest person number), or the missing code -99 for a
// group whose file is missing. Returns the records of each group.
std::vector<int> expect_cells(int v, const std::vector<bool>& has_file, int plus) {
  const DyadStor& st = DYADSTOR;
  std::vector<int> low(SERIES.size() + 1, 0), count(SERIES.size() + 1, 0);
  for (int r = 1; r <= st.NDYADS; ++r) {
    const int g = st.COMID[r];
    const int least = std::min(st.EGO[r], st.ALTER[r]);
    if (low[g] == 0 || least < low[g]) low[g] = least;
  }
  for (int r = 1; r <= st.NDYADS; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const int g = st.COMID[r];
    ++count[g];
    const int i = st.EGO[r] - low[g], j = st.ALTER[r] - low[g];
    if (!has_file[g - 1]) {
      EXPECT_EQ(st.VARS(v, r), -99.0);
    } else {
      EXPECT_EQ(st.VARS(v, r), SERIES[g - 1][i][j] + plus);
    }
  }
  return count;
}

TEST_F(Import, EachFileOfASeriesGoesToItsOwnGroupAndAMissingFileLeavesItsGroupWithoutValues) {
  struct Case {
    int missing;       // the group whose file is missing
    const char* line;  // said on screen and log
  };
  const Case cases[] = {
      {1, " ff: 3 of 4 files found; group 1 has no values"},
      {3, " ff: 3 of 4 files found; group 3 has no values"},
      {4, " ff: 3 of 4 files found; group 4 has no values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("missing ff" + std::to_string(c.missing) + ".dat");
    std::vector<bool> has_file(4, true);
    has_file[static_cast<std::size_t>(c.missing - 1)] = false;
    std::vector<int> present;
    for (int g = 1; g <= 4; ++g)
      if (has_file[static_cast<std::size_t>(g - 1)]) present.push_back(g);

    // Appended to a store of all four groups (read from the series gg).
    reset_stores();
    DATASET.NODATA = true;
    for (int g = 1; g <= 4; ++g) std::filesystem::remove("ff" + std::to_string(g) + ".dat");
    write_series("gg", {1, 2, 3, 4}, 100);
    write_series("ff", present);
    bool ierr = false;
    {
      ScriptConsole script("y\ngg\n4\n\n\n");
      ASSERT_EQ(IMPORT(ierr), ImportEnd::Replaced);
      DATASET.NODATA = false;  // as the command leaves it
    }
    {
      ScriptConsole script("A\ny\nff\n4\n\n\n");
      ASSERT_EQ(IMPORT(ierr), ImportEnd::Appended);
      EXPECT_FALSE(ierr);
      EXPECT_NE(script.screen_text().find(std::string(c.line) + "\n"), std::string::npos);
      EXPECT_TRUE(has(script.log_lines(), c.line));
    }
    ASSERT_EQ(DYADSTOR.NVARS, 2);
    ASSERT_EQ(DYADSTOR.NDYADS, 6 + 2 + 12 + 6);  // n(n-1) of each group
    expect_cells(1, {true, true, true, true}, 100);
    expect_cells(2, has_file, 0);

    // Replacing: the missing group has no records, the others their own.
    ScriptConsole script("R\ny\ny\nff\n4\n\n\n");
    ASSERT_EQ(IMPORT(ierr), ImportEnd::Replaced);
    EXPECT_NE(script.screen_text().find(std::string(c.line) + "\n"), std::string::npos);
    const std::vector<int> count = expect_cells(1, has_file, 0);
    const int records[] = {6, 2, 12, 6};
    for (int g = 1; g <= 4; ++g) {
      SCOPED_TRACE("group " + std::to_string(g));
      EXPECT_EQ(count[g], has_file[g - 1] ? records[g - 1] : 0);
      EXPECT_EQ(DATASET.GROUPIN[g], has_file[g - 1]);
      EXPECT_EQ(DYADSTOR.COMTOT[g], has_file[g - 1] ? static_cast<int>(SERIES[g - 1].size()) : 0);
    }
  }
}

TEST_F(Import, AnAppendedFileOfAnotherSizeThanItsGroupNamesTheFileTheGroupAndBothSizes) {
  write_series("gg", {1, 2, 3, 4});
  struct Case {
    const char* name;
    std::string text;  // ff2.dat
    const char* line;
  };
  const Case cases[] = {
      {"a person more", "0 1 1\n1 0 1\n1 1 0\n",
       " ff2.dat (group 2) is a network of 3 persons; group 2 of the data has 2; the variable is not imported."},
      {"a person fewer", "0\n",
       " ff2.dat (group 2) is a network of 1 person; group 2 of the data has 2; the variable is not imported."},
      {"a blank row", "\n0 1\n",
       " ff2.dat (group 2) is a network of 2 persons, as group 2 of the data is, but its cells do not meet the "
       "group's pairs of persons; the variable is not imported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_stores();
    DATASET.NODATA = true;
    bool ierr = false;
    {
      ScriptConsole script("y\ngg\n4\n\n\n");
      ASSERT_EQ(IMPORT(ierr), ImportEnd::Replaced);
      DATASET.NODATA = false;  // as the command leaves it
    }
    write_series("ff", {1, 3, 4});
    write("ff2.dat", c.text);
    ScriptConsole script("A\ny\nff\n4\n\n\n");
    EXPECT_EQ(IMPORT(ierr), ImportEnd::Unchanged);
    EXPECT_TRUE(ierr);
    const Lines log = testing::trimmed_lines(script.log_lines());
    const auto e171 = std::find(log.begin(), log.end(),
                                testing::trimmed(numbered_line(171,
                                                               "Fatal Error:  Network differs in size from first "
                                                               "for this group.")));
    ASSERT_NE(e171, log.end());
    ASSERT_LT(e171 + 2, log.end());
    EXPECT_EQ(*(e171 + 1), testing::trimmed(c.line));
    EXPECT_EQ(*(e171 + 2), testing::trimmed(numbered_line(179, "Miscellaneous File Error.")));
    EXPECT_EQ(DYADSTOR.NVARS, 1);
  }
}

// A data file may number each group's persons from 1: a file goes to its
// group's persons in their order all the same.
TEST_F(Import, AnAppendedFileMeetsAGroupWhosePersonsAreNumberedFromOne) {
  old_store();  // group 1: persons 1 and 2
  DyadStor& st = DYADSTOR;
  st.NDYADS = 4;
  st.COMID[3] = st.COMID[4] = 2;
  st.EGO[3] = st.ALTER[4] = 1;
  st.EGO[4] = st.ALTER[3] = 2;
  st.COMTOT[2] = 2;
  write("x1.dat", "0 7\n8 0\n");
  write("x2.dat", "0 9\n6 0\n");
  ScriptConsole script("A\ny\nx\n2\n\n\n");
  bool ierr = false;
  EXPECT_EQ(IMPORT(ierr), ImportEnd::Appended);
  EXPECT_FALSE(ierr);
  const double want[] = {7, 8, 9, 6};  // x1.dat's, then x2.dat's cells (1,2) and (2,1)
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(DYADSTOR.VARS(2, r), want[r - 1]) << r;
}

}  // namespace
}  // namespace kebo
