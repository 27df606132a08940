#include "network/placement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/console.h"
#include "platform/files/files.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

// An N x N network (leading dimension N) from its ties i -> j.
std::vector<int> network(int n, const std::vector<std::pair<int, int>>& ties) {
  std::vector<int> m(n * n, 0);
  for (auto [i, j] : ties) m[(j - 1) * n + (i - 1)] = 1;
  return m;
}

struct XY {
  int x, y;
  bool operator==(const XY&) const = default;
};
std::ostream& operator<<(std::ostream& o, const XY& p) { return o << "(" << p.x << "," << p.y << ")"; }

std::vector<XY> points(const std::vector<int>& pos) {
  std::vector<XY> p;
  for (std::size_t i = 0; i + 1 < pos.size(); i += 2) p.push_back({pos[i + 1], pos[i]});
  return p;
}
std::vector<int> posmat(const std::vector<XY>& p) {
  std::vector<int> pos;
  for (const XY& q : p) {
    pos.push_back(q.y);
    pos.push_back(q.x);
  }
  return pos;
}

TEST(Placement, RankingRoad) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> ties;
    std::vector<XY> expected;  // by hand from the scores, recode and runs
  };
  const Case cases[] = {
      // Scores 1, 0, -1; factor 49; recoded 99, 50, 1; lone nodes 43, 57, 43.
      {"chain of three", 3, {{1, 2}, {2, 3}}, {{43, 99}, {57, 50}, {43, 1}}},
      // Scores 2, -1, -1, 0; factor 33; recoded 100, 1, 1, 34; run of two 35, 50.
      {"four nodes", 4, {{1, 2}, {1, 3}}, {{57, 100}, {35, 1}, {50, 1}, {43, 34}}},
      // No tie: one run of three at the top end, b = 50 - 15.
      {"three without ties", 3, {}, {{50, 1}, {65, 1}, {80, 1}}},
      // A run of six is spread from 10 by 100 div 6.
      {"six without ties", 6, {}, {{10, 1}, {26, 1}, {42, 1}, {58, 1}, {74, 1}, {90, 1}}},
      {"one node", 1, {}, {{43, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> m = network(c.n, c.ties);
    std::vector<int> pos(2 * c.n, -7);
    ranking_positions(m.data(), c.n, c.n, c.n, 5, 15, pos.data());
    EXPECT_EQ(points(pos), c.expected);
  }
}

TEST(Placement, RankingTraceAndValuesAreNoTies) {
  // Values 0, negative and missing are no ties; the diagonal is skipped.
  std::vector<int> m = {5, -99, 0, -1, 0, 3, 2, 0, 7};  // column-major 3 x 3
  // Positive cells: (1,3) = 2 and (3,2) = 3. Scores: node 1 +1, node 2 -1,
  // node 3 +1 -1 = 0; LOW -1, HIGH 1, factor 49.
  std::vector<int> pos(6);
  RankingTrace trace;
  ranking_positions(m.data(), 3, 3, 3, 5, 15, pos.data(), &trace);
  EXPECT_EQ(trace.before, (std::vector<int>{1, 1, 2, -1, 3, 0}));
  EXPECT_EQ(trace.LOW, -1);
  EXPECT_EQ(trace.HIGH, 1);
  EXPECT_EQ(trace.recoded, (std::vector<int>{1, 99, 2, 1, 3, 50}));
  EXPECT_EQ(trace.sorted, (std::vector<int>{2, 1, 3, 50, 1, 99}));
}

TEST(Placement, WideScoreRangeKeepsTheOrder) {
  // Transitive tournament: i -> j for i < j; score of i is 61 - 2i, range 118.
  const int n = 60;
  std::vector<std::pair<int, int>> ties;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) ties.push_back({i, j});
  std::vector<int> m = network(n, ties);
  std::vector<int> pos(2 * n);
  ranking_positions(m.data(), n, n, n, 5, 15, pos.data());
  EXPECT_EQ(pos[0], 100);                       // (99 * 118) div 118 + 1
  EXPECT_EQ(pos[2 * (n - 1)], 1);               // lowest score
  EXPECT_EQ(pos[2 * 29], (99 * 60) / 118 + 1);  // node 30: score 1, 60 above LOW
  for (int i = 2; i <= n; ++i) EXPECT_LT(pos[2 * (i - 1)], pos[2 * (i - 2)]) << "node " << i;
}

TEST(Placement, CircleRoad) {
  // python3: trunc(100*cos(6.28f*i/N)), trunc(100*sin(6.28f*i/N)).
  const std::vector<std::vector<XY>> expected = {{{99, 0}}, {{-99, 0}, {99, 0}}, {{-49, 86}, {-50, -86}, {99, 0}}};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    std::vector<int> pos(2 * n);
    circle_positions(n, pos.data());
    EXPECT_EQ(points(pos), expected[n - 1]);
  }
}

TEST(Placement, SeparateNodes) {
  auto never = []() -> float {
    ADD_FAILURE() << "no deviate expected";
    return 0.0f;
  };
  struct Case {
    const char* name;
    std::vector<XY> in;
    std::vector<XY> out;
    std::vector<float> deviates;
  };
  const Case cases[] = {
      // Already on 5..95; node 3 is 4 from node 1 in x and 3 in y: it moves 5 away in both.
      {"four and three apart", {{5, 5}, {95, 95}, {9, 8}}, {{5, 5}, {95, 95}, {14, 13}}, {}},
      // Stretching first: x 43, 57, 43 and y 99, 50, 1 become 5/95.
      {"chain of three", {{43, 99}, {57, 50}, {43, 1}}, {{5, 95}, {95, 50}, {5, 5}}, {}},
      // Node 3 on node 1: deviates 0.5 (+5 in y) and 0.49 (-5 in x); the next pass
      // stretches x 0..95 onto 5..95.
      {"equal coordinates", {{5, 5}, {95, 95}, {5, 5}}, {{9, 5}, {95, 95}, {5, 10}}, {0.5f, 0.49f}},
      {"axis without range", {{7, 7}}, {{50, 50}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> pos = posmat(c.in);
    std::size_t next = 0;
    std::function<float()> draw = never;
    if (!c.deviates.empty()) draw = [&]() { return c.deviates.at(next++); };
    EXPECT_TRUE(separate_nodes(pos.data(), static_cast<int>(c.in.size()), draw));
    EXPECT_EQ(points(pos), c.out);
    EXPECT_EQ(next, c.deviates.size());
  }
}

TEST(Placement, SeparationLeavesNodesApartOrGivesUpInside) {
  std::srand(17);
  for (int n : {8, 12, 40}) {
    SCOPED_TRACE(n);
    std::vector<int> pos(2 * n);
    for (int& v : pos) v = std::rand() % 101;
    unsigned seed = 12345;
    auto draw = [&]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) % 1000) / 1000.0f;
    };
    const bool ok = separate_nodes(pos.data(), n, draw);
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < 2; ++r) {
        EXPECT_GE(pos[2 * i + r], ok ? 5 : 0);
        EXPECT_LE(pos[2 * i + r], ok ? 95 : 100);
      }
    if (ok) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
          EXPECT_FALSE(std::abs(pos[2 * i] - pos[2 * j]) < 5 && std::abs(pos[2 * i + 1] - pos[2 * j + 1]) < 5);
        }
    }
  }
  // Thirty nodes on one point cannot be separated within 20 collisions.
  std::vector<int> heap(60, 50);
  EXPECT_FALSE(separate_nodes(heap.data(), 30, [] { return 0.7f; }));
  for (int v : heap) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 100);
  }
}

TEST(Placement, ScalingRoadMatchesClassicalScaling) {
  // Values as distances: the scaling takes the sums m(i,j) + m(j,i).
  // R: p <- cmdscale(as.dist(m + t(m)), k = 2)$points, each axis stretched by
  // trunc((v - min(v)) * 100 / (max(v) - min(v))), and the same of -v:
  //   axis 1: 0 37 70 48 100 (reflected: 100 62 29 51 0)
  //   axis 2: 36 100 26 0 56 (reflected: 63 0 73 100 43)
  const std::vector<int> rows = {0, 2, 3, 1, 4, 1, 0, 2, 3, 2, 3, 2, 0, 1, 3, 2, 1, 2, 0, 2, 4, 3, 1, 2, 0};
  std::vector<int> m(25);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) m[j * 5 + i] = rows[i * 5 + j];
  std::vector<int> pos(10);
  ASSERT_TRUE(scaling_positions(m.data(), 5, 5, -99.0, true, pos.data()));
  const int ax1[2][5] = {{0, 37, 70, 48, 100}, {100, 62, 29, 51, 0}};
  const int ax2[2][5] = {{36, 100, 26, 0, 56}, {63, 0, 73, 100, 43}};
  auto near = [&](const int(&ref)[2][5], int row) {
    for (const auto& r : ref) {
      bool all = true;
      for (int i = 0; i < 5; ++i) all = all && std::abs(pos[2 * i + row] - r[i]) <= 1;
      if (all) return true;
    }
    return false;
  };
  EXPECT_TRUE(near(ax1, 1)) << "x " << pos[1] << " " << pos[3] << " " << pos[5] << " " << pos[7] << " " << pos[9];
  EXPECT_TRUE(near(ax2, 0)) << "y " << pos[0] << " " << pos[2] << " " << pos[4] << " " << pos[6] << " " << pos[8];
}

TEST(Placement, KrackPlotFile) {
  std::vector<int> m = network(3, {{1, 2}, {2, 3}});
  m[0] = -99;  // a missing diagonal cell
  m[7] = 12;   // cell (2,3) holds 12
  std::vector<int> pos = posmat({{5, 95}, {95, 50}, {5, 5}});
  std::ostringstream out;
  EXPECT_EQ(write_krackplot(out, pos.data(), 3, {"P1", "P2", "P3"}, m.data(), 3, 3), 2);
  EXPECT_EQ(out.str(),
            " 3\n"
            "   5   95 P1          \n"
            "  95   50 P2          \n"
            "   5    5 P3          \n"
            "*10\n"
            "00*\n"
            "000\n");
}

TEST(Placement, GrfprcRankingWritesTheFile) {
  testing::TempFolder folder("placement");
  ScriptConsole console;
  std::vector<int> m = network(3, {{1, 2}, {2, 3}});
  PlacementSettings s;
  s.FILENAME = "SALES3.kp";
  s.DOKP = true;
  s.ISCHOICE = false;
  std::vector<int> pos(6);
  bool distance = false;
  PlacementOutcome out = GRFPRC(m.data(), 3, 3, {"P1", "P2", "P3"}, 3, s, pos.data(), distance);
  EXPECT_TRUE(out.DONE);
  EXPECT_EQ(out.stars, 0);
  EXPECT_EQ(testing::text_of("SALES3.kp"), " 3\n   5   95 P1          \n  95   50 P2          \n   5    5 P3          \n010\n001\n000\n");
  // Named once written, on the screen and in the log.
  const std::vector<std::string> named = {" KrackPlot file written to SALES3.kp (3 nodes)."};
  EXPECT_EQ(console.log_lines(), named);
  EXPECT_EQ(console.screen_lines(), named);
}

TEST(Placement, GrfprcWritesThroughTheLookThatJudgedTheNameAndKeepsAFilePutThereSince) {
  // MAKE judges the name free on its look; another program puts a file
  // there before the file is written: that file stays, and the lines say
  // the error, the name and where the KrackPlot file went.
  testing::TempFolder folder("placement-look");
  ScriptConsole console;
  std::vector<int> m = network(3, {{1, 2}, {2, 3}});
  ResolvedName look = resolve_name("SALES3.kp");
  ASSERT_EQ(look.kind(), WrittenFile::Kind::None);
  std::ofstream("SALES3.kp") << "theirs\n";
  PlacementSettings s;
  s.FILENAME = "SALES3.kp";
  s.KPLOOK = &look;
  s.DOKP = true;
  s.ISCHOICE = false;
  std::vector<int> pos(6);
  bool distance = false;
  PlacementOutcome out = GRFPRC(m.data(), 3, 3, {"P1", "P2", "P3"}, 3, s, pos.data(), distance);
  EXPECT_TRUE(out.file_failed);
  EXPECT_EQ(testing::text_of("SALES3.kp"), "theirs\n");
  const std::vector<std::string> log = console.log_lines();
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0].substr(0, 51), " ERROR #181: Unable to save file; it may be in use.");
  EXPECT_EQ(log[1], " SALES3.kp");
  const std::string kept = " Not saved: SALES3.kp was changed by another program during the save; the new text is in ";
  ASSERT_TRUE(log[2].starts_with(kept)) << log[2];
  EXPECT_EQ(testing::text_of(log[2].substr(kept.size(), log[2].size() - kept.size() - 1)),
            " 3\n   5   95 P1          \n  95   50 P2          \n   5    5 P3          \n010\n001\n000\n");
}

TEST(Placement, GrfprcTwoNodesFallBackToTheCircle) {
  ScriptConsole console;
  std::vector<int> m = network(2, {{1, 2}});
  PlacementSettings s;
  s.USEMDS = true;
  std::vector<int> pos(4);
  bool distance = false;
  EXPECT_TRUE(GRFPRC(m.data(), 2, 2, {"P1", "P2"}, 2, s, pos.data(), distance).DONE);
  EXPECT_EQ(console.log_lines(), (std::vector<std::string>{" Placement routine failed, using circular placement"}));
  // Circle (-99, 0), (99, 0): x stretched to 5 and 95, y without range to 50.
  EXPECT_EQ(points(pos), (std::vector<XY>{{5, 50}, {95, 50}}));
}

}  // namespace
}  // namespace kebo
