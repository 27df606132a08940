/*
 * Runs a model 3 fold through PARAMFOLD with scripted console answers, then checks the folded
 * vector, the log and the screen.
 */
#include "status/fold_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "status_testing.h"

namespace kebo {
namespace {

using testing::set_groups;
using testing::set_model;
using testing::StatusTest;

using FoldDialogueTest = StatusTest;

TEST_F(FoldDialogueTest, ModelThreeAsksUntilANumberIsTyped) {
  // The word and the empty line are both refused; 2.5 is accepted despite the blanks around it.
  ScriptConsole sc("abc\n\n 2.5 \n");
  PECKCOM.NPERS = 3;
  set_groups({1, 1, 1});
  set_model(3);
  StatusParams p;
  p.BINT = 0.5;
  std::vector<double> out(PARAM_DIM, 0.0);
  ConsoleFoldDialogue d;
  PARAMFOLD(p, out.data(), true, &d);
  // With three persons b is entry 3, index 2 here, and holds the typed 2.5 rather than the 0.5 in
  // BINT.
  EXPECT_EQ(out[2], 2.5);
  EXPECT_EQ(sc.log_lines(), (std::vector<std::string>{" Fitting Symmetric Model....",
                                                      " Fitting model with fixed intercept", " Fixing b to  2.5"}));
  const std::vector<std::string> screen = sc.screen_lines();
  // Each refusal repeats the question, so two bad answers give three prompts.
  const std::vector<std::string> want = {" NOTE THAT THIS OPTION ONLY WORKS WITH SIMPLEX",
                                         " Fix to what number?",
                                         " ?  Please type a number.",
                                         " Fix to what number?",
                                         " ?  Please type a number.",
                                         " Fix to what number?",
                                         " ? "};
  EXPECT_EQ(screen, want);
}

}  // namespace
}  // namespace kebo
