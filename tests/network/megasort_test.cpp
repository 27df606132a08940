#include "network/megasort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

// Rows of a matrix with leading dimension LD, given row by row.
std::vector<double> by_rows(int LD, int ncol, std::initializer_list<std::vector<double>> rows) {
  std::vector<double> x(static_cast<std::size_t>(LD) * ncol, -1.0);
  int r = 0;
  for (const std::vector<double>& row : rows) {
    for (int c = 0; c < static_cast<int>(row.size()); ++c) x[r + c * LD] = row[c];
    ++r;
  }
  return x;
}

std::vector<double> row(const std::vector<double>& x, int LD, int r, int ncol) {
  std::vector<double> v;
  for (int c = 0; c < ncol; ++c) v.push_back(x[(r - 1) + c * LD]);
  return v;
}

TEST(Megasort, SortsAndMergesRowsIntoTheirReducedForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> x;
    int nrow, ncol;
    bool addwt;
    std::vector<std::vector<double>> expected;  // the rows left, weight last
    int ncol_after;
  };
  const int LD = 6;
  const Case cases[] = {
      // By hand, weight in the last column.
      {"weights given", by_rows(LD, 3, {{2, 5, 1}, {1, 7, 1}, {2, 5, 3}}), 3, 3, false, {{1, 7, 1}, {2, 5, 4}}, 2},
      {"weights added", by_rows(LD, 3, {{4, 4}, {4, 4}, {4, 4}}), 3, 2, true, {{4, 4, 3}}, 2},
      // Equal rows apart from the current smallest merge in a later pass.
      {"later pass",
       by_rows(LD, 3, {{3, 1, 1}, {1, 1, 1}, {3, 1, 2}, {2, 0, 1}, {1, 1, 5}}),
       5,
       3,
       false,
       {{1, 1, 6}, {2, 0, 1}, {3, 1, 3}},
       2},
      {"second column decides",
       by_rows(LD, 3, {{1, 9}, {1, 2}, {0, 5}}),
       3,
       2,
       true,
       {{0, 5, 1}, {1, 2, 1}, {1, 9, 1}},
       2},
      // A value that is not a number equals whatever it meets.
      {"not a number", by_rows(LD, 3, {{nan, 2, 1}, {1, 2, 2}}), 2, 3, false, {{nan, 2, 3}}, 2},
      {"no rows", by_rows(LD, 3, {}), 0, 3, false, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x = c.x;
    int ncol = c.ncol, nout = -1;
    MEGASORT(x.data(), LD, c.nrow, ncol, c.addwt, nout, false);
    EXPECT_EQ(ncol, c.ncol_after);
    ASSERT_EQ(nout, static_cast<int>(c.expected.size()));
    for (int r = 1; r <= nout; ++r) {
      const std::vector<double> got = row(x, LD, r, c.ncol_after + 1);
      const std::vector<double>& want = c.expected[r - 1];
      for (std::size_t k = 0; k < want.size(); ++k) {
        if (std::isnan(want[k]))
          EXPECT_TRUE(std::isnan(got[k]));
        else
          EXPECT_EQ(got[k], want[k]) << "row " << r << " column " << k + 1;
      }
    }
  }
}

TEST(Megasort, DebugDumpsTheReducedFormTwice) {
  ScriptConsole console;
  std::vector<double> x = by_rows(3, 2, {{2, 1}, {2, 1}});
  int ncol = 2, nout = 0;
  MEGASORT(x.data(), 3, 2, ncol, false, nout, true);
  // MATDUMP's block: a blank line, the column header (8X,n(I4,4X)) as an
  // 80-character free-form line, rows (I5,1X,9(F7.4,1X)); by hand.
  const std::vector<std::string> dump = {"  ", " " + std::string("          1       2") + std::string(60, ' '),
                                         "    1  2.0000  2.0000 "};
  std::vector<std::string> expected = {" Before second aggregation Reduced Matrix Form:"};
  expected.insert(expected.end(), dump.begin(), dump.end());
  expected.push_back(" Reduced Matrix Form:");
  expected.insert(expected.end(), dump.begin(), dump.end());
  EXPECT_EQ(console.log_lines(), expected);
}

}  // namespace
}  // namespace kebo
