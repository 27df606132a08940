#include "qap/defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::trimmed_lines;

struct Common {
  double missval = 99.0;
  bool byname = true;
  int infopt = 0;
  int maxit = 30;
  double convtol = static_cast<double>(0.001F);
  int startmethod = 1;
  bool handle = false;
  double bigbeta = 100.0;
  bool warn = false;
  bool resfile = false;
  bool altlog = false;
  bool altpos = false;
  void run() {
    COMDEF(missval, byname, infopt, maxit, convtol, startmethod, handle, bigbeta, warn, resfile, altlog, altpos);
  }
};

TEST(CommonDefaults, AResultsFileTheCallerDoesNotWriteIsSaidWhenAskedFor) {
  const std::string line =
      " QAP writes no results file from its models; this answer is used by STRUCTURE, which writes one when each "
      "group is fitted separately.";
  struct Case {
    const char* answer;  // to the results-file question, the last one
    bool before;
    const char* caller;  // "" for STRUCTURE, which writes the file
    bool said;
  };
  const Case cases[] = {
      {"y", false, "QAP", true}, {"Y", false, "QAP", true},  {"", true, "QAP", true},   {"n", true, "QAP", false},
      {"", false, "QAP", false}, {"y", false, "", false},     {"", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + " [" + c.answer + "]");
    ScriptConsole script(std::string(10, '\n') + c.answer + "\n");
    Common d;
    d.resfile = c.before;
    COMDEF(d.missval, d.byname, d.infopt, d.maxit, d.convtol, d.startmethod, d.handle, d.bigbeta, d.warn, d.resfile,
           d.altlog, d.altpos, c.caller);
    const Lines log = script.log_lines();
    EXPECT_EQ(std::count(log.begin(), log.end(), line), c.said ? 1 : 0);
    EXPECT_EQ(script.screen_text().find(line) != std::string::npos, c.said);
  }
}

TEST(CommonDefaults, EmptyAnswersKeepEveryValueAndShowTheQuestionsInOrder) {
  ScriptConsole script("\n\n\n\n\n\n\n\n\n\n\n");
  Common c;
  c.run();
  EXPECT_EQ(c.missval, 99.0);
  EXPECT_TRUE(c.byname);
  EXPECT_EQ(c.infopt, 0);
  EXPECT_EQ(c.maxit, 30);
  EXPECT_EQ(c.convtol, static_cast<double>(0.001F));
  EXPECT_EQ(c.startmethod, 1);
  EXPECT_FALSE(c.handle);
  // Screen, without trailing blanks; each " ? " leaves the line open, so the
  // next line follows it.
  const Lines expected = {
      " For each value, press ENTER to keep, or enter new",
      " value to change.",
      "What number should be treated as missing?",
      "Press <CR> to keep current value of 99....",
      " ? Input variables and groups by name as oppose to select from list?",
      " (default=yes)",
      " ?  Remove infinite estimates in non-linear models?",
      " (default=yes)",
      " ?  Convergence criterion for logit/probit currently: 0.00100000",
      " ?  Maximum iterations for logit/probit currently:       30",
      " ?  Currently using OLS values for start of GLM models.",
      " Press <CR> to keep or select from menu to change.",
      " (1) OLS",
      " (2) Random",
      " (3) Uniform",
      " (4) Results from last fit",
      " ? Use alternative logistic routine for large data sets?",
      " (default=no)",
      " ? Use alternative poisson routine for large data sets?",
      " (default=no)",
      " ? Should KEBO try to handle all overflows?",
      " (default=no)",
      " ? Should KEBO print all warnings?",
      " (default=no)",
      " ? Should KEBO write results from regression-type models to file?",
      " (default=no)",
      " ? ",
  };
  EXPECT_EQ(trimmed_lines(script.screen_lines()), trimmed_lines(expected));
}

TEST(CommonDefaults, AnswersChangeTheSettings) {
  struct Case {
    const char* name;
    std::string input;
    double missval;
    bool byname;
    int infopt, maxit;
    double convtol;
    int startmethod;
    bool altlog, altpos, handle;
    double bigbeta;
    bool warn, resfile;
  };
  const Case cases[] = {
      {"every answer given", "-9\nn\nn\n0.0001\n50\n3\ny\ny\ny\n600.5\ny\ny\n", -9.0, false, 1, 50, 0.0001, 3, true,
       true, true, 600.5, true, true},
      // Overflow handling off: the largest-value question is not asked, so the
      // next answer goes to the warnings question.
      {"no overflow handling, unreadable numbers kept", "\nY\n\nabc\nten\n9\n\n\nN\ny\n\n", 99.0, true, 0, 30,
       static_cast<double>(0.001F), 9, false, false, false, 100.0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptConsole script(k.input);
    Common c;
    c.run();
    EXPECT_EQ(c.missval, k.missval);
    EXPECT_EQ(c.byname, k.byname);
    EXPECT_EQ(c.infopt, k.infopt);
    EXPECT_EQ(c.maxit, k.maxit);
    EXPECT_DOUBLE_EQ(c.convtol, k.convtol);
    EXPECT_EQ(c.startmethod, k.startmethod);
    EXPECT_EQ(c.altlog, k.altlog);
    EXPECT_EQ(c.altpos, k.altpos);
    EXPECT_EQ(c.handle, k.handle);
    EXPECT_EQ(c.bigbeta, k.bigbeta);
    EXPECT_EQ(c.warn, k.warn);
    EXPECT_EQ(c.resfile, k.resfile);
  }
}

TEST(CommonDefaults, ToleranceAndIterationLimitOutOfRangeAreRefusedAndAskedAgain) {
  // The answers to the convergence criterion and the iteration limit, each
  // question asked until an answer is not refused; then Enter for the rest.
  // A tolerance must be above 0; a count from 1 to 10000000.
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 10000000; the current value is kept.";
  struct Case {
    const char* name;
    std::vector<std::string> tolerance, iterations;  // the answers given, in order
    double convtol;
    int maxit;
    int positive, most;  // refusal lines of each kind
  };
  const double start_tol = static_cast<double>(0.001F);
  const Case cases[] = {
      {"zeros, then Enter", {"0", ""}, {"0", ""}, start_tol, 30, 2, 0},
      {"negative and 0.0, then valid", {"-5", "0.0", "-1.0E-6", "1.0E-6"}, {"-5", "25"}, 1.0E-6, 25, 4, 0},
      {"huge counts", {"0.0001"}, {"2147483647", "10000001", "10000000"}, 0.0001, 10000000, 0, 2},
      {"valid at once", {"1.0E30"}, {"1"}, 1.0E30, 1, 0, 0},
      {"unreadable answers keep the value", {"tiny"}, {"ten"}, start_tol, 30, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string input = "\n\n\n";  // missing value, names, infinite estimates
    for (const std::string& a : k.tolerance) input += a + "\n";
    for (const std::string& a : k.iterations) input += a + "\n";
    input += "\n\n\n\n\n\n";  // start values and the five yes/no questions
    ScriptConsole script(input);
    Common c;
    c.run();
    EXPECT_DOUBLE_EQ(c.convtol, k.convtol);
    EXPECT_EQ(c.maxit, k.maxit);
    EXPECT_EQ(c.startmethod, 1);  // the answers after them reach their own questions
    EXPECT_FALSE(c.resfile);
    const Lines log = trimmed_lines(script.log_lines());
    auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    EXPECT_EQ(count(POS), k.positive);
    EXPECT_EQ(count(MOST), k.most);
    auto asked = [&](const std::string& start) {
      return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_EQ(asked(" Convergence criterion for logit/probit currently:"), static_cast<long>(k.tolerance.size()));
    EXPECT_EQ(asked(" Maximum iterations for logit/probit currently:"), static_cast<long>(k.iterations.size()));
  }
}

TEST(CommonDefaults, LargestValueOutOfRangeIsRefusedAndAskedAgain) {
  // With overflow handling on, "What is the largest value KEBO should allow?"
  // takes a value above 0 and at most 700 (exp of a linear predictor past
  // 709.78 overflows); each answer outside is refused with its line and the
  // question asked again, Enter keeps the value.
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 700; the current value is kept.";
  struct Case {
    std::vector<std::string> answers;
    double bigbeta;  // starts at 100
    int positive, most;
  };
  const Case cases[] = {
      {{"0", ""}, 100.0, 1, 0},
      {{"-5.5", "0.0", "250.25"}, 250.25, 2, 0},
      {{"700.5", "100000", "700"}, 700.0, 0, 2},
      {{"0.001"}, 0.001, 0, 0},
      {{"huge"}, 100.0, 0, 0},  // unreadable: kept, not asked again
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answers.front());
    // Missing value, names, infinite estimates, tolerance, iterations, start
    // values, the two routines, then yes to the overflow handling.
    std::string input = "\n\n\n\n\n\n\n\ny\n";
    for (const std::string& a : k.answers) input += a + "\n";
    input += "\n\n";
    ScriptConsole script(input);
    Common c;
    c.run();
    EXPECT_TRUE(c.handle);
    EXPECT_EQ(c.bigbeta, k.bigbeta);
    const Lines log = trimmed_lines(script.log_lines());
    EXPECT_EQ(std::count(log.begin(), log.end(), POS), k.positive);
    EXPECT_EQ(std::count(log.begin(), log.end(), MOST), k.most);
    EXPECT_EQ(std::count(log.begin(), log.end(), "What is the largest value KEBO should allow?"),
              1 + k.positive + k.most);
  }
}

TEST(CommonDefaults, StartMethodOutsideTheMenuIsShownAsNotSet) {
  ScriptConsole script("\n\n\n\n\n\n\n\n\n\n\n");
  Common c;
  c.startmethod = 7;
  c.infopt = 1;
  c.run();
  const Lines screen = trimmed_lines(script.screen_lines());
  EXPECT_NE(std::find(screen.begin(), screen.end(), " ?  Start values not set."), screen.end());
  // INFOPT 1 is the "no" default; the log carries the question and its hint.
  const Lines log = trimmed_lines(script.log_lines());
  const auto at = std::find(log.begin(), log.end(), " Remove infinite estimates in non-linear models?");
  ASSERT_NE(at, log.end());
  EXPECT_EQ(*(at + 1), " (default=no)");
  EXPECT_EQ(c.startmethod, 7);
}

TEST(SimplexDefaults, QuestionsAndAnswers) {
  {
    ScriptConsole script("\n\n\n\n");
    double tol = static_cast<double>(1.0E-11F);
    int iter = 3000;
    bool follow = false;
    bool trace = true;
    AMDEF(tol, iter, follow, trace);
    EXPECT_EQ(tol, static_cast<double>(1.0E-11F));
    EXPECT_EQ(iter, 3000);
    EXPECT_FALSE(follow);
    EXPECT_TRUE(trace);
    EXPECT_EQ(trimmed_lines(script.log_lines()),
              (Lines{" Tolerance for root-finding & ML algorithms: .0000000000100", "  ?",
                     " Maximum iterations for Simplex algorithm:      3000", "  ?",
                     "Print beginning and ending simplex?", "  ?", "Print out simplex every 20 iterations?", "  ?"}));
  }
  {
    ScriptConsole script("0.5E-6\n200\ny\nn\n");
    double tol = 1.0;
    int iter = 3000;
    bool follow = false;
    bool trace = true;
    AMDEF(tol, iter, follow, trace);
    EXPECT_DOUBLE_EQ(tol, 0.5E-6);
    EXPECT_EQ(iter, 200);
    EXPECT_TRUE(follow);
    EXPECT_FALSE(trace);
  }
}

TEST(SimplexDefaults, ACountOrToleranceOutOfRangeIsRefusedAndAskedAgain) {
  // Answers for the tolerance and the evaluation limit, each question asked
  // until an answer is not refused; a value read that is zero or below, or a
  // count above 10000000, keeps the current one with the refusal line.
  const std::string POS = " The number must be positive; the current value is kept.";
  const std::string MOST = " The number must be at most 10000000; the current value is kept.";
  struct Case {
    const char* typed;
    double tol;  // starts at 0.001
    int iter;    // starts at 3000
    int positive, most;
    int tol_asked, iter_asked;
  };
  const Case cases[] = {
      {"0\n-5\n\n\n\n\n", 0.001, 3000, 2, 0, 3, 1},
      {"-1.0E-6\n0.0\n1.0E-8\n0\n-1\n200\n\n\n", 1.0E-8, 200, 4, 0, 3, 3},
      {"0.5E-6\n2147483647\n10000001\n10000000\n\n\n", 0.5E-6, 10000000, 0, 2, 1, 3},
      {"1.0E-8\n1\n\n\n", 1.0E-8, 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    double tol = 0.001;
    int iter = 3000;
    bool follow = false;
    bool trace = false;
    AMDEF(tol, iter, follow, trace);
    EXPECT_DOUBLE_EQ(tol, c.tol);
    EXPECT_EQ(iter, c.iter);
    const Lines log = trimmed_lines(script.log_lines());
    EXPECT_EQ(std::count(log.begin(), log.end(), POS), c.positive);
    EXPECT_EQ(std::count(log.begin(), log.end(), MOST), c.most);
    auto asked = [&](const std::string& start) {
      return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_EQ(asked(" Tolerance for root-finding & ML algorithms:"), c.tol_asked);
    EXPECT_EQ(asked(" Maximum iterations for Simplex algorithm:"), c.iter_asked);
  }
}

}  // namespace
}  // namespace kebo
