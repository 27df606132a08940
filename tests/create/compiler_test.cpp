// The compiler dialogue CREATE.
#include "create/compiler.h"

#include <gtest/gtest.h>

#include "create/findname.h"
#include "create/program_text.h"
#include "options.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::vector<std::string> VARS = {"X", "Y", "ABC"};

struct Dialogue {
  bool ierr = false;
  std::string prog, vname;
};

Dialogue create(bool menumode = false) {
  Dialogue d;
  CREATE(3, d.ierr, d.prog, menumode, VARS, d.vname);
  return d;
}

class Compiler : public ::testing::Test {
 protected:
  void SetUp() override {
    FINDMEM.reset();
    reset_all_options();
  }
};

TEST_F(Compiler, WordsBecomeTheProgramString) {
  ScriptConsole script("newVar\n$x\nTIMES\n$Y\n+\nend\n");
  Dialogue d = create();
  EXPECT_FALSE(d.ierr);
  EXPECT_EQ(d.vname, "newVar");
  EXPECT_EQ(d.prog, padded("$X}T$Y}+!", PROGLEN));
  EXPECT_EQ(script.screen_text(), "Variable Name:  Begin instructions; terminate with END\n >>  >>  >>  >>  >> ");
  EXPECT_EQ(script.log_lines(), (Lines{" Variable Name: newVar  ", " Begin instructions; terminate with END", " >> $x",
                                       " >> TIMES", " >> $Y", " >> +", " >> end"}));
}

TEST_F(Compiler, RefusedLinesAppendNothing) {
  ScriptConsole script("v\n$$\nK1.5\n END\n$ab\n$abcdefghi\n$LIST\n@LIST\nK25\n!ZERO\nEND\n");
  Dialogue d = create();
  EXPECT_FALSE(d.ierr);
  EXPECT_EQ(d.prog, padded("@LIST}K3[025z!", PROGLEN));
  const std::string screen = script.screen_text();
  for (const char* said :
       {"ERROR #112: This command can only be used in the menu-based application of command",
        "ERROR #111: Could not read constant following K command.", "ERROR #110: Command not recognized.",
        "ERROR #164: The variable name specified could not be found.",
        "ERROR #163: Variable or command name too long for program", "X\nY\nABC\n",
        " Note: existence of reference not checked until runtime."}) {
    EXPECT_NE(screen.find(said), std::string::npos) << said;
  }
}

TEST_F(Compiler, MenuModeTakesTheBaseVariable) {
  ScriptConsole script("EFF\n$$\n$$\nEND\n");
  Dialogue d = create(/*menumode=*/true);
  EXPECT_EQ(d.prog, padded("$$$$!", PROGLEN));
}

TEST_F(Compiler, ExitAbandonsTheDialogue) {
  for (const char* input : {"v\nI\nexit\n", "v\nI\n$exit\n"}) {
    SCOPED_TRACE(input);
    ScriptConsole script(input);
    Dialogue d = create();
    EXPECT_TRUE(d.ierr);
    EXPECT_EQ(d.prog, padded("I", PROGLEN));
  }
}

TEST_F(Compiler, ANameMustBeOneWord) {
  ScriptConsole script("\nA B\n  C\nGOOD\nEND\n");
  Dialogue d = create();
  EXPECT_EQ(d.vname, "GOOD");
  const std::string again = " A name needs 1 to 8 characters without blanks; please type it again.";
  EXPECT_EQ(script.log_lines()[0], " Variable Name:         ");
  EXPECT_EQ(script.log_lines()[1], again);
  EXPECT_EQ(script.log_lines()[2], " Variable Name: A B     ");
  EXPECT_EQ(script.log_lines()[4], " Variable Name:   C     ");
  EXPECT_EQ(script.log_lines()[5], again);
}

TEST_F(Compiler, AWordThatDoesNotFitBeforeTheEndMarkIsRefused) {
  std::string input = "v\n";
  for (int k = 0; k < PROGLEN - 2; ++k) input += "I\n";  // 253 characters
  input += "K25\nN\nI\nEND\n";                           // K3[025 does not fit; N does; I not
  ScriptConsole script(input);
  Dialogue d = create();
  EXPECT_EQ(d.prog, std::string(PROGLEN - 2, 'I') + "N!");
  const std::string refusal = " The program has no room for that word; finish it with END or leave with EXIT.";
  const Lines log = script.log_lines();
  EXPECT_EQ(std::count(log.begin(), log.end(), refusal), 2);
}

}  // namespace
}  // namespace kebo::testing
