#include "console/choose_ivs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dialogue_memory.h"
#include "options.h"
#include "platform/console.h"

namespace kebo {
namespace {

using Lines = std::vector<std::string>;

const char* const HINT1 = " Indicate which variables to include--<CR> = exclude.";
const char* const HINT2 = " Y or y indicates include; D or d that you are done.";
const char* const HINT_R = "  R or r indicates include but reverse.";
const char* const HINT_X = " If you want to get out of here, type X.";

// The chooser over variables 1 AGE, 2 SEX, 3 FRIEND (the dependent variable where a case says so), 4 CLOSE.
struct Ivs {
  std::vector<std::string> names = {"AGE", "SEX", "FRIEND", "CLOSE"};
  bool ivdo[4] = {};
  bool rev[4] = {};
  bool ierr = false;
  int npick = -1;

  void run(int idv = 3, bool havenames = true, int maxiv = 100) {
    CHOOSEIVS(ivdo, 4, havenames, names, ierr, idv, rev, npick, maxiv);
  }
  std::vector<int> chosen() const {
    std::vector<int> c;
    for (int v = 0; v < 4; ++v) {
      if (ivdo[v]) c.push_back(v + 1);
    }
    return c;
  }
};

class ChooseIvs : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

TEST_F(ChooseIvs, EachVariableIsAskedInTurn) {
  ScriptConsole script("y\n\nR\ny\n");
  Ivs m;
  m.ierr = true;  // shows the hint about R
  m.run();
  EXPECT_EQ(m.npick, 3);
  EXPECT_FALSE(m.ierr);
  EXPECT_EQ(m.chosen(), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(m.rev[2]);
  EXPECT_FALSE(m.rev[0]);
  EXPECT_FALSE(m.rev[3]);
  EXPECT_EQ(
      script.screen_lines(),
      (Lines{HINT1, HINT2, HINT_R, HINT_X,
             " Include AGE     ?  Include SEX     ?  Include reverse of FRIEND  ? (type R) Include CLOSE   ?  ", " "}));
  EXPECT_EQ(script.log_lines(), (Lines{" Including AGE      in analysis.", " Including Reversed FRIEND   in analysis.",
                                       " Including CLOSE    in analysis.", " ", " "}));
}

TEST_F(ChooseIvs, AnswersGoBackEndOrAbandon) {
  struct Case {
    const char* typed;
    std::vector<int> before;  // flags of the previous model (declined with n when any)
    std::vector<int> chosen;
    int npick;
    bool ierr;
    bool closing;  // the two closing lines were written
  };
  const Case cases[] = {
      {"y\nB\n\n\n\n\n", {}, {}, 0, false, true},              // y, back, then nothing
      {"B\ny\n\n\n\n", {}, {1}, 1, false, true},               // back at the first asks it again
      {"n\ny\nD\n", {1, 2, 3, 4}, {1}, 1, false, true},        // done at the second clears the rest
      {"n\ny\ny\nD\n", {1, 2, 3, 4}, {1, 2}, 2, false, true},  // done at the dependent variable
      {"x\ny\nr\ny\n", {}, {2, 3, 4}, 3, false, true},         // small x leaves a variable out
      {"n\ny\nX\n", {1, 2, 4}, {1, 4}, 1, true, false},        // X abandons; later flags stay
      {"n\ny\n\nX\n", {1, 2, 4}, {1, 4}, 1, true, true},       // X at the dependent variable ends the pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    Ivs m;
    for (int v : c.before) m.ivdo[v - 1] = true;
    m.run();
    EXPECT_EQ(m.chosen(), c.chosen);
    EXPECT_EQ(m.npick, c.npick);
    EXPECT_EQ(m.ierr, c.ierr);
    Lines log = script.log_lines();
    bool closing = log.size() >= 2 && log[log.size() - 1] == " " && log[log.size() - 2] == " ";
    EXPECT_EQ(closing, c.closing);
  }
}

TEST_F(ChooseIvs, RepeatingTheLastModel) {
  {
    ScriptConsole script("\n");
    Ivs m;
    m.ivdo[0] = m.ivdo[2] = m.ivdo[3] = true;
    m.rev[2] = true;  // the dependent variable, reversed, stays in the model
    m.ierr = true;
    m.run();
    EXPECT_EQ(m.npick, 3);
    EXPECT_FALSE(m.ierr);
    EXPECT_EQ(m.chosen(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(script.screen_lines(),
              (Lines{" Repeat last model done (<CR>=Yes)?",
                     " ?  Adding the following variables:", "AGE       FRIEND    CLOSE     ", " ", " ", " "}));
    EXPECT_EQ(script.log_lines(),
              (Lines{" Repeat last model done (<CR>=Yes)?", "  ?  ",
                     " Adding the following variables:", "AGE       FRIEND    CLOSE     ", " ", " ", " "}));
  }
  {
    // A dependent variable in the previous model as a plain variable is not repeated.
    ScriptConsole script("y\n");
    Ivs m;
    m.ivdo[0] = m.ivdo[2] = true;
    m.run(/*idv=*/3);
    EXPECT_EQ(m.npick, 1);
    EXPECT_EQ(m.chosen(), (std::vector<int>{1}));
    EXPECT_EQ(script.screen_lines()[2], "AGE       ");
  }
  {
    // Only the plain dependent variable was set: nothing to repeat, every variable is asked.
    ScriptConsole script("\n\n\n\n");
    Ivs m;
    m.ivdo[1] = true;
    m.run(/*idv=*/2);
    EXPECT_EQ(m.npick, 0);
    EXPECT_EQ(script.screen_lines()[0], HINT1);
  }
}

TEST_F(ChooseIvs, NumbersWithoutNamesAndTooManyVariables) {
  {
    ScriptConsole script(std::string(99, '\n') + "y\n");
    std::vector<std::string> names(100, "        ");
    bool ivdo[100] = {};
    bool rev[100] = {};
    bool ierr = false;
    int npick = 0;
    CHOOSEIVS(ivdo, 100, /*HAVENAMES=*/false, names, ierr, /*IDV=*/0, rev, npick, 100);
    EXPECT_EQ(npick, 1);
    EXPECT_TRUE(ivdo[99]);
    EXPECT_TRUE(script.screen_lines()[3].starts_with(" Include IV#  1?  Include IV#  2? "));
    EXPECT_TRUE(script.screen_lines()[3].ends_with(" Include IV# 99?  Include IV# **?  "));
    EXPECT_EQ(script.log_lines()[0], " Including IV# ** in analysis.");
  }
  {
    ScriptConsole script("\nD\n");
    std::vector<std::string> names(100, "V");
    bool ivdo[100];
    bool rev[100] = {};
    std::fill(std::begin(ivdo), std::end(ivdo), true);
    bool ierr = false;
    int npick = 0;
    CHOOSEIVS(ivdo, 100, true, names, ierr, 0, rev, npick, /*MAXIV=*/100);
    EXPECT_EQ(npick, 0);
    const Lines lines = script.log_lines();
    const std::string too_many = " Too many IVs for current version which can handle 99";
    EXPECT_NE(std::find(lines.begin(), lines.end(), too_many), lines.end());
    EXPECT_TRUE(std::none_of(std::begin(ivdo), std::end(ivdo), [](bool b) { return b; }));
  }
  {
    // At the dependent variable without names.
    ScriptConsole script("R\n");
    std::vector<std::string> names = {"A"};
    bool ivdo[1] = {};
    bool rev[1] = {};
    bool ierr = false;
    int npick = 0;
    CHOOSEIVS(ivdo, 1, false, names, ierr, 1, rev, npick, 100);
    EXPECT_EQ(script.screen_lines()[3], " Include reverse of DV#  1? (type R) ");
    EXPECT_EQ(script.log_lines()[0], " Including Reversed IV#  1 in analysis.");
  }
}

}  // namespace
}  // namespace kebo
