// The FAKE command as a user meets it: the simulation's log dump and its pajek
// file, the refused counts and the counts offered again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

const std::string PAJEK_NAME = "fake     05-Mar-09--- 2-07 PM.net";

// A run without data, ending with EXIT.
SessionResult without_data(const std::string& commands) {
  Session s;
  s.files["KEBO.STS"] = settings_file([] { MAINOPTS.PATHPROMPT = false; });
  s.input = "$NONE\n" + commands + "EXIT\n\n";
  return run_session(s);
}

// The answers after the counts: dissolution, b-basis, variability 0, log
// dump yes, pajek yes, the a parameter, tension, nodes to move, passes and
// minimum move kept, intermediate pictures off.
std::string answers(const std::string& dissolve, const std::string& basis) {
  return dissolve + "\n" + basis + "\n0\ny\ny\n\n\n\n\n\nn\n";
}

TEST(Fake, SixNodesThreeCyclesGiveTheComputedDumpsAndPajekFile) {
  // One Enter per cycle's picture.
  SessionResult r = without_data("FAKE\n6\n1\n3\n" + answers("0.5", "3") + "\n\n\n");
  EXPECT_EQ(r.status, 0);
  // tests/sessions/fake_expected.py 6 3 0.5 3: the generator's recurrence from
  // seed 1, one uniform per node for its point, then per cycle the pairing
  // and the dissolution of current pairs (3-4 dissolves after cycle 2 and 4
  // pairs with 5 in cycle 3).
  const std::string HEADER = "     123456" + std::string(210, ' ');
  EXPECT_TRUE(has_blocks(r.log(), {{"  ", "  ", " Iteration:   1", "  ", "  ", HEADER, "   1|010000", "   2|100000",
                                    "   3|000100", "   4|001000", "   5|000000", "   6|000000"},
                                   {"  ", "  ", " Iteration:   2", "  ", "  ", HEADER, "   1|010000", "   2|100000",
                                    "   3|000100", "   4|001000", "   5|000000", "   6|000000"},
                                   {"  ", "  ", " Iteration:   3", "  ", "  ", HEADER, "   1|010000", "   2|100000",
                                    "   3|000100", "   4|001010", "   5|000100", "   6|000000"},
                                   {" *** MAIN MENU ***"}}));
  ASSERT_EQ(r.files.count(PAJEK_NAME), 1U);
  EXPECT_EQ(
      r.files.at(PAJEK_NAME),
      "*Network Simulation\n*Vertices      6\n*Edges\n         1    2   1\n         3    4   1\n         4    5   1\n");
  EXPECT_NE(r.log().find(" Session ended relatively normally"), std::string::npos);
}

TEST(Fake, NoCyclesWriteTheHeaderOnlyAndReadNoEnter) {
  SessionResult r = without_data("FAKE\n4\n2\n0\n" + answers("", ""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log().find(" Iteration:"), std::string::npos);
  ASSERT_EQ(r.files.count(PAJEK_NAME), 1U);
  EXPECT_EQ(r.files.at(PAJEK_NAME), "*Network Simulation\n*Vertices      4\n*Edges\n");  // by hand
  // The single-precision 0.3 of the probability and the tension is offered
  // as written, not in the digits of its widening to double.
  EXPECT_TRUE(has_blocks(r.log(), {{"Current dissolution probability:", "Press <CR> to keep current value of 0.3..."},
                                   {"Spring tension?", "Press <CR> to keep current value of 0.3..."}}));
  // The EXIT typed right after the questions reaches the menu.
  EXPECT_NE(r.log().find(" Session ended relatively normally"), std::string::npos);
}

TEST(Fake, RefusedCountsAreAskedAgainAndTheNextFakeOffersTheCounts) {
  // 0 cycles are not remembered: like an unset count, they offer 5 again.
  SessionResult r = without_data("FAKE\n1000\n0\n7\n6\n3\n0\n" + answers("", "") + "FAKE\n\n\n0\n" + answers("", ""));
  EXPECT_EQ(r.status, 0);
  const std::string INPUT_PAD(80, ' ');
  auto typed = [&](const std::string& a) { return "  ? " + (a + INPUT_PAD).substr(0, 80); };
  EXPECT_TRUE(
      has_blocks(r.log(), {{"Current number of nodes:",
                            "Press <CR> to keep current value of 100...",
                            typed("1000"),
                            " Current version can only handle 999.",
                            "Current number of nodes:",
                            "Press <CR> to keep current value of 100...",
                            typed("0"),
                            " The number must be positive; the current value is kept.",
                            "Current number of nodes:",
                            "Press <CR> to keep current value of 100...",
                            typed("7"),
                            "Current number of dimensions:",
                            "Press <CR> to keep current value of 2...",
                            typed("6"),
                            " Current version can only handle 5.",
                            "Current number of dimensions:",
                            "Press <CR> to keep current value of 2...",
                            typed("3"),
                            "Current number of iterations:",
                            "Press <CR> to keep current value of 5...",
                            typed("0")},
                           {"Current number of nodes:", "Press <CR> to keep current value of 7...", typed(""),
                            "Current number of dimensions:", "Press <CR> to keep current value of 3...", typed(""),
                            "Current number of iterations:", "Press <CR> to keep current value of 5...", typed("0")}}));
}

TEST(Fake, AnswersOutsideWhatTheSimulationHonoursAreRefusedAndAskedAgain) {
  // Each question with answers outside its range, then one inside: cycles
  // 0..999 (the log numbers them in three columns), a probability 0..1,
  // exponents of 0 or more, nodes to move 0..the nodes, passes 0..10000000.
  struct Row {
    const char* question;
    const char* shown;  // the value offered, kept through the refusals
    std::vector<std::string> refused;
    std::string taken;
    const char* refusal;
  };
  const char* const CYCLES = " The number must lie between 0 and 999; the current value is kept.";
  const std::vector<Row> rows = {
      {"Current number of iterations:", "5", {"-1", "1000"}, "1", CYCLES},
      {"Current dissolution probability:", "0.3", {"-0.5", "1.5", "-0.0001"}, "1",
       " The number must lie between 0 and 1; the current value is kept."},
      {"Current b-basis parameter:", "10.", {"-1.0"}, "0", " The number must not be negative; the current value is kept."},
      {"Variability in b parameter:", "0.", {"-0.5"}, "0.0", " The number must not be negative; the current value is kept."},
      {"Number of nodes to move at once?", "1", {"4", "-1"}, "3",
       " The number must lie between 0 and 3; the current value is kept."},
      {"Maximum number of iterations?", "300", {"-1", "10000001", "2147483647"}, "5",
       " The number must lie between 0 and 10000000; the current value is kept."},
  };
  // Three nodes in one dimension; the log dump off, the pajek file on, the a
  // parameter and the tension kept, the minimum move kept, pictures off.
  std::string typed_lines = "FAKE\n3\n1\n";
  auto give = [&](const Row& row) {
    for (const std::string& a : row.refused) typed_lines += a + "\n";
    typed_lines += row.taken + "\n";
  };
  for (std::size_t k = 0; k < 4; ++k) give(rows[k]);
  typed_lines += "n\ny\n\n\n";
  give(rows[4]);
  give(rows[5]);
  typed_lines += "\nn\n\n";  // the minimum move, no pictures, then Enter at the one cycle's picture
  SessionResult r = without_data(typed_lines);
  EXPECT_EQ(r.status, 0);
  const std::string INPUT_PAD(80, ' ');
  auto typed = [&](const std::string& a) { return "  ? " + (a + INPUT_PAD).substr(0, 80); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.question);
    const std::string press = std::string("Press <CR> to keep current value of ") + row.shown + "...";
    std::vector<std::string> block = {row.question, press};
    for (const std::string& a : row.refused) {
      block.push_back(typed(a));
      block.push_back(row.refusal);
      block.push_back(row.question);
      block.push_back(press);
    }
    block.push_back(typed(row.taken));
    EXPECT_TRUE(has_blocks(r.log(), {block}));
  }
  ASSERT_EQ(r.files.count(PAJEK_NAME), 1U);
  // Probability 1 dissolves the pair, b = 0 pairs every free pair that can:
  // nodes 1 and 2 (3 is odd like 1, and 2 is taken), by hand.
  EXPECT_EQ(r.files.at(PAJEK_NAME), "*Network Simulation\n*Vertices      3\n*Edges\n         1    2   1\n");
}

TEST(Fake, EnterAfterARefusedCountTakesTheCountOfferedBefore) {
  // The refused 5000 is not offered: Enter takes the 100 offered first, once.
  SessionResult r = without_data("FAKE\n5000\n\n\n0\n" + answers("", ""));
  EXPECT_EQ(r.status, 0);
  const std::string INPUT_PAD(80, ' ');
  auto typed = [&](const std::string& a) { return "  ? " + (a + INPUT_PAD).substr(0, 80); };
  EXPECT_TRUE(has_blocks(r.log(), {{"Current number of nodes:", "Press <CR> to keep current value of 100...",
                                    typed("5000"), " Current version can only handle 999.", "Current number of nodes:",
                                    "Press <CR> to keep current value of 100...", typed(""),
                                    "Current number of dimensions:"}}));
  const std::string refusal = " Current version can only handle 999.";
  const std::size_t first = r.log().find(refusal);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.log().find(refusal, first + 1), std::string::npos);  // asked once more, not in a loop
  ASSERT_EQ(r.files.count(PAJEK_NAME), 1U);
  EXPECT_NE(r.files.at(PAJEK_NAME).find("*Vertices    100"), std::string::npos);
}

TEST(Fake, AWordAtANumberQuestionKeepsTheValueAndTheNextQuestionFollows) {
  // "twenty" is no number: the screen says so, the 100 offered is kept and
  // the dimensions are asked next (the user's manual says the same).
  SessionResult r = without_data("FAKE\ntwenty\n\n0\n" + answers("", ""));
  EXPECT_EQ(r.status, 0);
  const std::string INPUT_PAD(80, ' ');
  auto typed = [&](const std::string& a) { return "  ? " + (a + INPUT_PAD).substr(0, 80); };
  EXPECT_TRUE(has_blocks(r.log(), {{"Current number of nodes:", "Press <CR> to keep current value of 100...",
                                    typed("twenty"), "Current number of dimensions:"}}));
  EXPECT_NE(r.screen.find(" ?  ERROR: Value unchanged.\nCurrent number of dimensions:"), std::string::npos)
      << r.screen;
  EXPECT_EQ(r.log().find("Value unchanged"), std::string::npos);  // the screen only
  ASSERT_EQ(r.files.count(PAJEK_NAME), 1U);
  EXPECT_NE(r.files.at(PAJEK_NAME).find("*Vertices    100"), std::string::npos);
}

}  // namespace
}  // namespace kebo::testing
