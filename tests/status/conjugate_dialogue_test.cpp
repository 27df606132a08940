/*
 * Checks what the console listener of the conjugate-gradient minimiser writes to the screen and to
 * the log. Most cases call its events by hand, in the order a fit could raise them, and read both
 * outputs back from a scripted console that is never passed in, so it has to exist before anything
 * is written. The last case runs a real status fit instead.
 */
#include "status/conjugate_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "status_testing.h"

namespace kebo {
namespace {

using testing::StatusTest;

using CgDialogue = StatusTest;

TEST_F(CgDialogue, EventsOnTheScreenAndInTheLog) {
  ScriptConsole sc;
  ConsoleCgEvents e(false);
  e.brent_step();
  e.brent_step();
  e.iteration_done();
  e.first_handled_overflow(2);
  e.iteration_done();
  e.iteration_limit();
  e.closing_line();
  // Progress marks do not end their line, so the next message follows on it: two steps and one
  // iteration give "..-" before the overflow note. The closing line reaches the screen only.
  EXPECT_EQ(sc.screen_lines(), (std::vector<std::string>{"..- First handled overflow in iteration:     2",
                                                         "- Maximum iterations exceeded.", " "}));
  EXPECT_EQ(sc.log_lines(),
            (std::vector<std::string>{" First handled overflow in iteration:     2", " Maximum iterations exceeded"}));
}

TEST_F(CgDialogue, SpoiltLineSearchIsError151) {
  ScriptConsole sc;
  ConsoleCgEvents e(false);
  e.bracket_overflow();
  const std::string want =
      " ERROR #151: Model probably underidentified--overflowoccurred in attempt to bracket maximum.";
  EXPECT_NE(sc.log_text().find(want), std::string::npos);
  EXPECT_NE(sc.screen_text().find(want), std::string::npos);
}

TEST_F(CgDialogue, BrentLimitWaitsForTheUserUnlessBatch) {
  {
    // The one newline answers the <CR> prompt. Here the message starts a new line after the
    // pending mark.
    ScriptConsole sc("\n");
    ConsoleCgEvents e(false);
    e.brent_step();
    e.brent_limit();
    EXPECT_EQ(sc.screen_lines(),
              (std::vector<std::string>{".", " dbrent exceeded maximum iterations", " Press <CR> to continue"}));
    EXPECT_EQ(sc.log_text(), "");
  }
  {
    ScriptConsole sc;  // no input: a batch run must not read
    ConsoleCgEvents e(true);
    e.brent_limit();
    EXPECT_EQ(sc.screen_text(), "");
    EXPECT_EQ(sc.log_lines(), std::vector<std::string>{" dbrent exceeded maximum iterations"});
  }
}

TEST_F(CgDialogue, StatusFitShowsItsProgress) {
  // Model 0 on a cyclic triad from the starting values: marks, no closing line.
  ScriptConsole sc;
  testing::load_network({{testing::MISS, 1, 2}, {2, testing::MISS, 1}, {1, 2, testing::MISS}});
  testing::set_groups({1, 1, 1});
  testing::set_model(0);
  testing::first_pack();
  CgWork work;
  // Away from the optimum (1, 1, ln 2), so that the fit has to iterate.
  std::vector<double> x = {0.3, 0.7, 0.2};
  int iter = 0;
  double fret = 0.0;
  bool ierr = false;
  PECK_FRPRMN(x.data(), 3, CG_FTOL, iter, fret, ierr, 400, static_cast<double>(1.0E-11f), work, false);
  const std::string screen = sc.screen_text();
  // A line break would fail this too, so it also rules out a closing line.
  EXPECT_EQ(screen.find_first_not_of(".-"), std::string::npos) << screen;
  // The iteration that finds convergence returns unmarked: a fit ending in iteration 4 shows three
  // dashes.
  EXPECT_EQ(static_cast<int>(std::count(screen.begin(), screen.end(), '-')), iter - 1);
  EXPECT_EQ(sc.log_text(), "");
}

}  // namespace
}  // namespace kebo
