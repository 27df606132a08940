#include "app/qap_dsp.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

constexpr double M = -99.0;

TEST(DoubleSemiPartialling, ResidualsAreKeptByRecord) {
  // Rows of records 2, 3, 5 and 6 of six; the pivotal column 1 = (1, 2, 3, 6)
  // on a constant (column 2): by hand the residuals are x - 3.
  const int ldx = 4;
  const std::vector<double> x = {1, 2, 3, 6, 1, 1, 1, 1};
  const std::vector<int> rowrec = {2, 3, 5, 6};
  const int others[] = {2};
  QrWork qr;
  std::vector<double> aux;
  std::vector<double> resid(7, 123.0);
  ASSERT_TRUE(pivotal_residuals(x.data(), ldx, 4, 1, others, 1, rowrec.data(), 6, M, qr, aux, resid.data()));
  const std::vector<double> expected = {M, -2, -1, M, 0, 3};
  for (int d = 1; d <= 6; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(near(resid[static_cast<std::size_t>(d)], expected[static_cast<std::size_t>(d - 1)], 1e-12));
  }
  // The other columns collinear (twice the same column): no residuals.
  const std::vector<double> x2 = {1, 2, 3, 6, 1, 1, 1, 1, 1, 1, 1, 1};
  const int both[] = {2, 3};
  EXPECT_FALSE(pivotal_residuals(x2.data(), ldx, 4, 1, both, 2, rowrec.data(), 6, M, qr, aux, resid.data()));
}

TEST(DoubleSemiPartialling, APermutationMovesEachRecordsOwnResidual) {
  // The base design: rows of records 2, 3, 5, 6; column 1 the pivot, column 2 another variable.
  const std::vector<double> bx = {1, 2, 3, 6, 10, 20, 30, 40};
  const std::vector<double> by = {0.5, 1.5, 2.5, 3.5};
  const std::vector<int> bgp = {1, 1, 2, 2};
  const std::vector<double> boff = {0, 0, 0.25, 0};
  const std::vector<int> brec = {2, 3, 5, 6};
  // The residual each record receives from the record the permutation puts
  // in its place (by record, element 0 unused): record 2 gets record 6's 3,
  // record 3 gets record 1's missing one, record 5 record 2's -2 and record
  // 6 record 3's -1.
  const std::vector<double> moved = {0, 9, 3, M, 8, -2, -1};
  std::vector<double> x(8, 0.0), y(4, 0.0), off(4, 0.0);
  std::vector<int> gp(4, 0);
  const int n = permuted_pivot_rows(bx.data(), 4, 4, 2, by.data(), bgp.data(), boff.data(), brec.data(), moved.data(),
                                    1, M, x.data(), 4, y.data(), gp.data(), off.data());
  ASSERT_EQ(n, 3);  // record 3's row leaves the design
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 3), (std::vector<double>{3, -2, -1}));
  EXPECT_EQ(std::vector<double>(x.begin() + 4, x.begin() + 7), (std::vector<double>{10, 30, 40}));
  EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + 3), (std::vector<double>{0.5, 2.5, 3.5}));
  EXPECT_EQ(std::vector<int>(gp.begin(), gp.begin() + 3), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(std::vector<double>(off.begin(), off.begin() + 3), (std::vector<double>{0, 0.25, 0}));
}

}  // namespace
}  // namespace kebo
