// The QAP command's dialogue as a user meets it: the analysis menu, the
// choice of variables and its refusals, the options the settings enable
// (pivotal variable, random error, combinations, structural effects, offset
// and weights) and what the store looks like after an analysis.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Two groups of 3 persons. Y counts; X whole numbers with one missing value;
// Z reals; W a 0/1 mask; P non-negative reals with one far value, so that
// normal draws with its mean and spread fall below zero.
const std::string FIXTURE =
    "$NVAR:  5\n"
    "Group Ego Alter Y X Z W P\n"
    "1 1 2 1 2 0.5 1 0.5\n1 1 3 0 1 1.5 0 0.5\n1 2 1 2 4 2.5 0 0.5\n"
    "1 2 3 1 3 0.1 1 0.5\n1 3 1 0 5 1.1 0 0.5\n1 3 2 3 6 2.2 1 100.5\n"
    "2 4 5 1 3 0.7 0 0.5\n2 4 6 0 1 1.9 1 0.5\n2 5 4 2 4 0.3 0 0.5\n"
    "2 5 6 1 -99 1.3 0 0.5\n2 6 4 0 2 2.7 1 0.5\n2 6 5 4 5 0.9 0 0.5\n";

// What shows where an analysis of a model with a dependent variable runs,
// and where an analysis of correlations runs.
const std::string ANALYSIS = " Finished first multiple regression";
const std::string CORRELATIONS = " *** CORRELATION MATRIX ***";
const std::string REGRESSION = "  *** REGRESSION PARAMETERS ***";

const std::string MAIN_MENU = " *** MAIN MENU ***";
const std::string PERMUTATION_Q = " QAP modeling done by default--type 'N' to override.";
const std::string IV_HEADING = " Input of Independent variables:";
const std::string FIXED_EFFECTS = padded("Do fixed effects model?", 80);
const std::string OFFSET_Q = padded("Use one variable as offset? (default=No)", 80);
const std::string WEIGHT_Q = " Are cases weighted? (default=No)";
const std::string ADD_ERROR_Q = " Do you want to add error to a variable?";
const std::string BY_NAME = " Input variables by name; separate with blanks; ";
const std::string REUSE = " Press\t <CR> to re-use the following (or enter new):";

// CHOOSE1VO's question for ROLE and the log of the name chosen.
std::string select(const std::string& role) { return " " + padded("Select a " + role + " variable to use.", 42); }
std::string chosen(const std::string& name) { return "  > " + padded(name, 17); }

// A session on the fixture: the data file read, then QAP with its group
// question answered by Enter, then TYPED; EXIT ends it.
Session qap_session(const std::string& typed, const std::function<void()>& settings = {}) {
  Session s;
  s.files = {{"fix.dat", FIXTURE}};
  s.input = "fix.dat\n\nQAP\n\n" + typed + "EXIT\n\n";
  if (settings) {
    // The settings file offers the fixture, and Enter takes it.
    s.files["KEBO.STS"] = settings_file([&] {
      settings();
      DATASET.DATANAME = "fix.dat";
    });
    s.input = "\n" + s.input.substr(std::string("fix.dat\n").size());
  }
  return s;
}

// The log's lines between the first line equal to FROM (at or after
// position START) and the next line equal to TO.
std::string between(const std::string& log, const std::string& from, const std::string& to, std::size_t start = 0) {
  const std::size_t a = log.find(from + "\n", start);
  if (a == std::string::npos) return "";
  const std::size_t b = log.find(to + "\n", a + from.size());
  return log.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST(QapDialogue, MenuAnswersAndTheChoiceOfAssociationVariables) {
  // One group of 3 persons (no group question), 16 variables V01..V16.
  std::string wide = "$NVAR: 16\nGroup Ego Alter";
  for (int v = 1; v <= 16; ++v) wide += (v < 10 ? " V0" : " V") + std::to_string(v);
  wide += "\n";
  const int pairs[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
  for (int r = 0; r < 6; ++r) {
    wide += "1 " + std::to_string(pairs[r][0]) + " " + std::to_string(pairs[r][1]);
    for (int v = 1; v <= 16; ++v) wide += " " + std::to_string((r * v) % 7);
    wide += "\n";
  }
  std::string fifteen;
  for (int v = 1; v <= 15; ++v) {
    const std::string name = (v < 10 ? "V0" : "V") + std::to_string(v);
    fifteen += (v > 1 ? " " : "") + name;
  }
  Session s;
  s.files = {{"wide.dat", wide}};
  s.input = "wide.dat\n\nQAP\nT\nC\nN\nV01\n" + fifteen + "\nV01 V02\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screen.find(" >  Bad entry.  Try again.\n"), std::string::npos);
  EXPECT_TRUE(
      has_blocks(r.log(), {{" > T"},
                           {" > C", PERMUTATION_Q, " Monte Carlo simulations--type M", "  ? N", " Input of variables:"},
                           {"  > V01", numbered(" ERROR #162: Not enough valid variables for analysis.")},
                           {"  > " + fifteen,
                            " At most 14 variables can be analysed together (the counts hold 100 pairs); "
                            "you chose 15. Try again."},
                           {"  > V01 V02", CORRELATIONS},
                           {" > X"},
                           {MAIN_MENU}}));
}

TEST(QapDialogue, WordAfterQapAnswersTheFirstAnalysisMenu) {
  // QAP REGRESS: the groups, then straight to the permutation question; the
  // menu shows from the second pass on.
  Session s = qap_session("N\nY\nX\n\nX\n");
  s.input = "fix.dat\n\nQAP REGRESS\n\n" + s.input.substr(std::string("fix.dat\n\nQAP\n\n").size());
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{padded("Do only some groups?", 80), "  ?  ", "  ", "  ", PERMUTATION_Q},
                               {ANALYSIS, REGRESSION},
                               {"  ---------------------------", "  ", "  ", " *** ANALYSIS MENU *** "},
                               {" > X"}}));
  EXPECT_GT(log.find(" *** ANALYSIS MENU *** "), log.find(ANALYSIS));
}

TEST(QapDialogue, MonteCarloAnswerGoesThereAtOnceAndOnlyOnce) {
  // M runs the Monte Carlo mode before any variable is asked; the next
  // analysis, answered with Enter, asks its variables and runs the
  // permutation test (20 permutations).
  SessionResult r = run_session(qap_session("R\nM\nR\n\nY\nX\n\nX\n", [] { MAINOPTS.NFIXPERM = 20; }));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  const std::size_t m = log.find("  ? M\n");
  const std::size_t enter = log.find("  ?  \n", m);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_EQ(log.substr(m, enter - m).find(select("dependent")), std::string::npos);
  EXPECT_TRUE(has_blocks(log.substr(enter), {{"  ?  ", select("dependent")}, {REGRESSION}}));
}

TEST(QapDialogue, RefusedDependentVariableIsAskedAgain) {
  // Y counts 0..4: a logit refuses it; W is 0/1.
  SessionResult r = run_session(qap_session("L\nN\nY\nW\nX\n\n\n\nX\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{select("dependent"), chosen("Y"),
                                    numbered(" ERROR #167: This variable has too many values for the current model."),
                                    select("dependent")},
                                   {chosen("W"), IV_HEADING},
                                   {FIXED_EFFECTS, "  ?  ", OFFSET_Q, "  ?  ", WEIGHT_Q, "  ?  "},
                                   {ANALYSIS}}));
}

TEST(QapDialogue, DistributionConstantStartsAtOneEveryTime) {
  // The discrete negative binomial twice: 2 the first time, Enter the second.
  SessionResult r = run_session(qap_session("B\nN\nY\n2\nX\n\n\n\nB\nN\nY\n\nX\n\n\n\nX\n"));
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> question = {chosen("Y"), "Set distribution constant?",
                                             "Press <CR> to keep current value of 1...."};
  EXPECT_TRUE(has_blocks(r.log(), {question, {"  ? " + padded("2", 80)}, {ANALYSIS}, question, {ANALYSIS}}));
}

TEST(QapDialogue, FailedFitAsksTheIndependentVariablesAgain) {
  // One group of 3 persons; K is constant, so OLS on K alone fails and the
  // independent variables are asked again (the dependent variable stays).
  Session s;
  s.files = {{"k.dat",
              "$NVAR:  3\nGroup Ego Alter Y X K\n1 1 2 1 2 5\n1 1 3 0 1 5\n1 2 1 2 4 5\n"
              "1 2 3 1 3 5\n1 3 1 0 5 5\n1 3 2 3 6 5\n"}};
  s.input = "k.dat\n\nQAP\nR\nN\nY\nK\n\nX\n\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(), {{"  > K", FIXED_EFFECTS, "  ?  "},
                {IV_HEADING, BY_NAME},
                {"  > X", FIXED_EFFECTS, "  ?  ", ANALYSIS, REGRESSION, " Analying Y        using OLS regression model",
                 // R: coef(lm(Y ~ X)): 0.3714285714, -0.1333333333.
                 " X         coefficient=     0.37143", " constant coefficient=    -0.13333"}}));
  EXPECT_EQ(r.log().find(ANALYSIS), r.log().rfind(ANALYSIS));
}

TEST(QapDialogue, VariablesOneByOneWithoutChoosingByName) {
  // BYNAME off: the independent variables are offered one by one (Y, the
  // dependent variable, is not); X leaving the association choice with two
  // variables chosen returns to the main menu.
  SessionResult r =
      run_session(qap_session("R\nN\nY\ny\n\n\nd\n\nC\nN\ny\ny\nX\nLIST\n", [] { MAINOPTS.BYNAME = false; }));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(
      has_blocks(log, {{IV_HEADING}, {FIXED_EFFECTS, "  ?  ", ANALYSIS, REGRESSION}, {" Input of variables:"}}));
  EXPECT_NE(log.find(" Including X        in analysis."), std::string::npos);
  EXPECT_EQ(log.find(CORRELATIONS), std::string::npos);
  EXPECT_NE(r.screen.find(">Y\nX\nZ\nW\nP\n  \n"), std::string::npos);  // LIST at the main menu
}

TEST(QapDialogue, PivotalVariableMustBeAnIndependentVariable) {
  // The defaults dialogue: Enter keeps each value; the 16th answer turns
  // double semi-partialling on, the 17th keeps it to one pivotal variable;
  // 18 more answers end the dialogue, then the group question.
  const std::string defaults = "D\n" + std::string(15, '\n') + "y\n\n" + std::string(18, '\n') + "\n";
  SessionResult r = run_session(qap_session(defaults + "R\nN\nY\nX Z\nW\nZ\n\nX\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{"  > X Z", select("pivotal")},
                                   {chosen("W"), numbered(" ERROR #170: Variable input error.  Try again."),
                                    " Variable must be among selected IVs.", select("pivotal")},
                                   {chosen("Z"), FIXED_EFFECTS},
                                   {ANALYSIS}}));
}

TEST(QapDialogue, OffsetAndWeightsOnlyForModelsWhoseFitterTakesThem) {
  // Poisson with Z as offset, then OLS: no offset question, and the
  // dialogue goes from the fixed-effects question straight to the analysis.
  SessionResult r = run_session(qap_session("S\nN\nY\nX\n\ny\nZ\n\nR\nN\nY\nX\n\nX\n"));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{FIXED_EFFECTS, "  ?  ", OFFSET_Q, "  ? y", select("offset")},
                               {chosen("Z"), WEIGHT_Q, "  ?  ", ANALYSIS},
                               {" > R"},
                               {FIXED_EFFECTS, "  ?  ", ANALYSIS}}));
  EXPECT_EQ(between(log, " > R", ANALYSIS).find("offset"), std::string::npos);
  // R: coef(glm(Y ~ X, family = poisson, offset = Z)): 0.4151253691, -3.0285788755.
  const std::size_t ols = log.find(" > R\n");
  EXPECT_LT(log.find(" X         coefficient=     0.41513. S.E.="), ols);
  EXPECT_LT(log.find(" constant coefficient=    -3.02858. S.E.="), ols);
  // R: coef(lm(Y ~ X)): 0.5741935484, -0.6064516129 (no offset).
  EXPECT_TRUE(has_blocks(log.substr(ols), {{" X         coefficient=     0.57419", " constant coefficient=    -0.60645",
                                            " Valid N:   11"}}));

  // The alternate Poisson takes neither.
  SessionResult alt = run_session(qap_session("S\nN\nY\nX\n\nX\n", [] { MAINOPTS.ALTPOS = true; }));
  EXPECT_EQ(alt.status, 0);
  EXPECT_TRUE(has_blocks(alt.log(), {{" > S"}, {FIXED_EFFECTS, "  ?  ", ANALYSIS}}));
  EXPECT_EQ(alt.log().find("offset"), std::string::npos);
}

TEST(QapDialogue, CombinationsMarkTheirVariables) {
  // "pair" names X, a variable that is not there and Z.
  const std::string comb = padded("pair", 8) + padded("X and Z", 45) + padded(" X GONE Z", 255) + "\n" +
                           padded("other", 8) + padded("Y", 45) + padded(" W", 255) + "\n";
  Session s = qap_session("R\nN\nY\nP\npair\n\nX\n", [] { MAINOPTS.USECOMB = true; });
  s.files["comb.mnu"] = comb;
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{"  > P"},
       {"                                     Effects in Memory", "  NAME                                       LABEL",
        "pair      X and Z", "other     Y", std::string(45, '-')},
       {"  > pair", " Combination pair names GONE, which is not a variable now; it is left out.", "  > X Z",
        FIXED_EFFECTS},
       // R: coef(lm(Y ~ X + Z + P)) on the 11 records where X is not missing.
       {ANALYSIS, REGRESSION, " Analying Y        using OLS regression model", " X         coefficient=     0.52296",
        " Z         coefficient=    -0.16900", " P         coefficient=     0.00497",
        " constant coefficient=    -0.26519"}}));

  // Without the file the step is skipped.
  SessionResult none = run_session(qap_session("R\nN\nY\nP\n\nX\n", [] { MAINOPTS.USECOMB = true; }));
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(has_blocks(none.log(), {{"  > P"}, {FIXED_EFFECTS, "  ?  ", ANALYSIS}}));
}

TEST(QapDialogue, StructuralEffectsNeedTheEffectsFile) {
  // Without "kebo.mnu" the main menu returns.
  SessionResult r = run_session(qap_session("R\nN\nY\nX\n", [] { MAINOPTS.USESTRUCT = true; }));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{"  > X", numbered(" ERROR #177: File not found. (kebo.mnu)")}, {MAIN_MENU}}));
  EXPECT_EQ(r.log().find(FIXED_EFFECTS), std::string::npos);

  // With it, the effects are asked for; an empty answer after a variable
  // builds none and the dialogue goes on.
  Session s = qap_session("R\nN\nY\nX\n\n\nX\n", [] { MAINOPTS.USESTRUCT = true; });
  s.files["kebo.mnu"] = padded("EFF", 8) + padded("Loads Y", 45) + padded("$Y}!", 255) + "\n";
  SessionResult with = run_session(s);
  EXPECT_EQ(with.status, 0);
  EXPECT_TRUE(has_blocks(
      with.log(),
      {{"  > X", " If you are going to include any variables from the structural effects menu, enter them now."},
       {FIXED_EFFECTS},
       {ANALYSIS}}));
}

TEST(QapDialogue, RandomErrorThroughAMaskAndItsCopiesDroppedAfterwards) {
  // WRITE with error on X and Z through the mask W, parameter 1: on the rows
  // whose W is 1 every value gets a new draw (X, whole numbers, only values
  // X has), elsewhere the values stay. Afterwards LIST shows the five
  // variables of the file and nothing else.
  SessionResult r =
      run_session(qap_session("W\nY\nX Z\ny\nX Z\ny\nW\n1\n\n\n\nX\nLIST\n", [] { MAINOPTS.ADD_ERROR = true; }));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_blocks(r.log(), {{"  > X Z", ADD_ERROR_Q, "  ? y"},
                           {"  > X Z", padded("Do you want to use a mask variable here?", 80), "  ? y", select("mask")},
                           // The single-precision 0.05 offered as written.
                           {chosen("W"), "Current error generation parameter:",
                            "Press <CR> to keep current value of 0.05..."},
                           {FIXED_EFFECTS, "  ?  ", OFFSET_Q}}));
  EXPECT_NE(r.screen.find(">Y\nX\nZ\nW\nP\n  \n"), std::string::npos);

  // The records without a missing value (the 10th has X missing): Y, X, Z, W.
  const double records[11][4] = {{1, 2, 0.5, 1}, {0, 1, 1.5, 0}, {2, 4, 2.5, 0}, {1, 3, 0.1, 1},
                                 {0, 5, 1.1, 0}, {3, 6, 2.2, 1}, {1, 3, 0.7, 0}, {0, 1, 1.9, 1},
                                 {2, 4, 0.3, 0}, {0, 2, 2.7, 1}, {4, 5, 0.9, 0}};
  std::string file;
  for (const auto& [name, text] : r.files) {
    if (name.starts_with("Y ") && name.ends_with(".dat")) file = text;
  }
  std::istringstream in(file);
  int changed_x = 0;
  for (const auto& rec : records) {
    double y = 0, x = 0, z = 0, constant = 0;
    ASSERT_TRUE(in >> y >> x >> z >> constant);
    SCOPED_TRACE("record with Y " + std::to_string(rec[0]) + ", X " + std::to_string(rec[1]));
    EXPECT_EQ(y, rec[0]);
    if (rec[3] == 1.0) {
      EXPECT_NE(z, rec[2]);
      EXPECT_TRUE(x == 1 || x == 2 || x == 3 || x == 4 || x == 5 || x == 6) << x;
      changed_x += x != rec[1] ? 1 : 0;
    } else {
      EXPECT_EQ(x, rec[1]);
      EXPECT_EQ(z, rec[2]);
    }
  }
  EXPECT_FALSE(in >> file);
}

TEST(QapDialogue, DependentVariableWithoutVarianceAfterErrorAsksAgain) {
  // Poisson on P; error on P itself with parameter 1 gives it negative
  // values: warning 50, and the error question comes again (answered no).
  SessionResult r =
      run_session(qap_session("S\nN\nP\nX\ny\nP\nn\n1\n\nn\n\n\n\nX\nLIST\n", [] { MAINOPTS.ADD_ERROR = true; }));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_blocks(r.log(), {{"Current error generation parameter:"},
                                   {FIXED_EFFECTS, "  ?  ",
                                    numbered(" ERROR #168: This variable has impermissable negative values given the "
                                             "current model."),
                                    numbered(" WARNING # 50: Randomization eliminated variance in dependent variable.  "
                                             "You may try again."),
                                    ADD_ERROR_Q, "  ? n", FIXED_EFFECTS, "  ?  ", OFFSET_Q},
                                   {ANALYSIS}}));
  EXPECT_NE(r.screen.find(">Y\nX\nZ\nW\nP\n  \n"), std::string::npos);
}

TEST(QapDialogue, NewForgetsTheChosenVariables) {
  // The second analysis offers the first's independent variables; after NEW
  // and the same file again it does not.
  SessionResult r = run_session(qap_session("R\nN\nY\nX Z\n\nR\nN\n\n\n\nX\nNEW\nfix.dat\n\nQAP\n\nR\nN\n\nX\n\nX\n"));
  EXPECT_EQ(r.status, 0);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{"  > X Z", FIXED_EFFECTS}, {IV_HEADING, REUSE, " X Z", "  > X Z"}, {ANALYSIS}}));
  const std::size_t second_load = log.find("  > fix.dat", log.find(" > X\n"));
  ASSERT_NE(second_load, std::string::npos);
  EXPECT_TRUE(has_blocks(log.substr(second_load), {{IV_HEADING, BY_NAME}, {"  > X", FIXED_EFFECTS}, {ANALYSIS}}));
}

}  // namespace
}  // namespace kebo::testing
