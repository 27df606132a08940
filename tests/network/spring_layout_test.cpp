#include "network/spring_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "network/three_node_trace.h"
#include "platform/edit_list.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

// One spring between I = 1 and J = 2 of two nodes.
struct Spring {
  std::vector<double> pos, vec = std::vector<double>(4, 0.0), xv = std::vector<double>(4, 0.0),
                           yv = std::vector<double>(4, 0.0);
  Spring(double x1, double y1, double x2, double y2) : pos{x1, x2, y1, y2} {}
  void update(double sprlen, double sprpow = 2.0, int pass = 1, double powinc = 0.0, double compress = 6.0,
              bool first = true) {
    UPDATEVEC(pos.data(), 1, 2, vec.data(), sprlen, xv.data(), yv.data(), first, 2, sprpow, pass, powinc, compress,
              nullptr);
  }
  double fx(int i) const { return vec[i - 1]; }
  double fy(int i) const { return vec[2 + i - 1]; }
};

TEST(SpringForce, OneSpringCases) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2, sprlen, powinc;
    double fx1, fy1;  // force on node 1, by hand; node 2 gets the negative
  } cases[] = {
      // DX 60 along x, spring end at 20: stretch 40, 40^2 towards node 2.
      {"stretched: pulled together", 0, 0, 60, 0, 20, 0.0, 1600, 0},
      // (3, 4) at distance 5 < 10: cos .6, sin .8, end (6, 8), stretch (-3, -4),
      // short along both axes: exponent 6. -0.6 * 3^6 and -0.8 * 4^6.
      {"compressed in both axes", 0, 0, 3, 4, 10, 0.0, -437.4, -3276.8},
      // Same y: end (10, 0), stretch -5, exponent 2.
      {"compressed, sharing y", 0, 0, 5, 0, 10, 0.0, -25, 0},
      // Same x, clipped at 200: a right angle; end (200, 20), stretch (0, 30).
      {"same x", 200, 0, 200, 50, 20, 0.0, 0, 900},
      // Coincident: angle 0, end 20 to the right of node 1, stretch -20 along x.
      {"coincident", 10, 10, 10, 10, 20, 0.0, -400, 0},
      // POWINC .1 on the first pass: exponent 2 * 1.1 = 2.2.
      {"growing power", 0, 0, 60, 0, 20, 0.1, std::pow(40.0, 2.2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spring s(c.x1, c.y1, c.x2, c.y2);
    s.update(c.sprlen, 2.0, 1, c.powinc);
    EXPECT_TRUE(near(s.fx(1), c.fx1, 1e-12));
    EXPECT_TRUE(near(s.fy(1), c.fy1, 1e-12));
    EXPECT_EQ(s.fx(2), -s.fx(1));
    EXPECT_EQ(s.fy(2), -s.fy(1));
  }
}

TEST(SpringForce, ARecomputedSpringReplacesItsOldPart) {
  Spring s(0, 0, 60, 0);
  s.vec = {5, 7, 11, 13};  // forces of other springs
  s.update(20, 2.0, 1, 0.0, 6.0, /*first=*/true);
  EXPECT_EQ(s.fx(1), 5 + 1600.0);
  s.pos[1] = 50;  // node 2 moves to x 50: stretch 30
  s.update(20, 2.0, 2, 0.0, 6.0, /*first=*/false);
  EXPECT_EQ(s.fx(1), 5 + 900.0);
  EXPECT_EQ(s.fx(2), 7 - 900.0);
  EXPECT_EQ(s.fy(1), 11.0);
  EXPECT_EQ(s.fy(2), 13.0);
}

TEST(SpringLength, RuleAndFloor) {
  LayoutOpts rules;
  EXPECT_TRUE(near(spring_length(rules, 10), 100.0 / (1.5 * std::sqrt(10.0))));  // 21.08
  EXPECT_TRUE(near(spring_length(rules, 2), 47.140452079103168));
  EXPECT_TRUE(near(spring_length(rules, 493), 100.0 / (1.5 * std::sqrt(493.0))));  // 3.0025
  EXPECT_EQ(spring_length(rules, 494), 3.0);                                       // 2.9995 is raised
  rules.LENB = 0.0;
  EXPECT_EQ(spring_length(rules, 10), 3.0) << "a rule of 0";
  rules.LENA = -2.0;
  EXPECT_EQ(spring_length(rules, 10), 3.0) << "a negative rule";
  rules.LENA = 1e-320;
  EXPECT_EQ(spring_length(rules, 10), 3.0) << "a length that is not finite";
}

// Runs a layout and counts the passes drawn between.
struct Layout {
  std::vector<double> x, pos;
  int n;
  SpringWork work;
  int pictures = 0;
  explicit Layout(int nodes)
      : x(static_cast<std::size_t>(nodes * nodes), 0.0), pos(2 * static_cast<std::size_t>(nodes), 0.0), n(nodes) {}
  void tie(int i, int j) {
    x[(i - 1) + n * (j - 1)] = 1;
    x[(j - 1) + n * (i - 1)] = 1;
  }
  void go(bool circle, double minmove, int nmove, int maxiter, const LayoutOpts& rules = LayoutOpts{}) {
    spring_layout(
        x.data(), n, pos.data(), circle, minmove, nmove, maxiter, rules, work,
        [this](const SpringWork&, const double*) { ++pictures; }, nullptr);
  }
};

TEST(SpringLayout, PassCounts) {
  struct Case {
    const char* name;
    int n;
    double minmove;
    int nmove, maxiter;
    int passes;  // ITER at the end; the pictures are one fewer
  } cases[] = {
      {"one node: no force, no move, ends after one pass", 1, 0.5, 3, 100, 1},
      {"no node moves: one pass with a positive minimum", 2, 0.5, 0, 100, 1},
      {"no node moves and no minimum: MAXITER + 1 passes", 2, 0.0, 0, 4, 5},
      {"MAXITER 0: one pass", 2, 0.0, 2, 0, 1},
      {"MAXITER below 0: one pass", 2, 0.0, 2, -3, 1},
      {"NMOVE beyond N is held to N", 2, 0.0, 3, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout r(c.n);
    if (c.n > 1) r.tie(1, 2);
    r.go(true, c.minmove, c.nmove, c.maxiter);
    EXPECT_EQ(r.work.ITER, c.passes);
    EXPECT_EQ(r.pictures, c.passes - 1);
  }
  // The single node stands where the circle put it: a = 6.2800002 rad.
  Layout one(1);
  one.go(true, 0.5, 3, 100);
  EXPECT_TRUE(near(one.pos[0], 49.840745, 1e-6));  // 50 + 50 sin(6.2800002)
  EXPECT_TRUE(near(one.pos[1], 99.999746, 1e-6));  // 50 + 50 cos(6.2800002)
  Layout none(0);
  none.go(true, 0.5, 3, 100);
  EXPECT_EQ(none.pictures, 0);
}

TEST(SpringLayout, ForcesBalanceAndNodesStayInsideTheBorder) {
  // Twelve nodes, a ring with chords, a fierce step so that nodes hit the
  // border; one node moves a pass, so every pass is one move.
  Layout r(12);
  for (int i = 1; i <= 12; ++i) {
    r.tie(i, i % 12 + 1);
    if (i % 3 == 0) r.tie(i, (i + 5) % 12 + 1);
  }
  LayoutOpts rules;
  rules.TENSA = 400.0;  // STEP 1
  rules.MAXCOLL = 3;
  int checked = 0;
  spring_layout(
      r.x.data(), 12, r.pos.data(), true, 0.0, 1, 200, rules, r.work,
      [&](const SpringWork& w, const double* pos) {
        double sx = 0.0, sy = 0.0, scale = 0.0;
        for (int i = 0; i < 12; ++i) {
          sx += w.VEC[i];
          sy += w.VEC[12 + i];
          scale = std::max({scale, std::fabs(w.VEC[i]), std::fabs(w.VEC[12 + i])});
          ASSERT_GE(pos[i], -100.0);
          ASSERT_LE(pos[i], 200.0);
          ASSERT_GE(pos[12 + i], -100.0);
          ASSERT_LE(pos[12 + i], 200.0);
        }
        EXPECT_LE(std::fabs(sx), 1e-9 * std::max(scale, 1.0));
        EXPECT_LE(std::fabs(sy), 1e-9 * std::max(scale, 1.0));
        ++checked;
      },
      nullptr);
  EXPECT_EQ(checked, 200);
  EXPECT_LT(r.work.STEP, 1.0) << "the border or long moves halved the step";
}

// The trace of a three-node path 1-2-3 from the circle, two passes, default
// rules, every node moved: worked out independently from the rules by a
// separate script (SPRLEN 100/(1.5 sqrt 3) = 38.49, STEP 0.0025).
class Recorder final : public SpringTrace {
 public:
  std::vector<std::string> lines;
  void positions(const double* POS, int N) override {
    lines.push_back(" Positions (x,y):");
    for (int i = 1; i <= N; ++i) lines.push_back(edit_line("(1X,I3,2X,F9.4,3X,F9.4)", i, POS[i - 1], POS[N + i - 1]));
  }
  void reverting(int node, double vx, double vy) override {
    lines.push_back(edit_line("(1X,'Reverting vector for P',I3,' to ',F9.4,', ',F9.4)", node, vx, vy));
  }
  void distances(double DX, double DY) override {
    lines.push_back(edit_line("(1X,'And their x and y distances are ',F9.4,' and ',F9.4)", DX, DY));
  }
  void spring_end(double X, double Y) override {
    lines.push_back(edit_line("(1X,'The spring end is at ',F9.4,', ',F9.4)", X, Y));
  }
  void stretch(double X, double Y) override {
    lines.push_back(edit_line("(1X,'So stretch is ',F9.4,', ',F9.4)", X, Y));
  }
  void component(int node, char axis, double part, double net) override {
    const std::string a(1, axis);
    lines.push_back(
        edit_line("(1X,'And so for node P',I3,' the ',A,' compontent of ',F9.4,' leads to an ',A,' vector of ',F10.4)",
                  node, a, part, a, net));
  }
};

TEST(SpringLayout, ThreeNodesTracedForTwoPasses) {
  Layout r(3);
  r.tie(1, 2);
  r.tie(2, 3);
  Recorder trace;
  spring_layout(r.x.data(), 3, r.pos.data(), true, 0.0, 3, 1, LayoutOpts{}, r.work, nullptr, &trace);
  EXPECT_EQ(r.work.ITER, 2);
  EXPECT_EQ(r.work.PASS, 3);
  // Independent script: final positions and forces.
  const double pos[3][2] = {{86.196355793955661, 25.048211072694361},
                            {17.106915108287893, 31.271438990227779},
                            {49.168448566301777, 94.767739422535072}};
  const double vec[3][2] = {{-942.03298250851913, 0.68845918473621448},
                            {1039.6012429462514, 757.19243318807116},
                            {-97.568260437732249, -757.88089237280747}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(near(r.pos[i], pos[i][0], 1e-11));
    EXPECT_TRUE(near(r.pos[3 + i], pos[i][1], 1e-11));
    EXPECT_TRUE(near(r.work.VEC[i], vec[i][0], 1e-9));
    EXPECT_TRUE(near(r.work.VEC[3 + i], vec[i][1], 1e-9));
  }
  EXPECT_EQ(trace.lines, testing::THREE_NODE_TRACE);
}

}  // namespace
}  // namespace kebo
