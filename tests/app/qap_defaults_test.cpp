#include "app/qap_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/qap_state.h"
#include "console/dialogue_memory.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::trimmed_lines;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// The eleven answers of the common defaults (overflow handling off), kept.
const std::string COMMON = blanks(11);

class QapDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    MAIN.reset();
    QAP.reset();
    DIALOGUE_MEMORY.reset();
    BLOCK.reset();
    DYADSTOR.NVARS = 3;
    const char* names[] = {"AGE", "SEX", "INCOME"};
    for (int v = 1; v <= 3; ++v) DYADSTOR.CAPSNAME[v] = names[v - 1];
    DATASET.HAVENAMES = true;
  }
  void TearDown() override {
    reset_all_options();
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    MAIN.reset();
    QAP.reset();
    BLOCK.reset();
  }
  testing::TempFolder folder{"qapdefaults"};
};

bool has(const Lines& lines, const std::string& line) {
  const Lines t = trimmed_lines(lines);
  return std::find(t.begin(), t.end(), line) != t.end();
}

TEST_F(QapDefaults, KeepingEveryAnswerChangesNothingAndStillSavesAndBeeps) {
  // 34 questions: common 11; structural, combinations, symmetric, two-tailed,
  // DSP; drop, autodrop, print fixed; constrain; listwise, tables; aggregated,
  // constant, compress, random error; debug; F/V and the count; fast, dot,
  // beep, path, DOS.
  ScriptConsole script(COMMON + blanks(23));
  const MainOpts before = MAINOPTS;
  qap_defaults_dialogue();
  EXPECT_EQ(MAINOPTS.NFIXPERM, before.NFIXPERM);
  EXPECT_EQ(MAINOPTS.VARPERM, before.VARPERM);
  EXPECT_EQ(MAINOPTS.PERMDOT, before.PERMDOT);
  EXPECT_EQ(MAIN.DSPMODE, 0);
  EXPECT_TRUE(MAIN.BYNAME);
  const std::string shown = script.screen_text();
  EXPECT_NE(shown.find(" *** END OF SETTINGS ***\n"), std::string::npos);
  EXPECT_EQ(shown.find("Use parameter values as convergence criterion"), std::string::npos);  // ALTPOS off
  EXPECT_EQ(shown.find("END DEBUG SECTION"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("KEBO.STS"));
  // The falling sweep: 50 Hz down to 20 Hz, one tone of 5 ms for each hertz.
  EXPECT_EQ(script.console().tones_played(), 31);
  EXPECT_EQ(script.console().last_alarm().back().hz, 20);
  EXPECT_EQ(script.console().last_alarm().back().ms, 5);
}

TEST_F(QapDefaults, DoubleSemiPartiallingModeFollowsTheThreeAnswers) {
  struct Case {
    const char* answers;  // the answers to the DSP questions asked
    bool one_at_a_time;   // start value of the second answer
    int mode;
  };
  const Case cases[] = {
      {"n\n", true, 0}, {"y\nn\n", false, 1}, {"y\ny\nn\n", false, 2}, {"y\ny\ny\n", false, 3}, {"y\n\n\n", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    MAIN.reset();
    MAIN.DSP_ONE_AT_A_TIME = c.one_at_a_time;
    ScriptConsole script(COMMON + blanks(4) + c.answers + blanks(18));
    qap_defaults_dialogue();
    EXPECT_EQ(MAIN.DSPMODE, c.mode);
  }
}

TEST_F(QapDefaults, VariableRuleQuestionsCriticalValues) {
  MAINOPTS.VARPERM = true;
  // Up to the stopping rule: 5 + 3 + 1 + 2 + 4 kept answers and the debug one.
  const std::string rule = "\n0.01\n50\n\n\n\n0.1 0.05 0.01\n\n";
  ScriptConsole script(COMMON + blanks(16) + rule + blanks(5));
  qap_defaults_dialogue();
  EXPECT_TRUE(MAINOPTS.VARPERM);
  EXPECT_DOUBLE_EQ(MAINOPTS.PERMTOL, 0.01);
  EXPECT_EQ(MAINOPTS.MINPERM, 50);
  EXPECT_EQ(MAINOPTS.MAXPERM, 75000);
  ASSERT_EQ(MAINOPTS.NCRIT, 3);
  EXPECT_DOUBLE_EQ(MAINOPTS.CRITVALS[0], 0.1);
  EXPECT_DOUBLE_EQ(MAINOPTS.CRITVALS[2], 0.01);
  const Lines log = script.log_lines();
  EXPECT_TRUE(has(log, " Tolerance for p-values currently: .005000000"));  // F10.9 of 0.005F = 0.0049999998882...
  EXPECT_TRUE(has(log, " .0500 .0100"));                                   // the stored critical values
  EXPECT_EQ(script.log_text().find("Wait for minimum number"), std::string::npos);  // MINPERM 50
}

// The lines of answers to one question, each followed by a line end.
std::string answer_lines(const std::vector<std::string>& answers) {
  std::string s;
  for (const std::string& a : answers) s += a + "\n";
  return s;
}

TEST_F(QapDefaults, VariableRuleCountsAndToleranceOutOfRangeAreAskedAgain) {
  // The tolerance must be above 0; the minimum and the maximum from 1 to
  // 10000000. Each question is asked until an answer is not refused.
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 10000000; the current value is kept.";
  struct Case {
    const char* name;
    std::vector<std::string> tol, min, max;
    double permtol;
    int minperm, maxperm;
    int positive, most;
  };
  const double start_tol = static_cast<double>(0.005F);
  const Case cases[] = {
      {"zeros, then Enter", {"0", ""}, {"0", ""}, {"0", ""}, start_tol, 500, 75000, 3, 0},
      {"negatives, then valid", {"-0.5", "0.0", "0.01"}, {"-5", "40"}, {"-1", "900"}, 0.01, 40, 900, 4, 0},
      {"huge counts", {""}, {"10000001", "50"}, {"2147483647", "10000000"}, start_tol, 50, 10000000, 0, 2},
      {"valid at once", {"0.2"}, {"1"}, {"1"}, 0.2, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all_options();
    MAINOPTS.VARPERM = true;
    MAINOPTS.CRITFOCUS = false;
    // The stopping rule's answers: F/V, the tolerance, the minimum (with the
    // wait question only above 50), the maximum, then the last four yes/no
    // questions of the rule (critical focus off) and the five after it.
    std::string rule = "\n" + answer_lines(c.tol) + answer_lines(c.min);
    if (c.minperm > 50) rule += "\n";
    rule += answer_lines(c.max) + blanks(3) + blanks(5);
    ScriptConsole script(COMMON + blanks(16) + rule);
    qap_defaults_dialogue();
    EXPECT_DOUBLE_EQ(MAINOPTS.PERMTOL, c.permtol);
    EXPECT_EQ(MAINOPTS.MINPERM, c.minperm);
    EXPECT_EQ(MAINOPTS.MAXPERM, c.maxperm);
    EXPECT_FALSE(MAINOPTS.CRITFOCUS);  // the answers after the counts reach their own questions
    const Lines log = trimmed_lines(script.log_lines());
    EXPECT_EQ(std::count(log.begin(), log.end(), POS), c.positive);
    EXPECT_EQ(std::count(log.begin(), log.end(), MOST), c.most);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Absolute maximum number of permutations?"),
              static_cast<long>(c.max.size()));
  }
}

TEST_F(QapDefaults, FixedCountOutOfRangeIsAskedAgain) {
  struct Case {
    std::vector<std::string> answers;
    int count;
    int refusals;
  };
  const Case cases[] = {{{"250"}, 250, 0},
                        {{"0", ""}, 3000, 1},
                        {{"-5", "0", "7"}, 7, 2},
                        {{"10000001", "2147483647", ""}, 3000, 2},
                        {{"10000000"}, 10000000, 0},
                        {{""}, 3000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.front());
    MAINOPTS.NFIXPERM = 3000;
    ScriptConsole script(COMMON + blanks(17) + answer_lines(c.answers) + blanks(5));
    qap_defaults_dialogue();
    EXPECT_FALSE(MAINOPTS.VARPERM);
    EXPECT_EQ(MAINOPTS.NFIXPERM, c.count);
    const Lines log = trimmed_lines(script.log_lines());
    const long asked = std::count_if(log.begin(), log.end(), [](const std::string& l) {
      return l.starts_with(" Number of permutations currently:");
    });
    EXPECT_EQ(asked, static_cast<long>(c.answers.size()));
    const long refusals = std::count_if(log.begin(), log.end(), [](const std::string& l) {
      return l.starts_with(" The number must be") && l.ends_with("; the current value is kept.");
    });
    EXPECT_EQ(refusals, c.refusals);
  }
}

TEST_F(QapDefaults, ConstraintVariableIsChosenByNameAndTheFasterMethodIsNotSaved) {
  // The data file on disk holds SEX and INCOME only (AGE was created since).
  BLOCK.DISKNAMES = {"SEX", "INCOME"};
  // Autodrop on with the same parameterization off: "Print fixed group
  // parameters?" is not asked.
  const std::string middle = blanks(5) + "\ny\nn\n" + "y\nINCOME\n" + blanks(6) + "\n" + "\n\n";
  {
    ScriptConsole script(COMMON + middle + blanks(4));
    qap_defaults_dialogue();
    EXPECT_TRUE(DATAOPTS.AUTODROP);
    EXPECT_FALSE(DATAOPTS.SAMEPAR);
    EXPECT_TRUE(MAINOPTS.CONSTRAIN);
    EXPECT_EQ(BLOCK.NAME, "INCOME");
    EXPECT_EQ(block_variable(), 3);    // in the store
    EXPECT_EQ(MAINOPTS.BLOCKVAR, 2);   // in the file, as the settings keep it
    EXPECT_FALSE(MAINOPTS.FASTPERM);   // the user's own answer stays (the constraint sorts anyway)
    const std::string shown = script.screen_text();
    EXPECT_EQ(shown.find("Print fixed group parameters?"), std::string::npos);
    EXPECT_EQ(shown.find("Use faster (but less random) permutation method?"), std::string::npos);
    EXPECT_NE(shown.find("Select a constraint variable to use."), std::string::npos);
  }
  {
    // The constraint switched off: the faster method is asked again, offered
    // as the user left it, and stays off on Enter.
    const std::string off = blanks(5) + "\n\n\n" + "n\n" + blanks(6) + "\n" + "\n\n";
    ScriptConsole script(COMMON + off + blanks(5));
    qap_defaults_dialogue();
    EXPECT_FALSE(MAINOPTS.CONSTRAIN);
    EXPECT_FALSE(MAINOPTS.FASTPERM);
    EXPECT_NE(script.screen_text().find("Use faster (but less random) permutation method?"), std::string::npos);
  }
}

}  // namespace
}  // namespace kebo
