#include "data/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "data_testing.h"
#include "platform/console.h"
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
      {"R\ny\n\n\n\nEXIT\n", numbered_line(179, "Miscellaneous File Error."), true},  // left at a file name
      {"R\ny\n\n\n\na.txt\n\ny\n\n\nEXIT\n", numbered_line(179, "Miscellaneous File Error."), true},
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
