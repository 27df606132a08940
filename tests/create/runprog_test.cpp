// What RUNPROG and EXECUTE show: messages, the trace, and the failure line.
#include "create/runprog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "create_testing.h"
#include "platform/console.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string NOT_SAVED = " Because of error, new variable not saved.";

class RunprogPrints : public ::testing::Test {
 protected:
  // The store and the data set are shared by the whole test program, and cases here add variables
  // or overwrite NVARS, so the fixture is filled again both before and after each test.
  void SetUp() override { fill_fixture(); }
  void TearDown() override { fill_fixture(); }
  // Pads the program with blanks to PROGLEN before the run and clears ierr, so a second call in
  // one test starts afresh. The text is returned as EXECUTE left it, which shows a menu reference
  // replaced by its program.
  std::string execute(const std::string& text, bool debug = false) {
    std::string prog = text;
    prog.resize(PROGLEN, ' ');
    ierr = false;
    EXECUTE(prog, ierr, "--------", DATASET.GROUPIN.data(), debug, false);
    return prog;
  }
  bool ierr = false;
};

TEST_F(RunprogPrints, AFailedRunSaysWhyThenThatNothingWasSaved) {
  struct Case {
    const char* prog;
    Lines said;
  };
  // Each row ends in the same closing line, after a cause of its own. The overflow row pushes
  // seven constants onto a stack of six, so the seventh fails. The escape byte must come out as
  // the four characters \x1B, never raw, or it would act on the terminal.
  const Case cases[] = {
      {"$NONE}!", {numbered(" ERROR #164: The variable name specified could not be found."), NOT_SAVED}},
      {"K2[7!", {" Unable to read constant format", NOT_SAVED}},
      {"K1[1x!", {" Unknown command (x) in program string.  Variable not saved.", NOT_SAVED}},
      // A program of a menu file holding the escape of a terminal's sequence.
      {"K1[1\x1b[31m!", {" Unknown command (\\x1B) in program string.  Variable not saved.", NOT_SAVED}},
      {"K1[1K1[1K1[1K1[1K1[1K1[1K1[1!", {" Overflow of stack--you may only have six matrices stacked.", NOT_SAVED}},
      {"M1[2!", {" The program left no matrix on the stack for group 1.", NOT_SAVED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prog);
    ScriptConsole script;
    execute(c.prog);
    EXPECT_TRUE(ierr);
    // The fixture holds three variables; a failed run must not raise the count.
    EXPECT_EQ(DYADSTOR.NVARS, 3);
    EXPECT_EQ(script.screen_lines(), c.said);
    EXPECT_EQ(script.log_lines(), c.said);
  }
}

TEST_F(RunprogPrints, AFailedInverseIsReportedForEachGroupAndTheVariableStored) {
  ScriptConsole script;
  // E gives each row its own row number (1 1 1, 2 2 2, 3 3 3), so the rows are multiples of one
  // another and V finds no inverse. That is no failure of the run: ierr stays false and a fourth
  // variable is stored, all missing.
  execute("EV!");
  EXPECT_FALSE(ierr);
  EXPECT_EQ(DYADSTOR.NVARS, 4);
  const std::string no_inverse = numbered(" ERROR #221: Unable to invert matrix.");
  EXPECT_EQ(script.screen_lines(), (Lines{no_inverse, no_inverse}));
  for (int d = 1; d <= 18; ++d) EXPECT_EQ(DYADSTOR.VARS(4, d), MISS);
}

TEST_F(RunprogPrints, AFullStoreIsRefusedWithItsOwnLine) {
  // Setting the count alone makes the store look full; TearDown puts it back.
  DYADSTOR.NVARS = MAXVARS;
  ScriptConsole script;
  execute("K1[1!");
  EXPECT_TRUE(ierr);
  EXPECT_EQ(script.screen_lines(), (Lines{" The store already holds 100 variables, the most it can.",
                                          numbered(" ERROR #165: This variable could not be created.")}));
}

TEST_F(RunprogPrints, TheTraceGoesToTheLog) {
  ScriptConsole script;
  execute("K1[1E+!", /*debug=*/true);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(script.screen_text().empty());
  const Lines log = script.log_lines();
  // Group 1: each command, then each stack matrix cut to integers as a digit grid.
  const Lines first = {" ==> Current Command: K",
                       " Matrix stack position 1",
                       "   |1 2 3 ",
                       " ---------",
                       "  1|1 1 1 ",
                       "  2|1 1 1 ",
                       "  3|1 1 1 ",
                       " ==> Current Command: E",
                       " Matrix stack position 1"};
  // Stops here on a short log, as the slice below would otherwise run past its end.
  ASSERT_GE(log.size(), first.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(first.size())), first);
  // The first match is group 1's, since the groups are traced in order.
  const auto plus = std::find(log.begin(), log.end(), " ==> Current Command: +");
  ASSERT_NE(plus, log.end());
  // After the sum one matrix is left: 1 + EGO, by hand.
  EXPECT_EQ(Lines(plus + 1, plus + 7),
            (Lines{" Matrix stack position 1", "   |1 2 3 ", " ---------", "  1|2 2 2 ", "  2|3 3 3 ", "  3|4 4 4 "}));
  EXPECT_EQ(std::count(log.begin(), log.end(), " ==> Current Command: !"), 2);  // one per group
}

TEST_F(RunprogPrints, AReferenceReadsKeboMnuFoundWithoutRegardToCase) {
  TempFolder folder("runprog");
  // The program starts after 8 columns of name and 45 of label, so the blanks must fill the label
  // exactly.
  std::ofstream("KEBO.MNU") << "EFF     " << std::string(45, ' ') << "$Y}!\n";
  ScriptConsole script;
  std::string prog = execute("$X}@eff}+!");
  EXPECT_FALSE(ierr);
  // @eff} gives way to $Y} without the entry's own !, which would end the program before the +.
  // The ninth character is blank, so nothing of the longer text remains.
  EXPECT_EQ(prog.substr(0, 9), "$X}$Y}+! ");
  EXPECT_EQ(DYADSTOR.VARS(4, 1), 3.0);  // X + Y on the record from 1 to 2: 1 + 2
  // No menu file at all: the open's error and the failure.
  std::filesystem::remove("KEBO.MNU");
  // A new console keeps the first run's lines out of the comparison.
  ScriptConsole again;
  execute("@EFF}!");
  EXPECT_TRUE(ierr);
  EXPECT_EQ(again.screen_lines(), (Lines{numbered(" ERROR #177: File not found. (kebo.mnu)"), NOT_SAVED}));
}

}  // namespace
}  // namespace kebo::testing
