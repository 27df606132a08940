// State that one command leaves for a later one, as a user meets it across
// whole studies: the variable that constrains the permutations follows its
// name (through DROP, a run that did not save, IMPORT that replaces the data
// and a data file that changed between runs), DROP takes no remembered
// answer, a remembered name that is gone is not offered, and no command's
// group choice outlives its data.
//
// The constrained p-values are checked against exact permutation tests
// (tests/sessions/constraint_reference.R): one group of six persons, so that
// every permutation of its persons (720), or every one that keeps each person
// in his block (36 for BLOCK), can be enumerated. A p-value after n drawn
// permutations must lie within 4 sqrt(p(1-p)/n) + 1/n of the exact p; the
// exact p-values of the other ways of blocking the persons are far enough
// apart that a permutation constrained by the wrong variable (or not at all)
// fails the check.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// constraint_reference.R's data: variables EXTRA, BLOCK, Y, X of the 30
// records (EXTRA and BLOCK constant over each ego's records).
const std::string BLOCKS =
    "$NVAR:  4\n"
    "Group Ego Alter EXTRA BLOCK Y X\n"
    "1 1 2 1 1 386 4\n1 1 3 1 1 431 3\n1 1 4 1 1 93 0\n1 1 5 1 1 102 1\n1 1 6 1 1 23 2\n"
    "1 2 1 2 1 344 3\n1 2 3 2 1 326 3\n1 2 4 2 1 8 0\n1 2 5 2 1 211 1\n1 2 6 2 1 48 2\n"
    "1 3 1 3 1 455 4\n1 3 2 3 1 544 4\n1 3 4 3 1 196 1\n1 3 5 3 1 221 0\n1 3 6 3 1 118 0\n"
    "1 4 1 1 2 148 1\n1 4 2 1 2 274 2\n1 4 3 1 2 55 0\n1 4 5 1 2 381 5\n1 4 6 1 2 326 3\n"
    "1 5 1 2 2 154 0\n1 5 2 2 2 117 1\n1 5 3 2 2 105 1\n1 5 4 2 2 546 4\n1 5 6 2 2 406 4\n"
    "1 6 1 3 2 225 1\n1 6 2 3 2 0 2\n1 6 3 3 2 234 0\n1 6 4 3 2 354 4\n1 6 5 3 2 398 4\n";

// The same file after a column NEW was put before BLOCK.
const std::string BLOCKS_GAINED =
    "$NVAR:  5\n"
    "Group Ego Alter EXTRA NEW BLOCK Y X\n"
    "1 1 2 1 1 1 386 4\n1 1 3 1 1 1 431 3\n1 1 4 1 1 1 93 0\n1 1 5 1 1 1 102 1\n1 1 6 1 1 1 23 2\n"
    "1 2 1 2 1 1 344 3\n1 2 3 2 1 1 326 3\n1 2 4 2 1 1 8 0\n1 2 5 2 1 1 211 1\n1 2 6 2 1 1 48 2\n"
    "1 3 1 3 2 1 455 4\n1 3 2 3 2 1 544 4\n1 3 4 3 2 1 196 1\n1 3 5 3 2 1 221 0\n1 3 6 3 2 1 118 0\n"
    "1 4 1 1 2 2 148 1\n1 4 2 1 2 2 274 2\n1 4 3 1 2 2 55 0\n1 4 5 1 2 2 381 5\n1 4 6 1 2 2 326 3\n"
    "1 5 1 2 3 2 154 0\n1 5 2 2 3 2 117 1\n1 5 3 2 3 2 105 1\n1 5 4 2 3 2 546 4\n1 5 6 2 3 2 406 4\n"
    "1 6 1 3 3 2 225 1\n1 6 2 3 3 2 0 2\n1 6 3 3 3 2 234 0\n1 6 4 3 3 2 354 4\n1 6 5 3 3 2 398 4\n";

// Y and X as matrix files for IMPORT (diagonals present, 0).
const std::string Y_MATRIX = "0 386 431 93 102 23\n344 0 326 8 211 48\n455 544 0 196 221 118\n148 274 55 0 381 326\n154 117 105 546 0 406\n225 0 234 354 398 0\n";
const std::string X_MATRIX = "0 4 3 0 1 2\n3 0 3 0 1 2\n4 4 0 1 0 0\n1 2 0 0 5 3\n0 1 1 4 0 4\n1 2 0 4 4 0\n";

// Exact one-tailed p-values of X's slope (constraint_reference.R, all
// permutations enumerated; only the identity ties with the observed slope):
constexpr double P_FREE = 30.0 / 720.0;  // 0.041667, all 720 permutations
constexpr double P_BLOCK = 15.0 / 36.0;  // 0.416667, the 36 within BLOCK
// The p-values a stale constraint would give: within EXTRA 0.125 (8
// permutations), within NEW 0.375 (8), within the blocks read from X (the
// number 2 after IMPORT put Y and X in place of the data) 0.5 (4).
constexpr int NPERM = 3000;

// Settings that name blocks.dat (4 variables) and constrain the permutations
// by its variable 2 (BLOCK), with a fixed number of permutations.
std::string constrained_settings() {
  return settings_file([] {
    DATASET.DATANAME = "blocks.dat";
    DATASET.NRECREAD = 30;
    DATASET.NVARREAD = 4;
    MAINOPTS.CONSTRAIN = true;
    MAINOPTS.BLOCKVAR = 2;
    MAINOPTS.VARPERM = false;
    MAINOPTS.NFIXPERM = NPERM;
    MAINOPTS.BEEP = false;
  });
}

// OLS of Y on X with the permutation test, then back to the main menu.
const std::string QAP_OLS = "QAP\nR\n\nY\nX\n\nX\n";

const std::string REPLACED = " Permutations are no longer constrained within blocks: the data set was replaced.";
const std::string GAINED =
    " Permutations are no longer constrained within blocks: the data file has 5 variables, not the 4 its block "
    "variable was chosen among.";
const std::string BY_BLOCK = " Permutations were constrained within blocks of BLOCK.";

// X's p-value in the last results block of the log: the line
// (1X,A8,A1,' coefficient=',F12.5,'  p-value=',F7.5) of X.
double x_pvalue(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  double p = -1.0;
  const std::string head = " X         coefficient=";
  while (std::getline(in, line)) {
    if (line.rfind(head, 0) != 0) continue;
    const std::size_t at = line.find("p-value=");
    if (at != std::string::npos) p = std::stod(line.substr(at + 8, 7));
  }
  return p;
}

::testing::AssertionResult p_within(double printed, double exact) {
  const double allowed = 4.0 * std::sqrt(exact * (1.0 - exact) / NPERM) + 1.0 / NPERM;
  if (std::fabs(printed - exact) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "p-value " << printed << ", exact " << exact << " (allowed " << allowed
                                       << ")";
}

std::size_t count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) ++n;
  return n;
}

TEST(CarriedState, ThePermutationConstraintFollowsItsVariable) {
  struct Case {
    const char* what;
    std::string data;      // blocks.dat
    std::string earlier;   // a run before, whose settings file the checked run reads ("" for none)
    std::string typed;     // the checked run, after the offered file is loaded
    std::string said;      // the line that switched the constraint off ("" for none)
    bool constrained;      // the results name BLOCK
    double exact;          // the exact p-value
  };
  const std::string import_y_x =
      "IMPORT\nimported\nR\ny\nY\nY\n1\ny\nn\n"  // Y in place of the data
      "IMPORT\nimported\nA\nY\nX\n1\ny\nn\n";   // X appended
  const std::vector<Case> cases = {
      {"IMPORT replacing the data", BLOCKS, "", import_y_x + QAP_OLS + "EXIT\n\nn\n", REPLACED, false, P_FREE},
      // The first run drops EXTRA (BLOCK becomes variable 1 of the store) and
      // analyses; it leaves without saving, so the file keeps BLOCK second.
      // Its Monte Carlo run (one estimate set to 0, two trials) says the
      // constraint too.
      {"DROP, EXIT without saving, a new run", BLOCKS,
       "\n\nDROP\nEXTRA\nQAP\nR\n\nY\nX\n\nR\nM\n1\n2\n\n\nEXIT\n\nn\n",
       QAP_OLS + "EXIT\n\n", "", true, P_BLOCK},
      {"the file gained a column before the block variable", BLOCKS_GAINED, "", QAP_OLS + "EXIT\n\n", GAINED, false,
       P_FREE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"blocks.dat", c.data}, {"Y1.dat", Y_MATRIX}, {"X1.dat", X_MATRIX},
               {"KEBO.STS", constrained_settings()}};
    if (!c.earlier.empty()) {
      s.input = c.earlier;
      SessionResult first = run_session(s);
      ASSERT_EQ(first.status, 0);
      // The first run's analysis and Monte Carlo run: constrained by BLOCK by name.
      EXPECT_EQ(count(first.log(), BY_BLOCK), 2u);
      EXPECT_TRUE(has_blocks(first.log(), {{" *** MONTE CARLO RESULTS ***"}, {BY_BLOCK}}));
      EXPECT_TRUE(p_within(x_pvalue(first.log()), P_BLOCK));
      EXPECT_EQ(first.files["blocks.dat"], c.data);  // not saved
      s.files["KEBO.STS"] = first.files["KEBO.STS"];
      EXPECT_EQ(first.files["KEBO.STS"], constrained_settings());  // the number is BLOCK's in the file: 2
    }
    s.input = "\n\n" + c.typed;
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    if (!c.said.empty()) {
      EXPECT_EQ(count(r.log(), c.said), 1u);
      EXPECT_EQ(count(r.screen, c.said), 1u);
    }
    EXPECT_EQ(count(r.log(), BY_BLOCK), c.constrained ? 1u : 0u);
    EXPECT_EQ(count(r.screen, BY_BLOCK), c.constrained ? 1u : 0u);
    EXPECT_TRUE(p_within(x_pvalue(r.log()), c.exact));
  }
}

// A run over blocks.dat without settings: the file is named at the question.
SessionResult plain_run(const std::string& typed) {
  Session s;
  s.files = {{"blocks.dat", BLOCKS}};
  s.input = "blocks.dat\n\n" + typed;
  return run_session(s);
}

std::string question(const std::string& role) { return " " + padded("Select a " + role + " variable to use.", 42); }
const std::string EMPTY_ANSWER = "  > " + std::string(17, ' ');

TEST(CarriedState, EnterAtDropDropsNothingAfterACommandChoseAVariable) {
  struct Case {
    const char* what;
    std::string typed;  // a command that chooses Y by name
  };
  const std::vector<Case> cases = {
      {"DESCRIBE", "DESCRIBE\nM\nY\nX\n"},
      // Not split, model 0, defaults and the fit's questions kept (Y is not
      // a ranking, so nothing is fitted).
      {"PECK", "PECK\nY\n\n0\n\n\n\n"},
      {"MAKE", "MAKE RAW\nn\nY\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionResult r = plain_run(c.typed + "DROP\n\nSAVE\n\nLIST\nEXIT\n\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    // No offer, no drop, and a line that says so.
    EXPECT_TRUE(has_blocks(r.log(), {{question("unneeded"), EMPTY_ANSWER, " No variable dropped."}}));
    EXPECT_EQ(r.log().find(" Dropped "), std::string::npos);
    EXPECT_NE(r.screen.find(">EXTRA\nBLOCK\nY\nX\n"), std::string::npos);  // LIST: the store
    const std::string& saved = r.files["blocks.dat"];
    EXPECT_EQ(saved.substr(0, 10), "$NVAR:  4\n");
    EXPECT_NE(saved.find("\nGroup    Ego      Alter    EXTRA    BLOCK    Y        X   "), std::string::npos);
  }
}

TEST(CarriedState, ADroppedNameIsNotOfferedAndEnterAsksAgainSilently) {
  // DESCRIBE remembers Y; DROP takes it; the next DESCRIBE offers nothing,
  // Enter asks again without a no-match line, and X is described.
  SessionResult r = plain_run("DESCRIBE\nM\nY\nX\nDROP\nY\nDESCRIBE\nM\n\nX\nX\nEXIT\n\nn\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{question("unneeded"), "  > " + padded("Y", 17), " Dropped Y; 3 variables remain."},
                                   {question(""), EMPTY_ANSWER, question(""), "  > " + padded("X", 17)}}));
  EXPECT_EQ(r.log().find("No match found"), std::string::npos);
  const std::size_t drop = r.log().find(" Dropped Y;");
  EXPECT_EQ(r.log().find("Press <CR> to re-use", drop), std::string::npos);
}

TEST(CarriedState, ThePivotalQuestionDoesNotOfferTheDependentVariable) {
  // The defaults: "Do some Double Semi-Partiallying?" yes, "Do DSP for only
  // one variable at a time?" no, the rest kept. Then OLS of Y on X and EXTRA:
  // the pivotal question shares its remembered answer with the dependent
  // variable's, but Y cannot be pivotal, so Enter asks again; X is taken.
  const std::string dsp_on = "D\n" + std::string(15, '\n') + "y\nn\n" + std::string(18, '\n');
  SessionResult r = plain_run("QAP\n" + dsp_on + "R\nN\nY\nX EXTRA\n\nX\n\nX\nEXIT\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{question("dependent"), "  > " + padded("Y", 17)},
                                   {question("pivotal"), EMPTY_ANSWER, question("pivotal"), "  > " + padded("X", 17)}}));
  const std::size_t pivotal = r.log().find(question("pivotal"));
  ASSERT_NE(pivotal, std::string::npos);
  EXPECT_EQ(r.log().find("Press <CR> to re-use", pivotal), std::string::npos);
  EXPECT_EQ(r.log().find("Variable must be among selected IVs."), std::string::npos);
}

TEST(CarriedState, TheGroupQuestionAfterNewOffersNoGroupChoiceOfTheOldData) {
  // QAP on two groups with group 1 alone chosen ("Do only some groups?"
  // answered with the list); after NEW the question offers no again, for
  // the data in memory, not yes carried over from the data given up.
  const std::string two_groups = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 2 1 6\n2 3 4 7\n2 4 3 8\n";
  Session s;
  s.files = {{"two.dat", two_groups}};
  s.input = "two.dat\n\nQAP\n1\nX\nNEW\ntwo.dat\n\nQAP\n\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  // Asked twice, with no as the default each time.
  const std::string asked = padded("Do only some groups?", 80) + "\n (default=no)\n";
  const std::size_t first = r.screen.find(asked);
  ASSERT_NE(first, std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(asked, first + asked.size()), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("(default=yes)"), std::string::npos) << r.screen;
}

TEST(CarriedState, EveryGroupQuestionAfterNewOrImportOffersNoAnswerOfTheOldData) {
  // QAP, DESCRIBE, PECK and STRUCTURE on two groups with group 1 alone chosen
  // ("Do only some groups?" yes, then the list); the same command again
  // offers yes on the same data, and no after NEW or IMPORT, whose data
  // the answer was not given on (the second answer is no, whatever offered).
  const std::string two_groups = "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 5\n1 2 1 6\n2 3 4 7\n2 4 3 8\n";
  const std::string menu = padded("RECIP", 8) + padded("Reciprocated tie", 45) + "$$T!\n";
  const std::string new_data = "NEW\ntwo.dat\n\n";
  // IMPORT appending a 2-by-2 matrix to group 1.
  const std::string import = "IMPORT\nout\nA\ny\nlike\n1\n\n\n";
  struct Case {
    const char* name;
    std::string first, between, second;
    const char* offered;  // the default of the second "Do only some groups?"
  };
  const std::string qap = "QAP\ny\n1\nX\n";
  const std::string qap_again = "QAP\nn\nX\n";
  const std::string describe = "DESCRIBE\nF\ny\n1\nTIE\nX\n";
  const std::string describe_again = "DESCRIBE\nF\nn\nTIE\nX\n";
  const std::string peck = "PECK\nTIE\nn\nn\ny\n1\nEXIT\n";
  const std::string peck_again = "PECK\nTIE\nn\nn\nn\n\nEXIT\n";
  const std::string structure = "STRUCTUR\nM\ny\n1\nEXIT\nX\n";
  const std::string structure_again = "STRUCTUR\nM\nn\nEXIT\nX\n";
  const Case cases[] = {
      {"QAP on the same data", qap, "", qap_again, "yes"},
      {"QAP after NEW", qap, new_data, qap_again, "no"},
      {"QAP after IMPORT", qap, import, qap_again, "no"},
      {"DESCRIBE on the same data", describe, "", describe_again, "yes"},
      {"DESCRIBE after NEW", describe, new_data, describe_again, "no"},
      {"DESCRIBE after IMPORT", describe, import, describe_again, "no"},
      {"PECK on the same data", peck, "", peck_again, "yes"},
      {"PECK after NEW", peck, new_data, peck_again, "no"},
      {"PECK after IMPORT", peck, import, peck_again, "no"},
      {"STRUCTURE on the same data", structure, "", structure_again, "yes"},
      {"STRUCTURE after NEW", structure, new_data, structure_again, "no"},
      {"STRUCTURE after IMPORT", structure, import, structure_again, "no"},
  };
  const std::string asked = padded("Do only some groups?", 80) + "\n (default=";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"two.dat", two_groups}, {"kebo.mnu", menu}, {"like1.dat", "0 1\n1 0\n"}};
    s.input = "two.dat\n\n" + c.first + c.between + c.second + "EXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> offered;
    for (std::size_t at = r.screen.find(asked); at != std::string::npos; at = r.screen.find(asked, at + 1)) {
      const std::size_t from = at + asked.size();
      offered.push_back(r.screen.substr(from, r.screen.find(')', from) - from));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"no", c.offered})) << r.screen;
    EXPECT_EQ(r.screen.find("Input ended."), std::string::npos) << r.screen;  // the dialogue went as typed
  }
}

}  // namespace
}  // namespace kebo::testing
