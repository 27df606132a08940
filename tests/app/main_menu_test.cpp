/*
 * Checks how the main menu splits, runs, reports and undoes commands. Most tests type a scripted
 * session into a ScriptConsole, let main_menu() read it until the lines run out, and then inspect
 * the screen text, the log text and the global stores. Since a session finishes by running out of
 * input, the InputEnded thrown there is the expected finish and not a failure. The stores are
 * globals shared by the tests, so the fixture rebuilds the same three variables and two dyads
 * before each menu test.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/peck_command.h"
#include "app/qap_state.h"
#include "console/dialogue_memory.h"
#include "data/dyadstore.h"
#include "network/make.h"
#include "options.h"
#include "platform/console.h"
#include "platform/finished_step.h"
#include "platform/interrupt_note.h"
#include "support/text.h"

namespace kebo {
namespace {

// Length decides as well as the blank: "MAKE DL 3" with 9 characters is split at its first blank,
// while "MAKE DL" with 7 stays whole. "ENTERKEYS" is also 9 long but has no blank to split at.
TEST(MainMenu, ChopcomSplitsOffTheRestOfALongEnoughLine) {
  struct Case {
    const char* line;
    bool split;
    const char* command;
    const char* tail;
  };
  const Case cases[] = {
      {"MAKE DL 3", true, "MAKE", " DL 3"}, {"QAP R", false, "QAP R", ""},
      {"MAKE DL", false, "MAKE DL", ""},    {"SET DS_ITER", true, "SET", " DS_ITER"},
      {"DESCRIBE", false, "DESCRIBE", ""},  {"ENTERKEYS", false, "ENTERKEYS", ""},  // no blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string incommand = c.line;
    // The command line is passed blank-padded to 60 characters, and the command must come back at
    // that same width after its tail is taken off.
    incommand.resize(60, ' ');
    std::string tail = "unchanged";
    // Starts true so that the unsplit cases prove CHOPCOM itself sets it to false.
    bool hastail = true;
    CHOPCOM(incommand, tail, hastail);
    EXPECT_EQ(hastail, c.split);
    std::string command = c.command;
    command.resize(60, ' ');
    EXPECT_EQ(incommand, command);
    if (c.split) {
      std::string want = c.tail;
      // The tail keeps its leading blank. For MAKE, 60 - 4 = 56 characters are compared, and
      // whatever the tail holds beyond them is ignored.
      want.resize(60 - std::string(c.command).size(), ' ');
      EXPECT_EQ(tail.substr(0, want.size()), want);
    }
  }
}

// run_guarded() answers true when the command returns and false when it swallowed an error. A
// thrown int carries no message, so it is told as "unknown error".
TEST(MainMenu, AnUnexpectedErrorInACommandIsReportedInOneLine) {
  ScriptConsole script;
  EXPECT_TRUE(run_guarded("LIST", [] {}));
  EXPECT_FALSE(run_guarded("SAVE", [] { throw std::runtime_error("layout fault"); }));
  EXPECT_FALSE(run_guarded("DROP", [] { throw 3; }));
  const std::vector<std::string> told = {" Unexpected error in SAVE: layout fault; back to the main menu.",
                                         " Unexpected error in DROP: unknown error; back to the main menu."};
  EXPECT_EQ(script.screen_lines(), told);
  EXPECT_EQ(script.log_lines(), told);
  // The end of input is not an error of the command: it ends the run.
  EXPECT_THROW(run_guarded("EXIT", [] { throw InputEnded(); }), InputEnded);
}

// The menu over a small store with data active.
class MenuWithData : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    MAINOPTS.PATHPROMPT = false;
    DYADSTOR.reset();
    DATASET.reset();
    MAIN.reset();
    QAP.reset();
    DIALOGUE_MEMORY.reset();
    BLOCK.reset();
    DYADSTOR.NVARS = 3;
    DYADSTOR.NDYADS = 2;
    const char* names[] = {"AGE", "SEX", "INCOME"};
    for (int v = 1; v <= 3; ++v) {
      DYADSTOR.CAPSNAME[v] = names[v - 1];
      DATASET.VARNAME[v] = names[v - 1];
      // Each value tells its variable and dyad: SEX in dyad 1 is 21, INCOME in dyad 2 is 32. After
      // a drop, the number found in a place shows which variable moved there.
      for (int d = 1; d <= 2; ++d) DYADSTOR.VARS(v, d) = 10 * v + d;
      DATASET.DIAGS(1, v) = 100 * v;
    }
  }
  void TearDown() override {
    reset_all_options();
    DYADSTOR.reset();
    DATASET.reset();
    MAIN.reset();
    BLOCK.reset();
  }
};

TEST_F(MenuWithData, HelpGoesToTheScreenAndANoteToTheLog) {
  ScriptConsole script("help\n");
  EXPECT_THROW(main_menu(), InputEnded);
  std::string screen = script.screen_text();
  EXPECT_NE(screen.find(" QAP Module\n MAKE Files\n STRUCTURE Module\n PECK Module\n IMPORT Data\n"
                        " CREATE New Variables\n DROP Existing Variables\n DESCRIBE Some Variable\n"
                        " SAVE Data to Disk\n NEW Data\n LIST Variables\n DOS Interpreter\n"
                        " ENTER Default Information from Menu\n EXIT Program\n HELP\n \n"
                        " Note:  only first three letters needed.\n"
                        " Other commands are passed on to a DOS interpreter.\n>"),
            std::string::npos);  // the prompt follows without the banner
  std::vector<std::string> log = script.log_lines();
  // The log ends with the note although the screen already shows the next prompt: a prompt reaches
  // the log only together with the line typed at it.
  EXPECT_EQ(log.back(), " (HELP PAGE PRINTED TO SCREEN)");
}

TEST_F(MenuWithData, ListShowsTheVariableNamesOnTheScreenOnly) {
  ScriptConsole script("LIST\n");
  EXPECT_THROW(main_menu(), InputEnded);
  // The first name directly follows the prompt because the scripted screen text does not hold the
  // typed command.
  EXPECT_NE(script.screen_text().find(">AGE\nSEX\nINCOME\n"), std::string::npos);
  EXPECT_EQ(script.log_text().find("INCOME"), std::string::npos);
}

TEST_F(MenuWithData, ABlankLineIsNotACommand) {
  ScriptConsole script("\n");
  EXPECT_THROW(main_menu(), InputEnded);
  std::vector<std::string> log = script.log_lines();
  // Guards the index below, which would wrap around on a log of fewer than two lines.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], ">" + std::string(45, ' '));
  // The first 36 characters are exactly the message; text after it on the line is not checked.
  EXPECT_EQ(log.back().substr(0, 36), " ERROR #110: Command not recognized.");
}

TEST_F(MenuWithData, DropRemovesAVariableWithItsNamesAndSelfPairValues) {
  // INCOME constrains the permutations; the file on disk holds the three.
  MAINOPTS.CONSTRAIN = true;
  // Counts from 1 in the order of DISKNAMES, where INCOME is third.
  MAINOPTS.BLOCKVAR = 3;
  BLOCK.NAME = "INCOME";
  BLOCK.DISKNAMES = {"AGE", "SEX", "INCOME"};
  ScriptConsole script("DROP\nsex\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_NE(script.screen_text().find("Select a unneeded variable to use."), std::string::npos);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DYADSTOR.CAPSNAME[1], "AGE");
  EXPECT_EQ(DYADSTOR.CAPSNAME[2], "INCOME");
  EXPECT_EQ(DATASET.VARNAME[2], "INCOME");
  EXPECT_EQ(DYADSTOR.VARS(1, 2), 12.0);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 31.0);  // INCOME's values moved up
  EXPECT_EQ(DYADSTOR.VARS(2, 2), 32.0);
  // INCOME's self-pair value, 100 * 3, has to move to place 2 along with its dyad values.
  EXPECT_EQ(DATASET.DIAGS(1, 2), 300.0);
  EXPECT_TRUE(DATASET.DATACHANGED);
  EXPECT_NE(script.log_text().find("\n Dropped SEX; 2 variables remain.\n"), std::string::npos);
  EXPECT_NE(script.screen_text().find(" Dropped SEX; 2 variables remain.\n"), std::string::npos);
  // The constraint follows its variable by name; the number saved stays the
  // file's until the file is saved.
  EXPECT_TRUE(MAINOPTS.CONSTRAIN);
  EXPECT_EQ(block_variable(), 2);
  EXPECT_EQ(MAINOPTS.BLOCKVAR, 3);
}

TEST_F(MenuWithData, DropNamesTheVariableAsTheStoreHoldsIt) {
  // STRUCTURE W on friend makes friRECIP: the store's name keeps its case,
  // and DROP says it so (typed in any case).
  DATASET.VARNAME[2] = "friRECIP";
  // The two names differ only in letter case, so the message below shows that the text comes from
  // VARNAME and not from CAPSNAME.
  DYADSTOR.CAPSNAME[2] = "FRIRECIP";
  ScriptConsole script("DROP\nfrirecip\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DATASET.VARNAME[2], "INCOME");
  EXPECT_NE(script.log_text().find("\n Dropped friRECIP; 2 variables remain.\n"), std::string::npos)
      << script.log_text();
}

// INCOME is the last variable, so no other one changes its number. With the block variable gone,
// block_variable() answers 0 and the option has to go off too, which the user is told.
TEST_F(MenuWithData, DroppingTheBlockVariableTurnsConstrainedPermutationsOff) {
  MAINOPTS.CONSTRAIN = true;
  MAINOPTS.BLOCKVAR = 3;
  BLOCK.NAME = "INCOME";
  ScriptConsole script("DROP\nINCOME\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 21.0);  // nothing moved
  EXPECT_EQ(block_variable(), 0);
  EXPECT_FALSE(MAINOPTS.CONSTRAIN);
  EXPECT_NE(script.log_text().find(" Dropped INCOME; 2 variables remain.\n"
                                   " Permutations are no longer constrained within blocks: its block variable INCOME "
                                   "was dropped.\n"),
            std::string::npos);
}

TEST_F(MenuWithData, DropOffersNoRememberedAnswerAndEnterDropsNothing) {
  // DESCRIBE (or any single-variable question) chose SEX last.
  DIALOGUE_MEMORY.variable_slot[0] = testing::padded("SEX", 60);
  // The empty second line is Enter at the variable question. If DROP offered the remembered SEX,
  // that Enter would delete it.
  ScriptConsole script("DROP\n\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_EQ(DYADSTOR.NVARS, 3);
  EXPECT_FALSE(DATASET.DATACHANGED);
  EXPECT_EQ(script.log_text().find("Press <CR> to re-use"), std::string::npos);
  EXPECT_NE(script.log_text().find("\n No variable dropped.\n"), std::string::npos);
  EXPECT_EQ(DIALOGUE_MEMORY.variable_slot[0], testing::padded("SEX", 60));  // DROP remembers nothing
}

TEST_F(MenuWithData, AbandonedDropChangesNothing) {
  // EXIT is typed at DROP's variable question, where it abandons the command; the menu then goes
  // on to read its next line and finds the input ended.
  ScriptConsole script("DROP\nEXIT\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_EQ(DYADSTOR.NVARS, 3);
  EXPECT_EQ(DYADSTOR.VARS(2, 1), 21.0);
  EXPECT_FALSE(DATASET.DATACHANGED);
}

// The marks are indexed by variable number, so they must shift with the variables. Dropping SEX
// (2) turns the IVDO marks on 1 and 3 into marks on 1 and 2.
TEST_F(MenuWithData, DropMovesTheQapDialoguesVariableMarksWithTheVariables) {
  QAP.IVDO[1] = true;     // AGE
  QAP.IVDO[3] = true;     // INCOME
  QAP.REVERSE[2] = true;  // SEX, dropped
  QAP.REVERSE[3] = true;
  QAP.ADDERRDO[3] = true;
  QAP.MASKVAR = 3;
  ScriptConsole script("DROP\nsex\n");
  EXPECT_THROW(main_menu(), InputEnded);
  ASSERT_EQ(DYADSTOR.NVARS, 2);
  EXPECT_TRUE(QAP.IVDO[1]);
  EXPECT_TRUE(QAP.IVDO[2]);  // INCOME is now variable 2
  // The vacated last place must be cleared, or a variable created there later would start out
  // marked.
  EXPECT_FALSE(QAP.IVDO[3]);
  // This mark is INCOME's, moved down from place 3; the one SEX had here went with it.
  EXPECT_TRUE(QAP.REVERSE[2]);
  EXPECT_FALSE(QAP.REVERSE[3]);
  EXPECT_TRUE(QAP.ADDERRDO[2]);
  EXPECT_EQ(QAP.MASKVAR, 2);
}

// INCOME takes over number 2, so a MASKVAR left at 2 would silently point at a different variable.
// It must become 0.
TEST_F(MenuWithData, DroppingTheMaskVariableForgetsIt) {
  QAP.MASKVAR = 2;
  QAP.IVDO[2] = true;
  ScriptConsole script("DROP\nSEX\n");
  EXPECT_THROW(main_menu(), InputEnded);
  EXPECT_EQ(QAP.MASKVAR, 0);
  EXPECT_FALSE(QAP.IVDO[2]);  // INCOME moved into place 2 unmarked
}

// A command left by any unwinding (Ctrl-C, an error, the end of the run)
// leaves the store's shape, names, roles, remembered answers and settings as
// before it, or as at its last finished step; the files MAKE made stay its own.
TEST_F(MenuWithData, ACommandLeftByAnyUnwindingPutsBackWhatItChanged) {
  struct Case {
    const char* what;
    std::function<void()> unwind;
  };
  const Case cases[] = {
      {"Ctrl-C", [] { throw Interrupted(); }},
      {"an error", [] { throw std::runtime_error("fault"); }},
      {"the end of input", [] { throw InputEnded(); }},
      {"an end asked by a signal", [] { throw RunEnded(SIGTERM); }},
  };
  for (const Case& c : cases) {
    // Each cause runs twice, with and without a finished step, since that step decides which state
    // is put back.
    for (const bool step : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (step ? ", after a finished step" : ""));
      // Called by hand because the eight runs share one test and each needs the starting state.
      // SetUp() does not touch MAKEMEM or PECK_STATE, so they are reset separately.
      SetUp();
      MAKEMEM.reset();
      PECK_STATE.reset();
      ScriptConsole script;
      // run_guarded() turns an ordinary error into a false result but lets others, such as
      // InputEnded, pass through. Catching everything here lets the same checks follow each cause.
      try {
        run_guarded("CREATE", [&] {
          // Set before the possible step_finished(), unlike the changes after it, so this is the
          // one setting whose final value depends on the step.
          MAINOPTS.NFIXPERM = 99;
          if (step) step_finished();
          // A variable half made, and what names and marks it.
          DYADSTOR.NVARS = 4;
          DYADSTOR.CAPSNAME[4] = "HALF";
          DATASET.VARNAME[4] = "half";
          DATASET.DATACHANGED = true;
          QAP.IVDO[4] = true;
          PECK_STATE.M12VAR = 4;
          DIALOGUE_MEMORY.readreals_saved = true;
          GLMOPTS.MAXIT = 7;
          // Unlike the other changes here, this entry must survive the unwinding.
          MAKEMEM.MADE.insert("NET1.dat");
          c.unwind();
        });
      } catch (...) {
      }
      EXPECT_EQ(DYADSTOR.NVARS, 3);
      EXPECT_EQ(DYADSTOR.CAPSNAME[4], "");
      EXPECT_EQ(DATASET.VARNAME[4], "");
      EXPECT_EQ(DYADSTOR.CAPSNAME[3], "INCOME");
      EXPECT_FALSE(DATASET.DATACHANGED);
      EXPECT_FALSE(QAP.IVDO[4]);
      EXPECT_EQ(PECK_STATE.M12VAR, 0);
      EXPECT_FALSE(DIALOGUE_MEMORY.readreals_saved);
      // 30 is the value from before the command. The 7 was set after the step, so it is undone in
      // both runs.
      EXPECT_EQ(GLMOPTS.MAXIT, 30);
      // With the step, 99 was already part of the state to return to; without it, the value falls
      // back to the 3000 held before the command.
      EXPECT_EQ(MAINOPTS.NFIXPERM, step ? 99 : 3000);
      EXPECT_EQ(MAKEMEM.MADE.count("NET1.dat"), 1u);
      // The values stay where they are.
      EXPECT_EQ(DYADSTOR.VARS(3, 2), 32.0);
      EXPECT_EQ(DATASET.DIAGS(1, 3), 300.0);
    }
  }
  // A command that ends whole keeps what it did.
  run_guarded("CREATE", [] { MAINOPTS.NFIXPERM = 77; });
  // No step_finished() is needed for this: returning normally is enough to keep the change.
  EXPECT_EQ(MAINOPTS.NFIXPERM, 77);
}

// HAVEPREV has to go with the data set, so that the chooser does not carry an earlier answer over
// to other data.
TEST_F(MenuWithData, ForgettingTheDataSetForgetsTheQapChoosersAnswer) {
  QAP.HAVEPREV = true;
  forget_data_set();
  EXPECT_FALSE(QAP.HAVEPREV);
}

}  // namespace
}  // namespace kebo
