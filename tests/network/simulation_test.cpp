/*
 * Checks a simulation in which nodes pair off at random, with odds that depend on their distance,
 * and later dissolve their pairs. A simulation is sized first, then given drawn or hand-set places
 * and exponents, then paired and dissolved in turn. PARTNER holds the current pairs as node
 * numbers from 1, with 0 for a free node, while the tie matrix keeps a pair on record after it
 * dissolves. Seeding the runtime generator makes the draws repeatable, so tests can compare exact
 * values, count draws or bound a frequency.
 */
#include "network/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/random.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

TEST(Simulation, PairsJoinOddWithEvenOneCurrentPartnerEachAndNoRepeatsWithoutDissolution) {
  struct Case {
    double dissolve;
    unsigned seed;
  };
  for (const Case c : {Case{0.0, 11}, Case{0.5, 12}, Case{1.0, 13}}) {
    SCOPED_TRACE(c.dissolve);
    seed_runtime_random(c.seed);
    RNSET(c.seed);
    Simulation sim;
    size_simulation(sim, 200, 2);
    start_simulation(sim, /*BASIS=*/2.0, /*VARIABILITY=*/1.0);
    int made = 0;
    for (int cycle = 1; cycle <= 20; ++cycle) {
      made += pair_nodes(sim);
      for (int i = 1; i <= sim.N; ++i) {
        const int j = sim.PARTNER[i - 1];
        if (j == 0) continue;
        ASSERT_EQ(sim.PARTNER[j - 1], i) << "partners name each other";
        ASSERT_EQ(sim.tie(i, j), 1);
      }
      dissolve_pairs(sim, c.dissolve);
    }
    EXPECT_GT(made, 50);
    int ties = 0;
    for (int i = 1; i <= sim.N; ++i) {
      int row = 0;
      EXPECT_EQ(sim.tie(i, i), 0);
      for (int j = 1; j <= sim.N; ++j) {
        EXPECT_EQ(sim.tie(i, j), sim.tie(j, i));
        if (sim.tie(i, j) == 1) {
          EXPECT_EQ((i + j) % 2, 1) << i << "-" << j;
          ++row;
        }
      }
      // Without dissolution a partner is kept for good, so 20 cycles can give a node one tie at
      // most.
      if (c.dissolve == 0.0) {
        EXPECT_LE(row, 1) << "node " << i << " paired twice";
      }
      ties += row;
    }
    // Each tie was counted from both ends. A repeated pairing raises made but finds its cell
    // already 1, so ties / 2 may fall short of made.
    EXPECT_LE(ties / 2, made) << "a pair may pair again after it dissolved";
    if (c.dissolve == 0.0) {
      EXPECT_EQ(ties / 2, made);
    }
  }
}

TEST(Simulation, TwoNodesHalfApartPairWithTheProbabilityOfTheirDistance) {
  // (1/1.5)^10 = 1024/59049 (R: (1/1.5)^10 = 0.017341529915832606).
  const double p = 0.017341529915832606;
  // The base is 1 / (1 + distance): 0.5 gives 2/3, and the exponent 10 brings it to about 0.0173.
  EXPECT_TRUE(near(pairing_probability(0.5, 10.0), p, 1e-15));
  EXPECT_EQ(pairing_probability(0.0, 10.0), 1.0) << "nodes at one point";
  seed_runtime_random(2024);
  const int trials = 100000;
  int paired = 0;
  Simulation sim;
  size_simulation(sim, 2, 1);
  for (int t = 0; t < trials; ++t) {
    sim.PLACES = {0.25, 0.75};
    sim.B = {10.0, 3.0};  // the lower-numbered node's exponent counts
    // A pair left from the previous trial would keep both nodes busy, so partners are cleared. The
    // old tie stays set and must not change the odds.
    std::fill(sim.PARTNER.begin(), sim.PARTNER.end(), 0);
    paired += pair_nodes(sim);
  }
  // Standard error of a binomial share, about 0.00041 here, so the observed frequency must lie
  // within about 0.0017 of p.
  const double se = std::sqrt(p * (1.0 - p) / trials);
  EXPECT_LT(std::fabs(static_cast<double>(paired) / trials - p), 4.0 * se);
}

TEST(Simulation, NodesAtOnePointAlwaysPairAndThreeNodesNeverTieOneWithThree) {
  seed_runtime_random(5);
  Simulation sim;
  size_simulation(sim, 3, 2);  // all at the origin: q = 1
  sim.B = {10.0, 10.0, 10.0};
  EXPECT_EQ(pair_nodes(sim), 1);
  EXPECT_EQ(sim.tie(1, 2), 1);
  EXPECT_EQ(sim.PARTNER[2], 0) << "node 3 left without an even partner";
  EXPECT_EQ(dissolve_pairs(sim, 1.0), 1);
  sim.PARTNER[0] = 3;  // node 1 busy elsewhere: 2 pairs with 3
  sim.PARTNER[2] = 1;
  EXPECT_EQ(pair_nodes(sim), 0);
  EXPECT_EQ(sim.tie(1, 3), 0);
}

TEST(Simulation, DissolutionFreesOnlyCurrentPairsOneDrawEach) {
  // 1-2 an old tie; 1-4 and 2-3 the current pairs: only these draw.
  seed_runtime_random(77);
  Simulation sim;
  size_simulation(sim, 6, 1);
  sim.tie(1, 2) = sim.tie(2, 1) = 1;  // old, dissolved earlier
  sim.tie(1, 4) = sim.tie(4, 1) = 1;
  sim.tie(2, 3) = sim.tie(3, 2) = 1;
  sim.PARTNER = {4, 3, 2, 1, 0, 0};
  EXPECT_EQ(dissolve_pairs(sim, 0.0), 0);
  EXPECT_EQ(sim.PARTNER, (std::vector<int>{4, 3, 2, 1, 0, 0}));
  // Two draws (1-4, 2-3), whatever the old tie 1-2.
  seed_runtime_random(77);
  // Skipping two draws makes next the third value of the stream, which is what must follow if
  // dissolve_pairs draws exactly twice.
  runtime_uniform();
  runtime_uniform();
  const float next = runtime_uniform();
  seed_runtime_random(77);
  EXPECT_EQ(dissolve_pairs(sim, 1.0), 2);
  EXPECT_EQ(sim.PARTNER, (std::vector<int>(6, 0)));
  EXPECT_EQ(runtime_uniform(), next);
  EXPECT_EQ(sim.tie(1, 2) + sim.tie(1, 4) + sim.tie(2, 3), 3) << "ties stay on record";
}

TEST(Simulation, PajekFileListsTheTiesOfTheUpperTriangle) {
  std::vector<int> m(100, 0);
  // Sets both triangles of the column-major matrix, so listing every nonzero cell would give each
  // tie twice.
  auto tie = [&](int i, int j) { m[(i - 1) + (j - 1) * 10] = m[(j - 1) + (i - 1) * 10] = 1; };
  // Entered out of order on purpose of the check below: output follows the rows, so 1-2 precedes
  // 3-10.
  tie(3, 10);
  tie(1, 2);
  std::ostringstream out;
  write_pajek(out, m.data(), 10, 10);
  // By hand: (6X,I4,1X,I4,3X,'1') gives 9 blanks, "1", 4 blanks, "2", 3 blanks, "1".
  EXPECT_EQ(out.str(),
            "*Network Simulation\n"
            "*Vertices     10\n"
            "*Edges\n"
            "         1    2   1\n"
            "         3   10   1\n");
  std::ostringstream none;
  write_pajek(none, m.data(), 0, 10);
  EXPECT_EQ(none.str(), "*Network Simulation\n*Vertices      0\n*Edges\n");
}

TEST(Simulation, ChucentAndTheStartUseOneUniformPerCoordinate) {
  // Seed 1: 48271 * 2^-31 and 48271^2 mod (2^31-1) = 182605794, * 2^-31,
  // rounded to single precision (python3 struct 'f').
  seed_runtime_random(1);
  double c[2];
  const int side[2] = {1, 3};
  CHUCENT(c, 2, side);
  EXPECT_EQ(c[0], static_cast<double>(2.2477936e-05F));
  // The second draw is stretched by its side of 3, giving about 0.255.
  EXPECT_EQ(c[1], static_cast<double>(3.0F * 0.085032448F));
  seed_runtime_random(1);
  RNSET(99);
  Simulation sim;
  size_simulation(sim, 2, 1);
  start_simulation(sim, 10.0, 0.0);
  EXPECT_EQ(sim.PLACES, (std::vector<double>{static_cast<double>(2.2477936e-05F), static_cast<double>(0.085032448F)}));
  EXPECT_EQ(sim.B, (std::vector<double>{10.0, 10.0})) << "variability 0";
}

}  // namespace
}  // namespace kebo
