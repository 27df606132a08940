#include "numlib/rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numlib/rank_dialogue.h"
#include "platform/console.h"
#include "support/arrays.h"
#include "support/failing_allocations.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;
using Columns = std::vector<std::vector<double>>;

void expect_column(const std::vector<double>& a, int ld, int j, const std::vector<double>& want) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("column " + std::to_string(j) + " row " + std::to_string(i + 1));
    EXPECT_TRUE(near(a[i + static_cast<std::size_t>(j - 1) * ld], want[i], 1e-14));
  }
}

TEST(Rank, DmxspIsTheDotProduct) {
  const double a[3] = {1.5, -2.0, 4.0};
  const double b[3] = {2.0, 3.0, 0.25};
  EXPECT_EQ(DMXSP(a, b, 3), -2.0);  // 3 - 6 + 1
  EXPECT_EQ(DMXSP(a, b, 0), 0.0);
  EXPECT_EQ(DMXSP(a, b, -2), 0.0);
}

TEST(Rank, CountsIndependentColumnsAndLeavesTheirOrthonormalResiduals) {
  const double r3 = 1.0 / std::sqrt(3.0);
  const double r2 = 1.0 / std::sqrt(2.0);
  struct Case {
    const char* name;
    Columns cols;
    int rank;
    Columns after;  // the columns on return (by hand)
  };
  const Case cases[] = {
      {"one column, scaled to unit length", {{3, 4}}, 1, {{0.6, 0.8}}},
      {"a multiple of a unit first column", {{1, 0, 0}, {2, 0, 0}}, 1, {{1, 0, 0}, {0, 0, 0}}},
      // The first column is scaled before the others are tested against it,
      // so a constant beside the constant is dependent, whatever its level.
      {"ones and fives", {{1, 1, 1}, {5, 5, 5}}, 1, {{r3, r3, r3}, {0, 0, 0}}},
      {"ones and fives in one row", {{1}, {5}}, 1, {{1}, {0}}},
      {"the sum of the first two", {{2, 0, 0}, {0, 3, 0}, {2, 3, 0}}, 2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"two equal columns after an orthogonal first",
       {{1, 0, 0}, {0, 2, 2}, {0, 2, 2}},
       2,
       {{1, 0, 0}, {0, r2, r2}, {0, 0, 0}}},
      {"a later column the sum of two others",
       {{0, 0, 1}, {3, 0, 0}, {0, 4, 0}, {3, 4, 0}},
       3,
       {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      // Residual length 0.002 of the length: dependent; 0.003: independent.
      {"a residual of 0.002", {{1, 0, 0}, {0, 1, 0}, {0, 1, 0.002}}, 2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"a residual of 0.003", {{1, 0, 0}, {0, 1, 0}, {0, 1, 0.003}}, 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"no columns", {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    const int nrow = c.cols.empty() ? 0 : static_cast<int>(c.cols[0].size());
    const int ld = nrow + 2;
    std::vector<double> a = from_columns(ld, c.cols);
    int rank = -1;
    bool ierr = true;
    DGRAM(a.data(), ld, nrow, static_cast<int>(c.cols.size()), rank, ierr);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(rank, c.rank);
    for (std::size_t j = 0; j < c.after.size(); ++j) {
      expect_column(a, ld, static_cast<int>(j) + 1, c.after[j]);
      // The rows beyond NROW are not touched.
      EXPECT_EQ(a[static_cast<std::size_t>(nrow) + j * ld], -7.0);
      EXPECT_EQ(a[static_cast<std::size_t>(nrow) + 1 + j * ld], -7.0);
    }
    EXPECT_EQ(script.screen_text(), "");
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST(Rank, AgreesWithQrOnACollinearDesign) {
  // R: qr(cbind(1, x1, x2, x1 + 2*x2, x3))$rank is 4 (the data of the fit tests).
  const std::vector<double> x1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<double> x2 = {2.5, 1.0, 4.2, 3.3, 5.1, 0.7, 6.4, 2.2, 3.9, 5.5};
  const std::vector<double> x3 = {0.3, -1.2, 0.8, 2.0, -0.5, 1.1, 0.0, -0.9, 1.6, 0.4};
  std::vector<double> z(10);
  for (int i = 0; i < 10; ++i) z[i] = x1[i] + 2 * x2[i];
  std::vector<double> a = from_columns(10, {std::vector<double>(10, 1.0), x1, x2, z, x3});
  int rank = 0;
  bool ierr = true;
  DGRAM(a.data(), 10, 10, 5, rank, ierr);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(rank, 4);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i + 3 * 10], 0.0);
}

TEST(Rank, AZeroColumnOrANonNumberStopsWithoutARank) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Columns cols;
  };
  const Case cases[] = {
      {"a zero first column", {{0, 0}}},
      {"a zero later column", {{1, 0}, {0, 1}, {0, 0}}},
      {"a value that is not a number", {{1, 0}, {nan, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = from_columns(2, c.cols);
    int rank = 99;
    bool ierr = false;
    DGRAM(a.data(), 2, 2, static_cast<int>(c.cols.size()), rank, ierr);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(rank, 99);
  }
  // The columns before the zero one are processed, it is left as it was.
  std::vector<double> a = from_columns(2, {{2, 0}, {0, 3}, {0, 0}, {4, 4}});
  int rank = 99;
  bool ierr = false;
  DGRAM(a.data(), 2, 2, 4, rank, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 1, 0, 0, 4, 4}));
}

TEST(Rank, TheKernelsStatusesAndNothingPrinted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Columns cols;
    int failing_allocations;
    RankStatus status;
    int rank;  // 99: not written
  };
  const Case cases[] = {
      // By hand: the third column is the sum of the first two.
      {"rank 2 of 3", {{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}, 0, RankStatus::OK, 2},
      {"no columns", {}, 0, RankStatus::OK, 0},
      {"a zero column", {{1, 0, 0}, {0, 0, 0}}, 0, RankStatus::ZERO_COLUMN, 99},
      {"not a number", {{1, 0, 0}, {nan, 1, 0}}, 0, RankStatus::NOT_A_NUMBER, 99},
      {"work tables not had", {{1, 0, 0}, {0, 1, 0}}, 1, RankStatus::ALLOC_FAILED, 99},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = from_columns(3, c.cols);
    const std::vector<double> before = a;
    int rank = 99;
    testing::FailingAllocations failing(c.failing_allocations);
    EXPECT_EQ(gram_rank(a.data(), 3, 3, static_cast<int>(c.cols.size()), rank), c.status);
    EXPECT_EQ(rank, c.rank);
    if (c.status == RankStatus::ALLOC_FAILED) {
      EXPECT_EQ(a, before);
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
