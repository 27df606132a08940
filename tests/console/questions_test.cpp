#include "console/questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/dialogue_memory.h"
#include "options.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::padded;

class Questions : public ::testing::Test {
 protected:
  void SetUp() override {
    DIALOGUE_MEMORY.reset();
    reset_all_options();
  }
};

TEST_F(Questions, LinesWritesBlankLinesToBothPlaces) {
  ScriptConsole script;
  LINES(2);
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{"  ", "  "}));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{"  ", "  "}));
  script.clear_output();
  LINES(0);
  LINES(-3);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST_F(Questions, ChangeIntDefShowsTheValueInItsOwnWidth) {
  struct Case {
    int value;
    const char* shown;
  };
  const Case cases[] = {{3000, "3000"}, {0, "0"}, {-5, "-5"},
                        {-120, "-120"}, {7, "7"}, {-2147483647 - 1, "-2147483648"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ScriptConsole script("\n");
    int value = c.value;
    CHANGEINTDEF(padded("Number of permutations?", 80), value);
    const std::string press = std::string("Press <CR> to keep current value of ") + c.shown + "...";
    EXPECT_EQ(script.screen_lines(), (Lines{"Number of permutations?", press, " ? "}));
    EXPECT_EQ(script.log_lines(), (Lines{"Number of permutations?", press, "  ? " + std::string(80, ' ')}));
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(Questions, ChangeIntDefReadsTheAnswer) {
  {
    ScriptConsole script("250\n");
    int value = 3000;
    CHANGEINTDEF("Permutations?", value);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(script.log_lines().back(), "  ? " + padded("250", 80));
  }
  {
    ScriptConsole script("12.5\n");
    int value = 3000;
    CHANGEINTDEF("Permutations?", value);
    EXPECT_EQ(value, 3000);
    EXPECT_EQ(script.screen_lines().back(), " ?  ERROR: Value unchanged.");
    EXPECT_EQ(script.log_lines().size(), 3u);  // the refusal goes to the screen only
  }
}

TEST_F(Questions, ChangeDefWithARangeAsksAgainAfterARefusal) {
  // A refused answer keeps the value and asks the whole question again,
  // showing the value kept; Enter then keeps it.
  const std::string POS = " The number must be positive; the current value is kept.";
  {
    ScriptConsole script("0\n-5\n\n");
    int value = 300;
    CHANGEINTDEF("Maximum iterations?", value, RUN_COUNT);
    EXPECT_EQ(value, 300);
    const Lines log = script.log_lines();
    const Lines asked = {"Maximum iterations?", "Press <CR> to keep current value of 300..."};
    EXPECT_EQ(log, (Lines{asked[0], asked[1], "  ? " + padded("0", 80), POS, asked[0], asked[1],
                          "  ? " + padded("-5", 80), POS, asked[0], asked[1], "  ? " + padded("", 80)}));
  }
  {
    ScriptConsole script("1.5\n0.25\n");
    double value = 0.5;
    CHANGEREALDEF("Probability?", value, PROBABILITY);
    EXPECT_EQ(value, 0.25);
    const Lines log = script.log_lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Press <CR> to keep current value of 0.5..."), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), " The number must lie between 0 and 1; the current value is kept."), 1);
  }
}

TEST_F(Questions, RealDefLayoutFindsWidthAndDecimals) {
  struct Case {
    double value;
    int w;
    int d;
  };
  // Expected values: the same 30-step loop run in python3 (IEEE doubles).
  const Case cases[] = {
      {12.25, 5, 2}, {5.0, 2, 0},    {-0.5, 4, 1},    {0.05, 4, 2}, {0.0, 2, 0},       {0.001, 5, 3},
      {-99.0, 4, 0}, {2.0E9, 10, 0}, {-3.0E8, 11, 0}, {0.1, 3, 1},  {1.0E-11, 32, 30}, {3.14159, 32, 30},
      // Single-precision settings widened to double keep the decimals of the
      // decimal they were written as (the loop alone gives 24, 28, 21 and 30
      // decimals: python3, the same loop on the widened values); a float
      // whose shortest decimal needs more than 6 digits (2^-13, shortest
      // 0.00012207031) keeps the loop's 13, its exact digits.
      {static_cast<double>(0.3F), 3, 1}, {static_cast<double>(0.05F), 4, 2}, {static_cast<double>(-6.28F), 5, 2},
      {static_cast<double>(1.0E-7F), 9, 7}, {1.0 / 8192.0, 15, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    double shown = 0;
    int w = 0;
    int d = 0;
    realdef_layout(c.value, shown, w, d);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(d, c.d);
  }
}

TEST_F(Questions, ChangeRealDefShowsALimitedValueButKeepsTheCallersValue) {
  struct Case {
    double value;
    const char* shown;
  };
  // The 1.0E-11 digits: python3 '%.30f' % 1e-11.
  const Case cases[] = {
      {12.25, "12.25"},
      {5.0, "5."},
      {-0.5, "-0.5"},
      {0.05, "0.05"},
      {0.0, "0."},
      {0.001, "0.001"},
      {-99.0, "-99."},
      {2.0E9, "100000000."},
      {-3.0E8, "-100000000."},
      {-999999999.0, "-100000000."},
      {1.0E-11, "0.000000000009999999999999999395"},
      {static_cast<double>(0.3F), "0.3"},
      {static_cast<double>(0.05F), "0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ScriptConsole script("\n");
    double value = c.value;
    CHANGEREALDEF("Tolerance?", value);
    const std::string press = std::string("Press <CR> to keep current value of ") + c.shown + "...";
    EXPECT_EQ(script.screen_lines(), (Lines{"Tolerance?", press, " ? "}));
    EXPECT_EQ(script.log_lines(), (Lines{"Tolerance?", press, "  ? " + std::string(80, ' ')}));
    EXPECT_EQ(value, c.value);  // an empty answer keeps the value as it was, even beyond the limit
  }
}

// A single-precision setting written with at most 6 significant digits, M x
// 10^E, widened to double, and the text it was written as: the digits of M
// with the point put in by hand, trailing zeros of the fraction dropped.
struct SingleSetting {
  double value;
  std::string written;
};

std::vector<SingleSetting> single_settings(unsigned seed, int count) {
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> digits(1, 6), exponent(-10, 2), sign(0, 1);
  std::vector<SingleSetting> family;
  while (static_cast<int>(family.size()) < count) {
    const int n = digits(draw);
    std::uniform_int_distribution<long> mantissa(1, static_cast<long>(std::pow(10.0, n)) - 1);
    const long m = mantissa(draw);
    const int e = exponent(draw);
    std::string text = std::to_string(m);
    std::string written;
    if (e >= 0) {
      written = text + std::string(static_cast<std::size_t>(e), '0') + ".";
    } else {
      const auto places = static_cast<std::size_t>(-e);
      if (text.size() <= places) text = std::string(places + 1 - text.size(), '0') + text;
      std::string fraction = text.substr(text.size() - places);
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      written = text.substr(0, text.size() - places) + "." + fraction;
    }
    const bool negative = sign(draw) == 1;
    // The literal as the compiler reads it: the decimal to the nearest float.
    const float single = std::stof(std::to_string(m) + "e" + std::to_string(e));
    family.push_back({negative ? -static_cast<double>(single) : static_cast<double>(single),
                      (negative ? "-" : "") + written});
  }
  return family;
}

TEST_F(Questions, ASinglePrecisionSettingIsOfferedAsItWasWritten) {
  // Two families of settings (the second drawn after the rule was final).
  for (unsigned seed : {20261216U, 5150811U}) {
    for (const SingleSetting& c : single_settings(seed, 300)) {
      SCOPED_TRACE(c.written);
      ScriptConsole script("\n");
      double value = c.value;
      CHANGEREALDEF("Tension?", value);
      EXPECT_EQ(script.log_lines().at(1), "Press <CR> to keep current value of " + c.written + "...");
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(Questions, ChangeRealDefReadsTheAnswer) {
  struct Case {
    const char* answer;
    double want;
    const char* refusal;
  };
  const Case cases[] = {{"0.25", 0.25, ""}, {"3", 3.0, ""}, {"2E9", 2.0E9, " ?  INPUT ERROR:  value unchanged."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptConsole script(std::string(c.answer) + "\n");
    double value = 2.0E9;
    CHANGEREALDEF("Tolerance?", value);
    EXPECT_EQ(value, *c.refusal ? 2.0E9 : c.want);
    EXPECT_EQ(script.screen_lines().back(), *c.refusal ? c.refusal : " ? ");
  }
}

// The yes/no words, in every case and with blanks around them, and what
// every other answer is: refused, never taken as the default.
TEST_F(Questions, YesNoWordsAreYNYesNoOrAnEmptyLine) {
  struct Case {
    const char* typed;
    std::optional<YesNo> want;
  };
  const Case cases[] = {
      {"y", YesNo::YES}, {"Y", YesNo::YES},     {"yes", YesNo::YES},   {"YeS", YesNo::YES},  {"  yes  ", YesNo::YES},
      {"n", YesNo::NO},  {"N", YesNo::NO},      {"no", YesNo::NO},     {" No", YesNo::NO},   {"", YesNo::EMPTY},
      {"   ", YesNo::EMPTY}, {"x", std::nullopt}, {"ye", std::nullopt}, {"yess", std::nullopt}, {"nope", std::nullopt},
      {"y n", std::nullopt}, {"1 2", std::nullopt}, {"EXIT", std::nullopt}, {"waves.dat", std::nullopt},
      {"0", std::nullopt}, {"yes!", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.typed + "]");
    EXPECT_EQ(yes_no_word(c.typed), c.want);
  }
}

TEST_F(Questions, AskTakesYesOrNoAndEnterForTheDefault) {
  struct Case {
    bool def;
    const char* typed;
    bool want;
    const char* echo;
  };
  const Case cases[] = {
      {true, "n", false, "n"},    {true, "No", false, "No"},     {true, "", true, " "},     {true, "y", true, "y"},
      {true, " no", false, " no"}, {false, "y", true, "y"},      {false, "Yes", true, "Yes"}, {false, "", false, " "},
      {false, "n", false, "n"},   {false, " y", true, " y"},    {false, "YES ", true, "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.def ? "true/" : "false/") + c.typed);
    ScriptConsole script(std::string(c.typed) + "\n");
    EXPECT_EQ(ASK(c.def), c.want);
    EXPECT_EQ(script.screen_lines(), Lines{" ? "});
    EXPECT_EQ(script.log_lines(), Lines{std::string("  ? ") + c.echo});
  }
}

// Any other answer is said, on the screen and in the log, and the question
// asked again until a yes, a no or Enter comes; the default is never taken
// for it.
TEST_F(Questions, AnyOtherAnswerIsSaidAndAskedAgain) {
  struct Case {
    bool def;
    const char* typed;  // lines typed
    bool want;
    int refusals;
  };
  const Case cases[] = {
      {true, "x\nn\n", false, 1},          {false, "x\ny\n", true, 1},     {true, "1 2\nnah\n\n", true, 2},
      {false, "EXIT\nno\n", false, 1},     {true, "Yess\nyes\n", true, 1}, {false, "waves.dat\nY\n", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    EXPECT_EQ(ASK(c.def), c.want);
    const Lines screen = script.screen_lines();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), " ? "), 1);  // the last prompt, still open
    const Lines log = script.log_lines();
    const auto said = std::count_if(log.begin(), log.end(), [](const std::string& l) {
      return l.starts_with(" Type Y or N (or YES or NO), or <CR> for the default; \"") && l.ends_with("\" is neither.");
    });
    EXPECT_EQ(said, c.refusals);
  }
  ScriptConsole script("maybe\nn\n");
  EXPECT_FALSE(ASK(true));
  EXPECT_EQ(script.screen_text(),
            " ?  Type Y or N (or YES or NO), or <CR> for the default; \"maybe\" is neither.\n ? ");
  EXPECT_EQ(script.log_lines(), (Lines{"  ? maybe", " Type Y or N (or YES or NO), or <CR> for the default; \"maybe\" is neither.",
                                       "  ? n"}));
}

// End of input at a yes/no question ends the run as everywhere: no answer is
// made up, and the question does not loop on it.
TEST_F(Questions, EndOfInputAtAYesNoQuestionIsNotAnAnswer) {
  ScriptConsole script("x\n");
  EXPECT_THROW(ASK(true), InputEnded);
}

TEST_F(Questions, ChgDfltShowsFullLinesAndChangesOnlyOnYesOrNo) {
  const std::vector<std::string> message = {padded("Beep when analysis is complete?", 80), padded("(second line)", 80)};
  {
    ScriptConsole script("n\n");
    bool flag = true;
    CHGDFLT(message, 2, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(script.screen_lines(), (Lines{message[0], message[1], " (default=yes)", " ? "}));
    EXPECT_EQ(script.log_lines(), (Lines{message[0], message[1], "  ? n"}));
  }
  struct Case {
    bool flag;
    const char* typed;
    bool want;
  };
  const Case cases[] = {{true, " no\n", false},  {true, "N\n", false}, {false, "y\n", true},
                        {false, "\n", false},    {false, "x\n\n", false}, {true, "\n", true},
                        {true, "x\nno\n", false}, {false, "1 2\nyes\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    bool flag = c.flag;
    CHGDFLT(message, 1, flag);
    EXPECT_EQ(flag, c.want);
    EXPECT_EQ(script.screen_lines()[1], c.flag ? " (default=yes)" : " (default=no)");
  }
}

TEST_F(Questions, ChgDflt2SetsClearsOrAsks) {
  {
    ScriptConsole script;
    bool flag = false;
    CHGDFLT2(flag, 1);
    EXPECT_TRUE(flag);
    CHGDFLT2(flag, -1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(script.screen_text(), "");
    EXPECT_EQ(script.log_text(), "");
  }
  ScriptConsole script("y\n");
  bool flag = false;
  CHGDFLT2(flag, 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(script.screen_lines(), (Lines{" If you want to change this, go ahead.", " (current value=no)", " ? "}));
  EXPECT_EQ(script.log_lines(), (Lines{" If you want to change this, go ahead.", "  ? y"}));
}

}  // namespace
}  // namespace kebo
