#include "network/posmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kebo {
namespace {

struct Node {
  double x, y;
};

// The position matrix (LD columns, 2 rows) of a configuration.
std::vector<int> positions(const std::vector<Node>& nodes, int ld) {
  const int n = static_cast<int>(nodes.size());
  std::vector<double> cfl(2 * n);
  for (int i = 0; i < n; ++i) {
    cfl[i] = nodes[i].x;
    cfl[n + i] = nodes[i].y;
  }
  std::vector<int> pos(2 * ld, -7);
  CFL2POSMAT(cfl.data(), pos.data(), ld, n);
  return pos;
}

TEST(Posmat, ConfigurationsBecomePositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    std::vector<int> x, y;  // expected, by hand
  } cases[] = {
      // x: 0, 2*100/4, 100; y: 0, 100/3 = 33.3 truncated, 100.
      {"three nodes", {{0, 0}, {2, 1}, {4, 3}}, {0, 50, 100}, {0, 33, 100}},
      // (0.999999*100)/1 = 99.9999 truncates to 99.
      {"truncated not rounded", {{0, 0}, {0.999999, 0.5}, {1, 1}}, {0, 99, 100}, {0, 50, 100}},
      // Axes far beyond +-10000 keep their true extremes.
      {"large values", {{20000, -30000}, {20010, -30020}}, {0, 100}, {100, 0}},
      {"one node", {{3, 4}}, {50}, {50}},
      {"vertical line", {{5, 1}, {5, 2}, {5, 3}}, {50, 50, 50}, {0, 50, 100}},
      // A coordinate that is not finite sits at 50 and is no extreme.
      {"not finite", {{0, 0}, {nan, 1}, {10, inf}, {5, 2}}, {0, 50, 100, 50}, {0, 50, 50, 100}},
      {"huge span", {{-1e308, 0}, {1e308, 1}}, {0, 100}, {0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.nodes.size());
    std::vector<int> pos = positions(c.nodes, n + 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(pos[2 * i + 1], c.x[i]) << "x of node " << i + 1;
      EXPECT_EQ(pos[2 * i], c.y[i]) << "y of node " << i + 1;
    }
    EXPECT_EQ(pos[2 * n], -7) << "column N+1 untouched";
    EXPECT_EQ(pos[2 * n + 1], -7);
  }
}

TEST(Posmat, PositionsSpanningTheSquareRoundTrip) {
  // Row 1 holds y, row 2 holds x; LD 4 leaves column 4 alone.
  std::vector<int> pos = {100, 0, 0, 37, 61, 100, 9, 9};
  std::vector<double> cfl(6);
  POSMAT2CFL(cfl.data(), pos.data(), 4, 3);
  EXPECT_EQ(cfl, (std::vector<double>{0, 37, 100, 100, 0, 61}));
  std::vector<int> back(8, 9);
  CFL2POSMAT(cfl.data(), back.data(), 4, 3);
  EXPECT_EQ(back, pos);
}

}  // namespace
}  // namespace kebo
