/*
 * Checks the matrix products against small results worked out beforehand: plain, integer, by a
 * vector, with missing values, transposed on either side, scaled by a diagonal, and a triangle
 * times its own transpose. The matrices are column-major, and several leading dimensions are
 * larger than the row count, so that a mixed-up stride changes the result. Outputs start from
 * marker values such as -1, which show what a call leaves untouched.
 */
#include "matrix/products.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using Lines = std::vector<std::string>;

// Expected products below were worked out with python3 (plain list sums).

TEST(Products, MatMultStoresWithTheFirstLeadingDimension) {
  std::vector<double> a = from_rows<double>(5, 3, {{1, 2, 3}, {4, 5, 6}});
  std::vector<double> b = from_rows<double>(7, 1, {{1}, {2}, {3}});
  std::vector<double> c(5 * 1, -1.0);
  // The result takes the leading dimension of A, here 5, as no separate one is passed. Rows 1 and
  // 2 become 1 + 4 + 9 = 14 and 4 + 10 + 18 = 32; the three places below them keep -1.
  MATMULT(a.data(), 2, 3, 5, b.data(), 1, 7, c.data());
  EXPECT_EQ(c, (std::vector<double>{14, 32, -1, -1, -1}));
  // K = 0: zeros.
  MATMULT(a.data(), 2, 0, 5, b.data(), 1, 7, c.data());
  // An empty sum still overwrites the two result rows, so the earlier 14 and 32 must not survive.
  EXPECT_EQ(c, (std::vector<double>{0, 0, -1, -1, -1}));

  std::vector<int> ia = from_rows<int>(2, 3, {{1, 2, 3}, {4, 5, 6}});
  std::vector<int> ib = from_rows<int>(3, 1, {{1}, {2}, {3}});
  std::vector<int> ic(2, 0);
  INTMATMULT(ia.data(), 2, 3, 2, ib.data(), 1, 3, ic.data());
  EXPECT_EQ(ic, (std::vector<int>{14, 32}));

  double v[2] = {};
  const double x[3] = {1, 2, 3};
  VECMULT(a.data(), 2, 3, 5, x, v);
  EXPECT_EQ(v[0], 14);
  EXPECT_EQ(v[1], 32);
}

TEST(Products, MissingRuleSkipsTheRestOfACell) {
  std::vector<double> a = from_rows<double>(2, 2, {{-99, 1}, {2, 3}});
  std::vector<double> b = from_rows<double>(2, 2, {{1, 2}, {-99, 4}});
  std::vector<double> c(4, 0.0);
  MATMISSMULT(a.data(), 2, 2, 2, b.data(), 2, 2, c.data(), -99.0, true);
  // Row 1 has A(1,1) missing; column 1 has B(2,1) missing; (2,2) = 2*2 + 3*4.
  EXPECT_EQ(to_rows(c.data(), 2, 2, 2), (Rows<double>{{-99, -99}, {-99, 16}}));
  MATMISSMULT(a.data(), 2, 2, 2, b.data(), 2, 2, c.data(), -99.0, false);
  // With the rule off, -99 is an ordinary number: cell (1, 1) is -99*1 + 1*(-99) = -198 and cell
  // (2, 1) is 2*1 + 3*(-99) = -295.
  EXPECT_EQ(to_rows(c.data(), 2, 2, 2), (Rows<double>{{-99 - 99, -198 + 4}, {2 - 297, 16}}));
  MATMISSMULT(a.data(), 2, 0, 2, b.data(), 2, 2, c.data(), -99.0, true);
  // With no inner terms there is no operand to find missing, so the cells are 0 and not -99.
  EXPECT_EQ(c, std::vector<double>(4, 0.0));
}

TEST(Products, TransposedProducts) {
  std::vector<double> a = from_rows<double>(4, 2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  std::vector<double> b = from_rows<double>(5, 3, {{1, 0, 2}, {0, 1, 1}, {1, 1, 0}, {2, 0, 1}});
  std::vector<double> c(3 * 3, -1.0);
  // This forms A'B: cell (1, 1) is 1*1 + 3*0 + 5*1 + 7*2 = 20. The result has 2 rows in a leading
  // dimension of 3, so row 3 keeps -1.
  TRANMULT(a.data(), 4, 2, 4, b.data(), 3, 5, c.data(), 3);
  EXPECT_EQ(to_rows(c.data(), 3, 3, 3), (Rows<double>{{20, 8, 12}, {24, 10, 16}, {-1, -1, -1}}));

  std::vector<double> a2 = from_rows<double>(2, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  std::vector<double> b2 = from_rows<double>(3, 4, {{1, 0, 1, 2}, {0, 1, 1, 0}, {2, 1, 0, 1}});
  std::vector<double> c2(2 * 3, 0.0);
  // Here the second matrix is the transposed one, so the sums run along rows: cell (1, 1) is 1*1 +
  // 2*0 + 3*1 + 4*2 = 12.
  TRANMULT2(a2.data(), 2, 4, 2, b2.data(), 3, 3, c2.data(), 2);
  EXPECT_EQ(to_rows(c2.data(), 2, 2, 3), (Rows<double>{{12, 5, 8}, {28, 13, 24}}));

  std::vector<int> ia2 = from_rows<int>(2, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  std::vector<int> ib2 = from_rows<int>(3, 4, {{1, 0, 1, 2}, {0, 1, 1, 0}, {2, 1, 0, 1}});
  std::vector<int> ic2(2 * 3, 0);
  INTTRANMULT2(ia2.data(), 2, 4, 2, ib2.data(), 3, 3, ic2.data(), 2);
  EXPECT_EQ(to_rows(ic2.data(), 2, 2, 3), (Rows<int>{{12, 5, 8}, {28, 13, 24}}));
}

TEST(Products, DiagonalScalingMayWorkInPlace) {
  const double d[2] = {2, -1};
  std::vector<double> b = from_rows<double>(3, 2, {{1, 2}, {3, 4}});
  std::vector<double> c(4 * 2, 0.0);
  DIAGMULT(d, 2, 4, b.data(), 2, 3, c.data());
  EXPECT_EQ(to_rows(c.data(), 4, 2, 2), (Rows<double>{{2, 4}, {-3, -4}}));
  // Input and output are the same array, and both leading dimensions are 3, so each product lands
  // on the element it came from. Row 3 lies outside the two scaled rows and keeps the -7 that
  // from_rows put there.
  DIAGMULT(d, 2, 3, b.data(), 2, 3, b.data());
  EXPECT_EQ(to_rows(b.data(), 3, 3, 2), (Rows<double>{{2, 4}, {-3, -4}, {-7, -7}}));
}

TEST(Products, TriSelfMultReadsTheUpperTriangle) {
  for (int ld : {3, 101}) {
    SCOPED_TRACE(ld);
    // Values below the diagonal must not matter.
    std::vector<double> v = from_rows<double>(ld, 3, {{1, 2, 3}, {50, 4, 5}, {60, 70, 6}});
    std::vector<double> out(static_cast<std::size_t>(ld) * 3, -1.0);
    // The product is V times its transpose, with V the upper triangle: cell (1, 2) is 2*4 + 3*5 =
    // 23 and cell (2, 2) is 4*4 + 5*5 = 41. Only the upper half of the result is computed; the
    // cells below the diagonal are set to 0.
    TRISELFMULT(v.data(), ld, 3, out.data());
    EXPECT_EQ(to_rows(out.data(), ld, 3, 3), (Rows<double>{{14, 23, 18}, {0, 41, 30}, {0, 0, 36}}));
    if (ld > 3) {
      // Index 3 is row 4 of column 1, below the 3 x 3 result, and must not be written.
      EXPECT_EQ(out[3], -1.0);
    }
  }
  double one[1] = {-3};
  double sq[1] = {0};
  TRISELFMULT(one, 1, 1, sq);
  EXPECT_EQ(sq[0], 9);

  ScriptConsole script;
  double keep[1] = {5};
  {
    // The inner scope limits the failure to this one call.
    testing::FailingAllocations fail;
    TRISELFMULT(one, 1, 1, keep);
  }
  EXPECT_EQ(keep[0], 5);
  EXPECT_EQ(script.log_lines(), Lines{testing::impaired_line("triselfmult")});
}

// The silent form says whether it had its work matrix, and prints nothing.
TEST(Products, TriSelfMultSilentlyTellsAFailedAllocation) {
  ScriptConsole script;
  const double one[1] = {-3};
  double out[1] = {5};
  {
    testing::FailingAllocations fail;
    EXPECT_FALSE(tri_self_mult(one, 1, 1, out));
  }
  EXPECT_EQ(out[0], 5);
  // Once allocations work again, the same call succeeds and overwrites the 5.
  EXPECT_TRUE(tri_self_mult(one, 1, 1, out));
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
