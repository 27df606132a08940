#include "describe/matbin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kebo {
namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Matbin, SumAddsTheBlockOnly) {
  // Leading dimension 3, block 2 x 2; row 3 and column 3 lie outside it.
  const std::vector<double> x = {1.5, -2, 100, 4, 0.25, 100, 100, 100, 100};
  double s = -1;
  MATSUM(x.data(), 3, 2, 2, s);
  EXPECT_EQ(s, 3.75);  // by hand: 1.5 + 4 - 2 + 0.25
  MATSUM(x.data(), 3, 0, 2, s);
  EXPECT_EQ(s, 0.0);
}

TEST(Matbin, ComplementAndBinaryForm) {
  // Leading dimension 3, block 2 x 2: 0, -0, NaN, 2.5 and the untouched row 3.
  const std::vector<double> x = {0.0, -0.0, 9, NaN, 2.5, 9};
  auto c = x;
  MATBINC(c.data(), 3, 2, 2);
  EXPECT_EQ(c, (std::vector<double>{1, 1, 9, 0, 0, 9}));
  auto b = x;
  MATBIN(b.data(), 3, 2, 2);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[1], 0.0);
  EXPECT_EQ(b[3], 1.0);  // not a number becomes 1
  EXPECT_EQ(b[4], 1.0);
  EXPECT_EQ(b[2], 9.0);
  EXPECT_EQ(b[5], 9.0);
}

}  // namespace
}  // namespace kebo
