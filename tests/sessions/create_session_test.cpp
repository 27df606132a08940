// The CREATE command as a user meets it: new variables from programs of the
// matrix language, the failures, and combinations kept in "comb.mnu".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Two groups of 3 and 4 persons: X with one missing value (group 2, from its
// third person to its fourth), Y, and AGE, a person's own value. Ego-major
// records; the persons of group 2 are 4 to 7.
const std::string FIXTURE =
    "$NVAR:  3\n"
    "Group Ego Alter X Y AGE\n"
    "1 1 2 1 2 30\n1 1 3 2 0 30\n1 2 1 3 1 25\n1 2 3 4 3 25\n1 3 1 5 1 41\n1 3 2 6 2 41\n"
    "2 4 5 3 1 50\n2 4 6 1 0 50\n2 4 7 4 2 50\n2 5 4 1 3 22\n2 5 6 5 1 22\n2 5 7 9 1 22\n"
    "2 6 4 2 0 35\n2 6 5 6 2 35\n2 6 7 -99 4 35\n2 7 4 5 1 35\n2 7 5 3 1 35\n2 7 6 5 2 35\n";

// The effects menu: EFF loads Y.
const std::string MENU = "EFF     Loads Y" + std::string(38, ' ') + "$Y}!\n";

const std::string ASK_COMBINATION = " If you are making a combination, say Y, otherwise just press <CR>.";
const std::string ANOTHER = " Do you want to make another variable?";
const std::string NOT_SAVED = " Because of error, new variable not saved.";

Session fixture_session(const std::string& typed) {
  Session s;
  s.files = {{"fix.dat", FIXTURE}, {"kebo.mnu", MENU}};
  s.input = "fix.dat\n\n" + typed;
  return s;
}

// The values of the saved file's variable column `v` (from 1), record by record.
std::vector<double> saved_column(const std::string& file, int v) {
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);  // count line
  std::getline(in, line);  // names line
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double group, ego, alter, x = 0;
    fields >> group >> ego >> alter;
    for (int k = 1; k <= v; ++k) fields >> x;
    values.push_back(x);
  }
  return values;
}

::testing::AssertionResult same_values(const std::vector<double>& got, const std::vector<double>& expected) {
  if (got.size() != expected.size()) return ::testing::AssertionFailure() << got.size() << " values";
  for (std::size_t k = 0; k < got.size(); ++k) {
    // The file keeps 7 decimals.
    if (std::fabs(got[k] - expected[k]) > 6e-8) {
      return ::testing::AssertionFailure() << "record " << k + 1 << ": " << got[k] << " for " << expected[k];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(CreateCommand, XTransposedPlusYIsSavedOnEveryRecord) {
  // Two variables in one pass of the loop, then SAVE.
  SessionResult r =
      run_session(fixture_session("CREATE\n\nxty\n$X\nT\n$Y\n+\nEND\n\ny\n\nsev\nK7\nEND\n\n\nSAVE\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" If you are making a combination, say Y, otherwise just press <CR>.", "  ?  ",
                                    " Variable Name: xty     ", " Begin instructions; terminate with END", " >> $X",
                                    " >> T", " >> $Y", " >> +", " >> END", padded("Debug execute stack routine?", 80),
                                    "  ?  ", " Made variable 4, xty.", ANOTHER, "  ? y"},
                                   {" Variable Name: sev     "},
                                   {" Made variable 5, sev.", ANOTHER, "  ?  "}}));
  const std::string saved = r.files["fix.dat"];
  EXPECT_TRUE(saved.starts_with("$NVAR:  5\nGroup    Ego      Alter    X        Y        AGE      xty      sev"));
  // R: t(X) + Y per group, in record order; the missing X gives the code.
  EXPECT_TRUE(same_values(saved_column(saved, 4), {5, 5, 2, 9, 3, 6, 2, 2, 7, 6, 7, 4, 1, 7, 9, 5, 10, -99}));
  EXPECT_TRUE(same_values(saved_column(saved, 5), std::vector<double>(18, 7.0)));
}

TEST(CreateCommand, OneProgramPerVariable) {
  struct Case {
    std::vector<std::string> words;
    std::vector<double> values;  // record by record over both groups
  };
  const double m = -99;
  const std::vector<Case> cases = {
      // R: X %*% X per group; the missing value spoils group 2's row 3 and column 4.
      {{"$X", "DUP", "*"}, {12, 4, 20, 6, 18, 5, 18, 35, m, 55, 46, m, m, m, m, 13, 45, 20}},
      // R: solve(X) per group; INV takes -99 as a number.
      {{"$X", "INV"},
       {0.2142857143, 0.07142857143, 0.3571428571, 0.1071428571, 0.3214285714, 0.08928571429, -0.2140402553,
        -0.02749140893, 0.2538046146, 0.3092783505, 0.005727376861, 0.0126002291, 0.01325478645, 0.2587137948,
        -0.06136475209, 0.0147275405, -0.0088365243, -0.01030927835}},
      // EGO has rank 1: error 221 in each group, missing codes, the run goes on.
      {{"EGO", "INV"}, std::vector<double>(18, m)},
      // Classes by position after the selection sort (by hand): group 1 ages
      // 30, 25, 41 give classes 2, 1, 3; group 2 ages 50, 22, 35, 35 in 3
      // classes give 3, 1, 2, 2 (the extra member goes to class 2).
      {{"$AGE", "M3", "QUANT"}, {2, 2, 1, 1, 3, 3, 3, 3, 3, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
      // Mutual ties of X; the pair with the missing value missing (by hand).
      {{"$X", "SYM"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, m, 1, 1, m}},
      // BIN takes the missing code as a number: it becomes 1.
      {{"$X", "BIN"}, std::vector<double>(18, 1.0)},
      // R: (X > Y) * 1, -99 > 4 false.
      {{"$X", "$Y", ">"}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
      {{"K25"}, std::vector<double>(18, 25.0)},
      {{"!ZERO", "$X"}, {1, 2, 3, 4, 5, 6, 3, 1, 4, 1, 5, 9, 2, 6, 0, 5, 3, 5}},
      {{"EGO"}, {1, 1, 2, 2, 3, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
      {{"ALT"}, {2, 3, 1, 3, 1, 2, 2, 3, 4, 1, 3, 4, 1, 2, 4, 1, 2, 3}},
      // R: X + Y, the menu's EFF loading Y.
      {{"$X", "@EFF", "+"}, {3, 2, 4, 7, 6, 8, 4, 1, 6, 4, 6, 10, 2, 8, m, 6, 4, 7}},
  };
  std::string typed = "CREATE\n";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    typed += "\nV" + std::to_string(k + 1) + "\n";
    for (const std::string& w : cases[k].words) typed += w + "\n";
    typed += "END\n\n";                            // no debugging
    typed += k + 1 < cases.size() ? "y\n" : "\n";  // another?
  }
  typed += "SAVE\n\nEXIT\n\n";
  SessionResult r = run_session(fixture_session(typed));
  EXPECT_EQ(r.status, 0);
  const std::string no_inverse = numbered(" ERROR #221: Unable to invert matrix.");
  EXPECT_TRUE(has_blocks(r.log(), {{" >> INV", " >> END"},
                                   {" >> EGO", " >> INV", " >> END"},
                                   {no_inverse, no_inverse, " Made variable 6, V3.", ANOTHER},
                                   {" >> @EFF", " Note: existence of reference not checked until runtime."}}));
  const std::string saved = r.files["fix.dat"];
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].words.front() + " ... (V" + std::to_string(k + 1) + ")");
    EXPECT_TRUE(same_values(saved_column(saved, 4 + static_cast<int>(k)), cases[k].values));
  }
  EXPECT_EQ(r.files["kebo.mnu"], MENU);  // read, not written
}

TEST(CreateCommand, UnknownNamesAreAskedAgainAndFailedRunsStoreNothing) {
  SessionResult r = run_session(
      fixture_session("CREATE\n\nbad\n$NOPE\n$NOPE\n$NOPE\n$NOPE\n$NOPE\nx\n$X\n$X\n$X\n$X\n$X\n$X\n$X\nEND\n\ny\n"
                      "\nbad2\n@NOTHERE\nEND\n\n\nLIST\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  const std::string not_found = numbered(" ERROR #164: The variable name specified could not be found.");
  // Five lookups fail at compile time and one at run time; the fifth offers a way out.
  std::size_t failures = 0;
  for (std::size_t at = r.log().find(not_found); at != std::string::npos; at = r.log().find(not_found, at + 1)) {
    ++failures;
  }
  EXPECT_EQ(failures, 6u);
  EXPECT_NE(r.screen.find(not_found + "\n If you want to get out of this, type X\n"
                                      " If you need a list of variable names, type N\n > "),
            std::string::npos);
  EXPECT_TRUE(has_blocks(r.log(), {{" >> $NOPE", not_found},
                                   {"  > x", " >> $X"},
                                   {" Overflow of stack--you may only have six matrices stacked.", NOT_SAVED, ANOTHER},
                                   {" >> @NOTHERE", " Note: existence of reference not checked until runtime."},
                                   {not_found, NOT_SAVED, " The program names NOTHERE, which was not found.", ANOTHER,
                                    "  ?  "}}));
  // LIST shows the three variables only; EXIT asks no save.
  EXPECT_NE(r.screen.find(">X\nY\nAGE\n  \n"), std::string::npos);
  EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);
  EXPECT_EQ(r.files["fix.dat"], FIXTURE);
}

TEST(CreateCommand, ExitAtTheNameQuestionLeavesAndMakesNothing) {
  // EXIT (any letter case) at "Variable Name:" or "Combination Name:", also
  // after a name refused as taken, leaves CREATE: no program is asked, no
  // variable or combination is made. A name that only begins with EXIT is a
  // name like any other.
  struct Case {
    const char* typed;
    const char* name_line;  // the log's line of the answer
  };
  const Case cases[] = {
      {"\nEXIT\n", " Variable Name: EXIT    "},
      {"\nexit\n", " Variable Name: exit    "},
      {"\nX\n Exit \n", " Variable Name:  Exit   "},
      {"y\nEXIT\n", " Combination Name: EXIT    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SessionResult r = run_session(fixture_session("CREATE\n" + std::string(c.typed) + "LIST\nEXIT\n\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_blocks(r.log(), {{c.name_line, "  ", " *** MAIN MENU ***"}})) << r.log();
    EXPECT_EQ(r.log().find(" Begin instructions; terminate with END"), std::string::npos);
    EXPECT_EQ(r.files.count("comb.mnu"), 0u);
    EXPECT_NE(r.screen.find(">X\nY\nAGE\n  \n"), std::string::npos);  // LIST: the three variables only
    EXPECT_EQ(r.files["fix.dat"], FIXTURE);
  }
  SessionResult r = run_session(fixture_session("CREATE\n\nEXITRATE\n$X\nEND\n\n\nLIST\nEXIT\n\n"));
  EXPECT_NE(r.screen.find(">X\nY\nAGE\nEXITRATE\n  \n"), std::string::npos) << r.screen;
}

TEST(CreateCommand, AProgramLineLongerThanItsFieldIsRefusedNotCut) {
  // A line of the program holds 20 characters: a longer constant is refused
  // whole (cut, it would be another number), and the next line goes on.
  SessionResult r = run_session(
      fixture_session("CREATE\n\nkon\nK1.0000000000000000009\nK2\nEND\n\n\nSAVE\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{" >> K1.0000000000000000009",
                                    " A line of the program may have at most 20 characters; this one has 22. It was "
                                    "not taken.",
                                    " >> K2", " >> END"}}))
      << r.log();
  EXPECT_TRUE(same_values(saved_column(r.files["fix.dat"], 4), std::vector<double>(18, 2.0)));
}

TEST(CreateCommand, AnEffectBuiltOnTheDependentVariableNamesWhatWasNotFound) {
  // TWOPATH of the README's starter menu loads $$, which CREATE's programs
  // do not have; RECIPY loads Y and works.
  Session s = fixture_session("CREATE\n\nbad\n@TWOPATH\nEND\n\ny\n\ngood\n@RECIPY\nEND\n\n\nEXIT\n\n\n");
  s.files["kebo.mnu"] = padded("TWOPATH", 8) + padded("Two-paths", 45) + "$$D*!\n" + padded("RECIPY", 8) +
                        padded("Reciprocated Y", 45) + "$Y}T!\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string not_found = numbered(" ERROR #164: The variable name specified could not be found.");
  EXPECT_TRUE(has_blocks(r.log(), {{" >> @TWOPATH", " Note: existence of reference not checked until runtime."},
                                   {not_found, NOT_SAVED,
                                    " The program names $$ (the variable an effect is built on), which was not found:",
                                    " CREATE has none, so @NAME works only for effects without $$.", ANOTHER},
                                   {" >> @RECIPY"}}));
  // Only the first program failed.
  const std::size_t first = r.log().find(NOT_SAVED);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.log().find(NOT_SAVED, first + 1), std::string::npos);
}

TEST(CreateCommand, AReferenceToACombinationSaysItCannotBeWritten) {
  Session s = fixture_session("CREATE\n\nbad\n@BOTH\nEND\n\n\nEXIT\n\n");
  s.files["kebo.mnu"] = MENU + padded("BOTH", 8) + padded("EFF twice", 45) + "%EFF,EFF\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{" BOTH is a combination of effects; a combination cannot be written as one variable.", NOT_SAVED, ANOTHER}}))
      << r.log();
  EXPECT_EQ(r.log().find("ERROR #203"), std::string::npos);
  EXPECT_EQ(r.files["fix.dat"], FIXTURE);
}

TEST(CreateCommand, CombinationsAreAppendedToCombMnu) {
  const std::string label45(45, 'L');
  SessionResult r = run_session(fixture_session("CREATE\ny\npair\nX Y\nX and Y\ny\nY\nsecond\nAGE,x\n" + label45 +
                                                "M\n" + label45 + "\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0);
  const std::string first = padded("pair", 8) + padded("X and Y", 45) + padded(" X Y", 255);
  const std::string second = padded("second", 8) + label45 + padded(" X AGE", 255);
  EXPECT_EQ(r.files["comb.mnu"], first + "\n" + second + "\n");
  EXPECT_TRUE(has_blocks(r.log(), {{ASK_COMBINATION, "  ? y", " Combination Name: pair    "},
                                   {" Descriptive Label (45 characters or less)?", "  > " + label45 + "M",
                                    numbered(" ERROR #120: Too long; keep at 45 chars or less."),
                                    " Descriptive Label (45 characters or less)?", "  > " + label45,
                                    " Added the combination second to comb.mnu.", ANOTHER}}));
  // Only combinations were made: the data did not change.
  EXPECT_EQ(r.log().find("Data file has been changed"), std::string::npos);
}

}  // namespace
}  // namespace kebo::testing
