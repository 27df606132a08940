#include "lines/blockit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lines/lines_state.h"
#include "lines/partopts.h"
#include "lines_testing.h"
#include "platform/console.h"
#include "support/session.h"

namespace kebo {
namespace {

using testing::has_blocks;
using testing::lines_invariants;
using testing::Network;

class Blockit : public ::testing::Test {
 protected:
  void SetUp() override {
    PARTOPTS.reset();
    PARTOPTS.MAXLINES = 99;  // as the dialogue leaves it
    LINESTATE.reset();
  }

  static void run(Network& net, bool first, int& nlpow) {
    BLOCKIT(net.R(), first, nlpow, net.M(), net.N, net.G(), net.C(), net.L());
  }

  // The least-Q* rule (a rule given, so nothing waits), stopping at `nstoplin`
  // lines, with or without the hand-back after each reduction.
  static void least_q_until(int nstoplin, bool handback) {
    PARTOPTS.MINQAGG = true;
    PARTOPTS.RULEGIVN = true;
    PARTOPTS.STOPATN = true;
    PARTOPTS.NOFITRED = !handback;
    PARTOPTS.NSTOPLIN = nstoplin;
  }

  // The comparability of persons row by row, as 0/1 strings.
  static std::vector<std::string> cmat_rows(Network& net) {
    std::vector<std::string> rows;
    for (int i = 1; i <= net.N; ++i) {
      std::string r;
      for (int k = 1; k <= net.N; ++k) r += static_cast<char>('0' + net.C()(i, k));
      rows.push_back(r);
    }
    return rows;
  }
};

// Two tied pairs, 1-2 and 3-4, not tied to each other; scores 0, 0, 3, 3.
Network two_pairs() {
  Network net(4);
  net.above(1, 2);
  net.above(3, 4);
  net.scores({0, 0, 3, 3});
  return net;
}

TEST_F(Blockit, FivePersonsWithScriptedAnswers) {
  // Ties 1-2, 1-3, 2-3, 3-4, 4-5; scores 4, 4, 2, 0, -1, every other pair
  // observed as equal. Worked by hand: lines 1 and 2 are equivalent and merge
  // silently; 1 and 2 are included in 3 (Q* = |4 - 0| for the missing tie to
  // 4), 5 in 4 (Q* = |-1 - 2| for the missing tie to 3). The user declines 1
  // into 3 and accepts 5 into 4. Then line 3 is the union of lines 1 and 4, no
  // relation is left, and with two lines of power no forcing is offered.
  Network net(5);
  net.above(1, 2);
  net.above(1, 3);
  net.above(2, 3);
  net.above(3, 4);
  net.above(4, 5);
  net.scores({4, 4, 2, 0, -1});
  ScriptConsole con(
      "\n\n\n"
      "\n"
      "n\ny\n"
      "\n\n\n"
      "\n"
      "n\n"
      "\n");
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3, 4, 4}));
  EXPECT_EQ(net.lastgp[0], 2);
  EXPECT_EQ(net.lastgp[2], 1);  // the union line
  EXPECT_EQ(net.lastgp[3], 3);
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"11100", "11100", "11111", "00111", "00111"}));
  EXPECT_EQ(con.log_text(),
            " Current Partitioning:\n"
            " Person  1 is in line of power  1.\n"
            " Person  2 is in line of power  2.\n"
            " Person  3 is in line of power  3.\n"
            " Person  4 is in line of power  4.\n"
            " Person  5 is in line of power  5.\n"
            " Current Image Matrix:\n"
            "       1  2  3  4  5 \n"
            "  1    1  1  1  0  0 \n"
            "  2    1  1  1  0  0 \n"
            "  3    1  1  1  1  0 \n"
            "  4    0  0  1  1  1 \n"
            "  5    0  0  0  1  1 \n"
            " There were  5 lines of power found so far.\n"
            " Row  1 included in row  3; Q is       4.00\n"
            " Row  2 included in row  3; Q is       4.00\n"
            " Row  5 included in row  4; Q is       3.00\n"
            " Combining lines  4 and  5 (Q is       3.00)\n"
            "Finished iteration   1\n"
            " Current Partitioning:\n"
            " Person  1 is in line of power  1.\n"
            " Person  2 is in line of power  1.\n"
            " Person  3 is in line of power  3.\n"
            " Person  4 is in line of power  4.\n"
            " Person  5 is in line of power  4.\n"
            " Current Image Matrix:\n"
            "       1  3  4 \n"
            "  1    1  1  0 \n"
            "  3    1  1  1 \n"
            "  4    0  1  1 \n"
            " There were  2 lines of power found so far.\n"
            " No relations found.\n"
            "Finished iteration   2\n"
            " There were  2 lines of power found so far.\n"
            " Matrix of Comparability for Persons:\n"
            " 1 1 1 0 0 \n"
            " 1 1 1 0 0 \n"
            " 1 1 1 1 1 \n"
            " 0 0 1 1 1 \n"
            " 0 0 1 1 1 \n");
  EXPECT_TRUE(
      has_blocks(con.screen_text(),
                 {{" Press CR to continue", "-> Combine lines  1 and  3 (Q is       4.00)?",
                   " ?  Combine lines  4 and  5 (Q is       3.00)?", " ? Finished iteration   1"},
                  {" Press CR to continue", "-> There were  2 lines of power found so far.",
                   " Go on to examine aggregations of near-equivalence?",
                   " (i and j equivalent over all k<>i,j) default=Yes", " ?  Matrix of Comparability for Persons:"},
                  {" 0 0 1 1 1 ", " Press CR to continue", "->"}}));
}

TEST_F(Blockit, SixPersonsByTheLeastQRule) {
  // Ties 1-2, 3-4, 5-6; scores 5, 5, 2, 2, 0, 1; stop at two lines. Worked by
  // hand: the three tied pairs are equivalent and merge; lines 1, 3 and 5 are
  // then pairwise near-equivalent with Q distances 3 (1,3), 4.5 (1,5) and
  // 1.5 (3,5); the least merges 5 into 3, leaving two lines.
  Network net(6);
  net.above(1, 2);
  net.above(3, 4);
  net.above(5, 6);
  net.scores({5, 5, 2, 2, 0, 1});
  least_q_until(2, false);
  ScriptConsole con;  // nothing is asked and nothing waits
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3, 3, 3, 3}));
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"110000", "110000", "001111", "001111", "001111", "001111"}));
  EXPECT_TRUE(has_blocks(
      con.log_text(),
      {{"Finished iteration   1"},
       {" No relations found.", "Finished iteration   2", " There were  3 lines of power found so far.",
        " Now examining near-equivalence"},
       {" Lines  1 and  3 are near-equivalent; Q=      3.00", " Lines  1 and  5 are near-equivalent; Q=      4.50",
        " Lines  3 and  5 are near-equivalent; Q=      1.50", "Finished iteration   3"},
       {" There were  2 lines of power found so far.", " Matrix of Comparability for Persons:"}}));
  EXPECT_EQ(con.log_text().find("Combining"), std::string::npos);  // near merges are logged only when verbose
}

TEST_F(Blockit, ForcedAggregationAfterAYes) {
  // Three untied persons, scores 0, 1, 5: no relation, so the user is offered
  // the forcing; Q*(i,k) = 2|r(i) - r(k)| (each line tied only to itself).
  Network net(3);
  net.scores({0, 1, 5});
  ScriptConsole con(
      "\n\n\n"
      "\n"
      "n\n"
      "y\n"
      "y\nn\n"
      "\n\n\n"
      "\n"
      "n\n"
      "\n");
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3}));
  // The joined line 1 is tied to what line 2 was tied to: itself.
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"110", "110", "001"}));
  EXPECT_TRUE(has_blocks(
      con.log_text(),
      {{" There were  3 lines of power found so far.", " Forcibly aggregate some lines of power? y",
        " Q* for combining Row  1 and Row  2 =       2.00", " Q* for combining Row  1 and Row  3 =      10.00",
        " Q* for combining Row  2 and Row  3 =       8.00", " Combining lines  1 and  2 (Q is       2.00)",
        " Current Partitioning:"},
       {" No relations found.", "Finished iteration   2"}}));
  EXPECT_TRUE(has_blocks(
      con.screen_text(),
      {{" ?  The algorithm finds no identitical groups.", " Forcibly aggregate some lines of power? (def=No)",
        " ?  Q* for combining Row  1 and Row  2 =       2.00"},
       {" Combine lines  1 and  2 (Q is       2.00)?", " ?  Combining lines  1 and  2 (Q is       2.00)",
        " Combine lines  1 and  3 (Q is      10.00)?"}}));
}

TEST_F(Blockit, IgnoringLogicMergesByQAndIdenticalRows) {
  // Lines 1 and 2 tied to 3 only, 4 untied; scores 0, 3, 1, 5. Prices by
  // hand: (1,2) 3+3, (1,3) 3, (1,4) 5+4+5, (2,3) 3, (2,4) 2+4+2, (3,4) 5+2+4+4.
  // Merging 3 into 1 gives line 1 the ties of line 2, so the rows of 1 and 2
  // are identical and they merge too. The next pass prices (1,4): persons 1-3
  // against 4 differ by 5, 2 and 4, a mean of 11/3, once for each side.
  Network net(4);
  net.above(1, 3);
  net.above(3, 2);
  net.scores({0, 3, 1, 5});
  PARTOPTS.IGNLOGIC = true;
  ScriptConsole con(
      "n\ny\nn\nn\n"
      "\n\n\n"
      "n\n"
      "\n\n\n"
      "\n");
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 1, 4}));
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"1110", "1110", "1110", "0001"}));
  EXPECT_TRUE(has_blocks(
      con.log_text(),
      {{" Q* for combining Row  1 and Row  2 =       6.00", " Q* for combining Row  1 and Row  3 =       3.00",
        " Q* for combining Row  1 and Row  4 =      14.00", " Q* for combining Row  2 and Row  3 =       3.00",
        " Q* for combining Row  2 and Row  4 =       8.00", " Q* for combining Row  3 and Row  4 =      15.00",
        " Combining lines  1 and  3 (Q is       3.00)", " Lines  1 and  2 are equivalent.", " Current Partitioning:"},
       {" Q* for combining Row  1 and Row  4 =       7.33", " No aggregations made.  End of Algorithm.",
        " Current Partitioning:"}}));
}

TEST_F(Blockit, EquivalentLinesMergeSilently) {
  Network net = two_pairs();
  least_q_until(3, false);
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);
  // One pass takes four lines to two, past the target of three: the stop holds there.
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3, 3}));
  EXPECT_EQ(con.log_text().find("Combining"), std::string::npos);
  EXPECT_EQ(con.screen_text().find("Combine"), std::string::npos);
}

TEST_F(Blockit, HandsBackAfterEachReductionAndGoesOn) {
  Network net = two_pairs();
  least_q_until(1, true);
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);  // the unreduced partition comes back at once
  EXPECT_EQ(nlpow, 4);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"1100", "1100", "0011", "0011"}));
  run(net, false, nlpow);  // the equivalences
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3, 3}));
  run(net, false, nlpow);  // the near-equivalence of lines 1 and 3
  EXPECT_EQ(nlpow, 1);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(cmat_rows(net), (std::vector<std::string>{"1111", "1111", "1111", "1111"}));
}

TEST_F(Blockit, QuietMonteCarloShowsOnlyMarks) {
  Network net = two_pairs();
  PARTOPTS.MINQAGG = true;
  PARTOPTS.RULEGIVN = true;
  PARTOPTS.PTMONTE = true;
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);
  // By hand: merges (.), no relation (o), the near merge (.), then a plain and
  // a near pass over one line (o, o); the forcing finds no pair.
  EXPECT_EQ(con.screen_text(), ".o.oo");
  EXPECT_EQ(con.log_text(), "");
  EXPECT_EQ(nlpow, 1);
}

TEST_F(Blockit, QBoundMergesStrictlyBelowTheBound) {
  // The path 1-2-3-4, scores 0, 0, 2, 3: line 1 is included in 2 at Q* =
  // |0 - 2| = 2 (the missing tie to 3), line 4 in 3 at |3 - 0| = 3.
  struct Case {
    const char* name;
    double bound;
    bool collapse;  // the collapse rule beside the bound, with no line undersized
    bool merged;
  };
  const std::vector<Case> cases = {
      {"2.0 below 2.5", 2.5, false, true},
      {"2.0 not below 2.0", 2.0, false, false},
      {"the bound decides beside the collapse rule", 2.5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Network net(4);
    net.above(1, 2);
    net.above(2, 3);
    net.above(3, 4);
    net.scores({0, 0, 2, 3});
    PARTOPTS.QBOUND = true;
    PARTOPTS.QSTARMAX = c.bound;
    PARTOPTS.COLLMIN = c.collapse;
    PARTOPTS.MINSIZE = 1;
    PARTOPTS.RULEGIVN = true;
    PARTOPTS.STOPATN = true;
    PARTOPTS.NOFITRED = true;
    PARTOPTS.NSTOPLIN = 2;
    ScriptConsole con;
    int nlpow = 0;
    run(net, true, nlpow);
    std::string log = con.log_text();
    std::string first_pass = log.substr(0, log.find("Finished iteration   1"));
    EXPECT_EQ(first_pass.find(" Combining lines  1 and  2 (Q is       2.00)") != std::string::npos, c.merged);
    EXPECT_EQ(first_pass.find(" Combining lines  3 and  4"), std::string::npos);
    if (c.merged) {
      // Line 3 is then the union of lines 2 and 4: two lines of power, the stop.
      EXPECT_EQ(net.groups(), (std::vector<int>{2, 2, 3, 4}));
      EXPECT_EQ(nlpow, 2);
    }
  }
}

TEST_F(Blockit, CollapseRuleAloneAsksNothing) {
  // The path 1-2-3-4 with no line undersized: the collapse rule decides no
  // pair, and without a bound or the least-Q* rule the pairs stay unmerged
  // without a question (an empty script would end the input at one).
  Network net(4);
  net.above(1, 2);
  net.above(2, 3);
  net.above(3, 4);
  PARTOPTS.COLLMIN = true;
  PARTOPTS.MINSIZE = 1;
  PARTOPTS.RULEGIVN = true;
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 4);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(con.screen_text().find("Combine"), std::string::npos);
  EXPECT_TRUE(has_blocks(con.log_text(), {{" No aggregations made.  End of Algorithm."}}));
}

TEST_F(Blockit, ForcedCollapseJoinsTheLineOfLeastQ) {
  // Three untied persons, scores 0, 1, 5, all undersized (MINSIZE 2). No line
  // includes another, so the relations phase collapses nothing. The forcing
  // prices (1,2) 2, (1,3) 10, (2,3) 8 (each 2|r(i) - r(k)|): line 1's partner
  // is 2, line 2's is 1, line 3's is 2; so only 2 joins 1, and the rebuild
  // then counts two lines, the stop.
  Network net(3);
  net.scores({0, 1, 5});
  PARTOPTS.COLLMIN = true;
  PARTOPTS.MINSIZE = 2;
  PARTOPTS.RULEGIVN = true;
  PARTOPTS.STOPATN = true;
  PARTOPTS.NOFITRED = true;
  PARTOPTS.NSTOPLIN = 2;
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);
  EXPECT_EQ(nlpow, 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 1, 3}));
  // With a rule given the Q* list is not printed.
  EXPECT_EQ(con.log_text().find(" Q* for"), std::string::npos);
  EXPECT_TRUE(has_blocks(con.log_text(), {{" Combining lines  1 and  2 (Q is       2.00)", " Current Partitioning:"}}));
  EXPECT_EQ(LINESTATE.BEST2COL()(3), 2);
}

TEST_F(Blockit, ComparabilityRowsOfThirtyFive) {
  Network net(35);
  net.above(1, 35);
  least_q_until(35, false);  // stop at the first rebuild
  ScriptConsole con;
  int nlpow = 0;
  run(net, true, nlpow);
  // Row 1 (and row 35): a 1 in columns 1 and 35; row 2: a 1 in column 2.
  std::string one = " 1";
  std::string two = " 0 1";
  for (int k = 2; k <= 30; ++k) one += " 0";
  for (int k = 3; k <= 30; ++k) two += " 0";
  std::vector<std::string> log = con.log_lines();
  std::size_t at = 0;
  while (at < log.size() && log[at] != " Matrix of Comparability for Persons:") ++at;
  ASSERT_EQ(log.size() - at, 1u + 2u * 35u);
  EXPECT_EQ(log[at + 1], one + " ");
  EXPECT_EQ(log[at + 2], "0 0 0 0 1 ");
  EXPECT_EQ(log[at + 3], two + " ");
  EXPECT_EQ(log[at + 4], "0 0 0 0 0 ");
  EXPECT_EQ(log[at + 69], one + " ");
  EXPECT_EQ(log[at + 70], "0 0 0 0 1 ");
}

TEST_F(Blockit, InvariantsHoldAfterEveryReduction) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> code(0, 4);
  std::uniform_int_distribution<int> score(-6, 6);
  for (int trial = 0; trial < 60; ++trial) {
    SetUp();
    const int N = 5 + trial % 8;
    Network net(N);
    for (int i = 1; i <= N; ++i) {
      net.rawscr[static_cast<std::size_t>(i - 1)] = score(gen);
      for (int k = 1; k <= N; ++k) {
        if (i != k) net.M()(i, k) = code(gen);
      }
    }
    PARTOPTS.RULEGIVN = true;
    PARTOPTS.STOPATN = true;
    PARTOPTS.NSTOPLIN = 1;
    PARTOPTS.MINQAGG = trial % 2 == 0;
    PARTOPTS.QBOUND = trial % 2 == 1;
    PARTOPTS.QSTARMAX = 3.0;
    PARTOPTS.COLLMIN = trial % 3 == 0;
    PARTOPTS.MINSIZE = 2;
    PARTOPTS.IGNLOGIC = trial % 5 == 0;
    PARTOPTS.PTMONTE = true;
    ScriptConsole con;
    int nlpow = 0;
    bool first = true;
    for (int call = 0; call < 2 * N; ++call) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " call " << call);
      int before = nlpow;
      run(net, first, nlpow);
      first = false;
      ASSERT_TRUE(lines_invariants(LINESTATE, N, net.groups()));
      int lines_of_power = 0;
      for (int i = 1; i <= N; ++i) lines_of_power += LINESTATE.active(i) && !LINESTATE.UNCHECK()(i) ? 1 : 0;
      EXPECT_EQ(nlpow, lines_of_power);
      for (int p = 1; p <= N; ++p) {
        for (int q = 1; q <= N; ++q) {
          int tied = LINESTATE.YMAT()(net.G()(p), net.G()(q));
          EXPECT_EQ(net.C()(p, q), p == q ? 1 : tied);
          EXPECT_EQ(net.C()(p, q), net.C()(q, p));
        }
      }
      if (call > 0 && nlpow >= before) break;  // no further reduction
    }
  }
}

}  // namespace
}  // namespace kebo
