/*
 * Checks two ways of placing the nodes of a network against values worked out by hand or by a
 * second method. The Kamada tests go from the tie matrix to graph distances, lengths and strengths
 * and then to the moves, reading the stages from a report. The spread tests depend on shared
 * state: SPREAD copies its ties into SPREADMAT and FUNK2 reads them there, so FUNK2 counts ties
 * only after SPREAD and before the next reset. Positions are held as the x values followed by the
 * y values, and matrices by columns.
 */
#include "network/layouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <vector>

#include "fit/simplex.h"
#include "network/kamada.h"
#include "options.h"
#include "platform/console.h"
#include "platform/random.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

// An N x N tie matrix with the given ties i -> j.
std::vector<double> ties(int N, std::initializer_list<std::pair<int, int>> list, bool both = true) {
  // Nodes count from 1, so the tie i -> j goes to cell (i - 1) + (j - 1) * N: for N = 3, 1 -> 2 is
  // cell 3. With both set, the tie back is entered too.
  std::vector<double> x(static_cast<std::size_t>(N) * N, 0.0);
  for (auto [i, j] : list) {
    x[(i - 1) + (j - 1) * N] = 1.0;
    if (both) x[(j - 1) + (i - 1) * N] = 1.0;
  }
  return x;
}

TEST(Kamada, PathAndIsolatedNodeGiveDistancesLengthsAndStrengths) {
  struct Case {
    const char* name;
    std::vector<double> x;
    std::vector<int> D;
    int diameter;
    double unit;
  };
  const Case cases[] = {
      // By hand: path 1-2-3, diameter 2, unit 100 div 2 = 50.
      {"path", ties(3, {{1, 2}, {2, 3}}), {0, 1, 2, 1, 0, 1, 2, 1, 0}, 2, 50.0},
      // Node 3 isolated: N + 2 = 5 is the diameter, unit 100 div 5 = 20.
      {"isolated", ties(3, {{1, 2}}), {0, 1, 5, 1, 0, 5, 5, 5, 0}, 5, 20.0},
      // Only 1 -> 2 and 3 -> 2 given: the distances of the path.
      {"one way", ties(3, {{1, 2}, {3, 2}}, false), {0, 1, 2, 1, 0, 1, 2, 1, 0}, 2, 50.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because kamada_layout can rewrite the matrix in place.
    std::vector<double> x = c.x, pos(6, 0.0);
    KamadaReport r;
    kamada_layout(x.data(), 3, pos.data(), true, r);
    EXPECT_EQ(r.D, c.D);
    EXPECT_EQ(r.DIAMETER, c.diameter);
    EXPECT_EQ(r.UNIT, c.unit);
    for (std::size_t k = 0; k < 9; ++k) {
      EXPECT_EQ(r.L[k], c.unit * c.D[k]);
      // An unreached pair in the isolated case gets length 20 * 5 = 100 and strength 1 / 25 =
      // 0.04. The diagonal has distance 0 and gets strength 0 instead of a division by zero.
      EXPECT_EQ(r.K[k], c.D[k] == 0 ? 0.0 : 1.0 / (c.D[k] * c.D[k]));  // path: 1, 1, 0.25
    }
    EXPECT_EQ(x, c.x) << "already 0/1, kept as given";
  }
}

TEST(Kamada, OneWayTiesLayOutAsTheSymmetricNetwork) {
  std::vector<double> one_way = ties(5, {{1, 2}, {3, 2}, {4, 3}, {4, 5}}, false);
  one_way[0] = 7.0;                      // a diagonal cell
  one_way[(1 - 1) + (2 - 1) * 5] = 3.0;  // a weight
  std::vector<double> both = ties(5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
  std::vector<double> p1(10), p2(10);
  KamadaReport r1, r2;
  std::vector<double> expected_x = ties(5, {{1, 2}, {3, 2}, {4, 3}, {4, 5}}, false);
  // Both runs start from the circle, so equal distances lead to the same arithmetic and the
  // positions can be compared exactly.
  kamada_layout(one_way.data(), 5, p1.data(), true, r1);
  kamada_layout(both.data(), 5, p2.data(), true, r2);
  EXPECT_EQ(one_way, expected_x) << "0/1 with a zero diagonal, not made symmetric";
  EXPECT_EQ(r1.D, r2.D);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(r1.MOVES, r2.MOVES);
}

TEST(Kamada, DistancesAreBreadthFirstDistances) {
  const int N = 12;
  // A fixed seed gives the same random network in each run.
  seed_runtime_random(31);
  std::vector<double> x(N * N, 0.0);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j && runtime_uniform() < 0.12F) x[(i - 1) + (j - 1) * N] = 1.0;
  // Kept apart because the call may change x, and the search below must read the network as given.
  std::vector<double> given = x, pos(2 * N);
  KamadaReport r;
  kamada_layout(x.data(), N, pos.data(), true, r);
  for (int s = 1; s <= N; ++s) {
    // -1 marks a node not reached yet. The search follows a tie in either direction, because the
    // layout treats one-way ties as symmetric.
    std::vector<int> dist(N + 1, -1);
    std::queue<int> q;
    dist[s] = 0;
    q.push(s);
    while (!q.empty()) {
      const int v = q.front();
      q.pop();
      for (int w = 1; w <= N; ++w)
        if (dist[w] < 0 && (given[(v - 1) + (w - 1) * N] != 0.0 || given[(w - 1) + (v - 1) * N] != 0.0)) {
          dist[w] = dist[v] + 1;
          q.push(w);
        }
    }
    for (int t = 1; t <= N; ++t) {
      SCOPED_TRACE(std::to_string(s) + "-" + std::to_string(t));
      // N + 2 = 14 for an unreached pair cannot be mistaken for a path, whose length is at most N
      // - 1 = 11.
      EXPECT_EQ(r.D[(s - 1) + (t - 1) * N], s == t ? 0 : (dist[t] < 0 ? N + 2 : dist[t]));
    }
  }
}

TEST(Kamada, StopsWhenSettledAfterTenMovesAndAtCoincidingNodes) {
  {
    SCOPED_TRACE("settled");  // two tied nodes 100 apart: unit 100, no force
    // The false passed below keeps these positions as the start; true would begin from the circle.
    std::vector<double> x = ties(2, {{1, 2}}), pos = {0.0, 100.0, 0.0, 0.0};
    KamadaReport r;
    kamada_layout(x.data(), 2, pos.data(), false, r);
    EXPECT_EQ(r.END, KamadaEnd::Settled);
    EXPECT_EQ(r.MOVES, 0);
    EXPECT_EQ(pos, (std::vector<double>{0.0, 100.0, 0.0, 0.0}));
  }
  {
    SCOPED_TRACE("ten moves");  // a star of 12 from the circle does not settle in 10
    std::vector<double> x =
        ties(12, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}});
    std::vector<double> pos(24);
    KamadaReport r;
    kamada_layout(x.data(), 12, pos.data(), true, r);
    EXPECT_EQ(r.END, KamadaEnd::MostMoves);
    EXPECT_EQ(r.MOVES, KK_MOST_MOVES);
  }
  {
    SCOPED_TRACE("coinciding");  // nodes 2 and 3 at one point
    ScriptConsole console;
    std::vector<double> x = ties(3, {{1, 2}, {2, 3}}), pos = {0.0, 40.0, 40.0, 0.0, 10.0, 10.0};
    const std::vector<double> start = pos;
    bool ierr = false;
    // The derivatives divide by the distance between two nodes, which is 0 for nodes 2 and 3, so
    // the run gives up and the caller's positions must stay as they came in.
    KAMADA(x.data(), 3, pos.data(), ierr, false);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(pos, start);
    const std::vector<std::string> log = console.log_lines();
    ASSERT_EQ(log.size(), 2U);
    // rfind with position 0 can match only there, so this tests how the line begins.
    EXPECT_EQ(log[0].rfind(" ERROR #224: Divide by zero problem.", 0), 0U) << log[0];
    EXPECT_EQ(log[1], " Error at K-K i= 2");
  }
}

TEST(Kamada, DerivativesOfTwoNodes) {
  // Nodes at (0, 0) and (3, 4): d = 5; K = 1, L = 10. By hand:
  // dE/dx1 = 1 * (-3 - 10 * -3 / 5) = 3; dE/dy1 = -4 + 8 = 4;
  // xx = 1 - 10 * 16 / 125 = -0.28; yy = 1 - 10 * 9 / 125 = 0.28;
  // xy = 10 * (-3)(-4) / 125 = 0.96.
  const double pos[] = {0.0, 3.0, 0.0, 4.0};
  // k and l are 2 x 2 with a zero diagonal. The third argument of the calls below picks the
  // derivative: 1 for x, 2 for y and, in DEDXYM2, 3 for the mixed one.
  const double k[] = {0.0, 1.0, 1.0, 0.0};
  const double l[] = {0.0, 10.0, 10.0, 0.0};
  double r = 0.0;
  bool ierr = false;
  DEDXYM(1, pos, 1, k, 2, l, r, ierr);
  EXPECT_TRUE(near(r, 3.0));
  DEDXYM(1, pos, 2, k, 2, l, r, ierr);
  EXPECT_TRUE(near(r, 4.0));
  DEDXYM2(1, pos, 1, k, 2, l, r, ierr);
  EXPECT_TRUE(near(r, -0.28));
  DEDXYM2(1, pos, 2, k, 2, l, r, ierr);
  EXPECT_TRUE(near(r, 0.28));
  DEDXYM2(1, pos, 3, k, 2, l, r, ierr);
  EXPECT_TRUE(near(r, 0.96));
  EXPECT_FALSE(ierr);
}

TEST(Spread, Funk2AddsTiesAndRepulsion) {
  SPREADMAT.reset();
  std::vector<double> x = ties(4, {{1, 2}});
  std::vector<double> cfl(8);
  // Fill the store through SPREAD's copy, then evaluate by hand: N = 4 gives
  // R = 5 sqrt(25) = 25. Nodes 1 (0,0) and 2 (10,0), tied: 10 + 15^2 = 235;
  // node 4 (0,30) untied and 30 from node 1, 31.6 from node 2; node 3 far.
  ScriptConsole console("n\n");
  bool ierr = false;
  SPREAD(x.data(), 4, cfl.data(), ierr);
  // x is 0, 10, 200, 0 and y is 0, 0, 200, 30. Only the pair 1-2 is closer than R = 25, so it
  // alone adds repulsion, (25 - 10)^2 = 225, and its tie adds the length 10.
  const double param[] = {0.0, 10.0, 200.0, 0.0, 0.0, 0.0, 200.0, 30.0};
  EXPECT_EQ(FUNK2(param, 0, 4), 235.0);
  SPREADMAT.reset();
  EXPECT_EQ(FUNK2(param, 0, 4), 225.0) << "an empty store: repulsion only";
}

TEST(Spread, EndsBelowItsCircleStartAndLeavesTheSavedTolerance) {
  SIMPOPTS.reset();
  SIMPFLAGS.reset();
  SIMPFLAGS.POSCLAMP = true;  // as MAKE leaves it
  const int N = 6;
  std::vector<double> x = ties(N, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 4}});
  for (double& v : x) v *= 2.0;
  std::vector<double> circle(2 * N), cfl(2 * N);
  for (int i = 1; i <= N; ++i) {
    // 6.28 in single precision falls just short of a full turn, so the last node does not land
    // exactly on angle 0; the float has to be kept to rebuild the same start.
    const double a = static_cast<double>(6.28F) * i / N;
    circle[i - 1] = 50.0 + 50.0 * std::sin(a);
    circle[N + i - 1] = 50.0 + 50.0 * std::cos(a);
  }
  ScriptConsole console("n\n");
  bool ierr = false;
  SPREAD(x.data(), N, cfl.data(), ierr);
  EXPECT_FALSE(ierr);
  EXPECT_FALSE(SIMPFLAGS.POSCLAMP);
  // The single-precision 1.0E-11 widened to double differs from the double literal, so the exact
  // comparison needs the cast.
  EXPECT_EQ(SIMPOPTS.DS_TOL, static_cast<double>(1.0E-11F));
  // Start and end are both valued after SPREAD, so they are measured with the same ties in
  // SPREADMAT.
  const double start = FUNK2(circle.data(), 0, N);
  const double end = FUNK2(cfl.data(), 0, N);  // cfl is x then y: the PARAM layout
  EXPECT_LT(end, start);
  EXPECT_LT(end, 0.5 * start);
  // The store and the flags are globals and would otherwise carry over into later tests.
  SPREADMAT.reset();
  SIMPFLAGS.reset();
}

}  // namespace
}  // namespace kebo
