/*
 * Checks the triad census of small networks, mostly against counts worked out by hand. Matrices
 * are stored column by column, and the result has one row for each ordered pair of different
 * persons. Two tests go through the helper, which returns those rows as vectors; the last calls
 * TRICENS with its dump switched on and reads the console's log.
 */
#include "qap/tricens.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/arrays.h"

namespace kebo {
namespace {

using testing::Rows;

// The filler -7 makes a cell the census leaves unwritten fail an exact comparison. One person
// gives 0 rows, so the row stride is held at 1 or more and the buffer is never empty.
Rows<double> census(const std::vector<int>& outmat, int n) {
  TriadMatrices m;
  const int rows = n * n - n;
  std::vector<double> tridat(static_cast<std::size_t>(std::max(rows, 1)) * TRIDAT_COLS, -7.0);
  triad_census(outmat.data(), n, n, tridat.data(), m);
  return testing::to_rows(tridat.data(), std::max(rows, 1), rows, 16);
}

TEST(Tricens, SingleTieOfThreePersons) {
  // By hand: the tie 1 -> 2 gives, for the cells (1,2) (1,3) (2,1) (2,3) (3,1)
  // (3,2), a 1 in column 16 and one further 1 in column 1, 13, 12, 14, 14, 15.
  std::vector<int> x(9, 0);
  // Column-major: row 1, column 2 of a 3 by 3 matrix is element 3.
  x[0 + 1 * 3] = 1;
  const int extra[] = {1, 13, 12, 14, 14, 15};
  const Rows<double> rows = census(x, 3);
  ASSERT_EQ(rows.size(), 6u);
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r + 1);
    std::vector<double> expected(16, 0.0);
    expected[15] = 1.0;
    expected[static_cast<std::size_t>(extra[r] - 1)] = 1.0;
    EXPECT_EQ(rows[static_cast<std::size_t>(r)], expected);
  }
}

TEST(Tricens, SizesAndSymmetricInput) {
  EXPECT_TRUE(census({0}, 1).empty());
  EXPECT_EQ(census({0, 1, 0, 0}, 2).size(), 2u);
  // A symmetric input: X = Y, so columns 1 and 12 agree on every row.
  const std::vector<int> sym = {0, 1, 1, 1, 0, 0, 1, 0, 0};
  for (const auto& row : census(sym, 3)) EXPECT_EQ(row[0], row[11]);
}

TEST(Tricens, DebugDumpWritesTheTitledMatricesToTheLog) {
  ScriptConsole sc;
  std::vector<int> x(9, 0);
  x[0 + 1 * 3] = 1;
  std::vector<double> tridat(6 * TRIDAT_COLS, 0.0);
  TRICENS(x.data(), 3, 3, tridat.data(), true);
  const std::string log = sc.log_text();
  EXPECT_NE(log.find(" Matrix as received by TRICENS:"), std::string::npos);
  EXPECT_NE(log.find(" UY+YU  Matrix--#15:"), std::string::npos);
  EXPECT_NE(log.find(" TRIDAT Matrix:"), std::string::npos);
  EXPECT_TRUE(sc.screen_text().empty());
  // Column 13 starts after 12 columns of 6 rows, and cell (1,3) is the second row: element 73.
  EXPECT_EQ(tridat[12 * 6 + 1], 1.0);  // cell (1,3): column 13
}

}  // namespace
}  // namespace kebo
