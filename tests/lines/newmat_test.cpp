/*
 * Runs NEWMAT on small networks and checks what it leaves in the lines' state, its output
 * arguments and the console text, after a separate check of the prime table it works with. The
 * fixture turns a network into freshly started lines, and a scripted console has to exist before
 * the call to answer the pauses. Options come from the shared PARTOPTS, so the flags set just
 * before a call decide whether it pauses and which relations it finds.
 */
#include "lines/newmat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lines/partopts.h"
#include "lines/rebuild.h"
#include "lines_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::Network;

class NewMat : public ::testing::Test {
 protected:
  // PARTOPTS outlives a test, so a NEARMODE or RULEGIVN left on by one test would change the
  // relations and pauses of the next.
  void SetUp() override { PARTOPTS.reset(); }

  // The first call's lines of `net`, with the prime table.
  std::unique_ptr<LinesState> first_lines(Network& net) {
    auto S = std::make_unique<LinesState>();
    // One prime per person is enough, because the network starts with one line per person.
    DOPRIMES(S->PRIMES(), net.N);
    start_lines(*S, net.M(), net.N, net.G());
    return S;
  }
};

TEST_F(NewMat, PrimeTable) {
  // The -1 filler exposes stray writes: N = 0 must leave p[0] alone, and N = 10 must stop before
  // p[10].
  std::vector<int> p(LINES_MAX, -1);
  DOPRIMES(VectorView<int>(p.data()), 0);
  EXPECT_EQ(p[0], -1);
  DOPRIMES(VectorView<int>(p.data()), 10);
  EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 11), (std::vector<int>{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, -1}));
  DOPRIMES(VectorView<int>(p.data()), 100);
  EXPECT_EQ(p[99], 541);  // the 100th prime
}

TEST_F(NewMat, ThreeUntiedPersons) {
  Network net(3);
  auto S = first_lines(net);
  ScriptConsole con("\n\n\n");
  // Both flags start true, so finding them false proves that NEWMAT wrote them.
  bool aggmade = true;
  bool relfound = true;
  int nlpow = 3;
  NEWMAT(net.G(), *S, 3, aggmade, nlpow, net.L(), relfound);
  EXPECT_FALSE(aggmade);
  EXPECT_FALSE(relfound);
  EXPECT_EQ(nlpow, 3);
  EXPECT_EQ(std::vector<int>(net.lastgp.begin(), net.lastgp.begin() + 3), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(con.screen_text(),
            " Current Partitioning:\n"
            " Person  1 is in line of power  1.\n"
            " Person  2 is in line of power  2.\n"
            " Person  3 is in line of power  3.\n"
            " Press CR to continue\n"
            "-> Current Image Matrix:\n"
            "       1  2  3 \n"
            "  1    1  0  0 \n"
            "  2    0  1  0 \n"
            "  3    0  0  1 \n"
            " Press CR to continue\n"
            "-> There were  3 lines of power found so far.\n"
            " Press CR to continue\n"
            "->");
  EXPECT_EQ(con.log_text(),
            " Current Partitioning:\n"
            " Person  1 is in line of power  1.\n"
            " Person  2 is in line of power  2.\n"
            " Person  3 is in line of power  3.\n"
            " Current Image Matrix:\n"
            "       1  2  3 \n"
            "  1    1  0  0 \n"
            "  2    0  1  0 \n"
            "  3    0  0  1 \n"
            " There were  3 lines of power found so far.\n");

  // In near mode the untied lines are pairwise near-equivalent.
  PARTOPTS.NEARMODE = true;
  // The first call used up the three scripted Enters, so this one must run without pauses.
  PARTOPTS.RULEGIVN = true;
  NEWMAT(net.G(), *S, 3, aggmade, nlpow, net.L(), relfound);
  EXPECT_TRUE(relfound);
  EXPECT_EQ(S->RMAT()(1, 2), 4);
  EXPECT_EQ(S->RMAT()(3, 1), 4);
  EXPECT_EQ(nlpow, 3);
}

TEST_F(NewMat, PathMakesTheMiddleLineAUnion) {
  Network net(3);
  net.above(1, 2);
  net.above(2, 3);
  net.lastgp[1] = 77;
  auto S = first_lines(net);
  PARTOPTS.RULEGIVN = true;  // nothing waits
  PARTOPTS.PTVERBOS = true;
  ScriptConsole con;
  bool aggmade = true;
  bool relfound = true;
  int nlpow = 3;
  NEWMAT(net.G(), *S, 3, aggmade, nlpow, net.L(), relfound);
  EXPECT_FALSE(relfound);  // the union pass took line 2's inclusions away
  EXPECT_EQ(nlpow, 2);
  EXPECT_TRUE(S->UNCHECK()(2));
  EXPECT_EQ(std::vector<int>(net.lastgp.begin(), net.lastgp.begin() + 3), (std::vector<int>{2, 1, 3}));
  std::vector<std::string> lines = con.screen_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), " Row  2 = Row  1 U Row  3");
  EXPECT_EQ(lines.back(), " There were  2 lines of power found so far.");
}

TEST_F(NewMat, TwentyFiveLinesUseThePackedLayout) {
  Network net(25);
  auto S = first_lines(net);
  // Five pauses need an answer: one inside and one after the person list, the same two for the
  // matrix, and one after the count.
  ScriptConsole con("\n\n\n\n\n");
  bool aggmade = true;
  bool relfound = true;
  int nlpow = 25;
  NEWMAT(net.G(), *S, 25, aggmade, nlpow, net.L(), relfound);
  std::vector<std::string> lines = con.screen_lines();
  // By hand: 1 + 23 person lines, the pause, 2 more, the closing pause.
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[23], " Person 23 is in line of power 23.");
  EXPECT_EQ(lines[24], " Press <CR> to continue....");
  EXPECT_EQ(lines[27], " Press CR to continue");
  EXPECT_EQ(lines[28], "-> Current Image Matrix:");
  EXPECT_EQ(lines[29], "       1 2 3 4 5 6 7 8 910111213141516171819202122232425");
  // A row breaks after 20 cells, so each of the 25 rows takes two screen lines and row r starts at
  // lines[30 + 2(r - 1)].
  EXPECT_EQ(lines[30], "  1    1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(lines[31], " 0 0 0 0 0");
  EXPECT_EQ(lines[32], "  2    0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  // Row 22 on lines 72 and 73 (its own cell is the second of the second
  // line), then the listing pause: the header counts as the first line.
  EXPECT_EQ(lines[72], " 22    0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(lines[73], " 0 1 0 0 0");
  EXPECT_EQ(lines[74], " Press <CR> to continue....");
  EXPECT_EQ(lines[75], " 23    0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
}

}  // namespace
}  // namespace kebo
