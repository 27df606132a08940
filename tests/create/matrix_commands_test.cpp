// The matrix commands on the fixture's matrices, and the quantile classes.
#include "create/matrix_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "create_testing.h"
#include "support/numeric.h"

namespace kebo::testing {
namespace {

using Matrix = std::vector<std::vector<double>>;

struct CommandCase {
  const char* prog;
  int group;
  int nstack;
  Matrix top;  // expected top matrix
};

class MatrixCommands : public ::testing::Test {
 protected:
  void SetUp() override { fill_fixture(); }
  StackMachine M;
  RecordingHost host;
};

TEST_F(MatrixCommands, EachCommandGivesItsMatrix) {
  const double m = MISS;
  const CommandCase cases[] = {
      // Fills. EGO holds the row, ALT the column (by hand).
      {"I!", 1, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"N!", 2, 1, {{4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4}}},
      {"G!", 2, 1, {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}}},
      {"E!", 1, 1, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
      {"A!", 1, 1, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
      {"M1[3R!", 1, 1, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
      {"M1[2L!", 1, 1, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      {"M1[4R!", 1, 1, {{m, m, m}, {m, m, m}, {m, m, m}}},  // past N: missing
      {"M1[0L!", 1, 1, {{m, m, m}, {m, m, m}, {m, m, m}}},  // below 1: missing too
      // Stack words: the top after DUP, OVER, SWAP, ROT.
      {"K1[1K1[2D!", 1, 3, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}},
      {"K1[1K1[2O!", 1, 3, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"K1[1K1[2S!", 1, 2, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"K1[1K1[2K1[3Q!", 1, 3, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"K1[1K1[2K1[3QD-!", 1, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      // One operand, the missing code an ordinary number (by hand).
      {"$X}B!", 2, 1, {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}}},
      {"$X}F!", 2, 1, {{0, 3, 1, 4}, {1, 0, 5, 9}, {2, 6, 0, 99}, {5, 3, 5, 0}}},
      {"$X}C!", 2, 1, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
      {"$X}T!", 1, 1, {{0, 3, 5}, {1, 0, 6}, {2, 4, 0}}},
      {"K1[5Z!", 1, 1, {{0, 5, 5}, {5, 0, 5}, {5, 5, 0}}},
      // SYM: 1 where both cells are nonzero, the missing pair missing (by hand).
      {"$X}Y!", 2, 1, {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, m}, {1, 1, m, 0}}},
      {"$Y}Y!", 1, 1, {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}},
      // Two operands, the missing rule on. R: t(X2) + Y2 (missing where X2 is).
      {"$X}T$Y}+!", 2, 1, {{0, 2, 2, 7}, {6, 0, 7, 4}, {1, 7, 0, 9}, {5, 10, m, 0}}},
      // R: Y2 - X2 through SWAP.
      {"$X}$Y}S-!", 2, 1, {{0, -2, -1, -2}, {2, 0, -4, -8}, {-2, -4, 0, m}, {-4, -2, -3, 0}}},
      // R: X2 * Y2 element by element.
      {"$X}$Y}&!", 2, 1, {{0, 3, 0, 8}, {3, 0, 5, 9}, {0, 12, 0, m}, {5, 3, 10, 0}}},
      // R: X1 / Y1; a zero divisor (the diagonal too) gives the missing code.
      {"$X}$Y}/!", 1, 1, {{m, 0.5, m}, {3, m, 4.0 / 3.0}, {5, 3, m}}},
      // R: X1 %*% X1.
      {"$X}D*!", 1, 1, {{13, 12, 4}, {20, 27, 6}, {18, 5, 34}}},
      // X2 %*% X2: the missing value spoils row 3 and column 4; the rest from R.
      {"$X}D*!", 2, 1, {{25, 18, 35, m}, {55, 60, 46, m}, {m, m, m, m}, {13, 45, 20, m}}},
      // R: (X2 > Y2) * 1 with X2's diagonal kept; -99 > 4 is false.
      {"$X}$Y}>!", 2, 1, {{0, 1, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}, {1, 1, 1, 0}}},
      {"$X}$Y}<!", 1, 1, {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"$X}$X}=!", 1, 1, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},
      // R: solve(X1).
      {"$X}V!",
       1,
       1,
       {{-3.0 / 7, 3.0 / 14, 1.0 / 14}, {5.0 / 14, -5.0 / 28, 3.0 / 28}, {9.0 / 28, 5.0 / 56, -3.0 / 56}}},
      // QUANT in 2 classes on AGE2 = 50, 22, 35, 35: sorted 22, 35, 35, 50 by
      // selection; the tied 35s fall in classes 1 and 2 by position.
      {"$AGE}M1[2%!", 2, 1, {{m, 2, 2, 2}, {1, m, 1, 1}, {1, 1, m, 1}, {2, 2, 2, m}}},
      // AGE1 = 30, 25, 41 in 3 classes.
      {"$AGE}M1[3%!", 1, 1, {{m, 2, 2}, {1, m, 1}, {3, 3, m}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.prog);
    host.said.clear();
    OneRun r = run_on_group(M, host, c.prog, c.group);
    EXPECT_FALSE(r.ierr);
    EXPECT_TRUE(host.said.empty()) << host.said.front();
    ASSERT_EQ(M.NSTACK, c.nstack);
    const int n = static_cast<int>(c.top.size());
    Matrix got = stack_matrix(M, M.NSTACK, n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) EXPECT_TRUE(near(got[i][j], c.top[i][j], 1e-13)) << i + 1 << "," << j + 1;
    }
  }
}

TEST_F(MatrixCommands, QuantMarksRowsWhoseValueIsMissing) {
  // 1 divided by ROW 2 is 1 in row 2 and missing (a zero divisor) elsewhere:
  // rows 1 and 3 have no value, row 2 is the one member of class 1.
  OneRun r = run_on_group(M, host, "K1[1M1[2R/M1[1%!", 1);
  EXPECT_FALSE(r.ierr);
  Matrix got = stack_matrix(M, 1, 3);
  const double m = MISS;
  EXPECT_EQ(got, (Matrix{{m, m, m}, {1, m, 1}, {m, m, m}}));
}

TEST_F(MatrixCommands, AnInverseThatFailsGivesMissingCodesAndTheRunGoesOn) {
  // EGO has rank 1; the run goes on to the DUP after it.
  OneRun r = run_on_group(M, host, "EVD!", 2);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(host.said, (std::vector<std::string>{"#221"}));
  EXPECT_EQ(M.NSTACK, 2);
  for (const auto& row : stack_matrix(M, 2, 4)) EXPECT_EQ(row, std::vector<double>(4, MISS));
  // With all warnings on, the decomposition speaks first.
  host.said.clear();
  DATAOPTS.FIRSTDY = 7;
  DATAOPTS.LASTDY = 18;
  RunInput in;
  in.NPERS = 4;
  in.MISSVAL = MISS;
  in.WARN = true;
  std::string prog = "EV!";
  bool ierr = false, zm = false;
  run_program(prog, ierr, in, zm, M, host);
  EXPECT_EQ(host.said, (std::vector<std::string>{"#159", "#221"}));
}

TEST_F(MatrixCommands, RefusalsStopTheRunWithTheirMessage) {
  struct Refusal {
    const char* prog;
    std::vector<std::string> said;
    int nstack;
  };
  const Refusal cases[] = {
      {"D!", {"#202"}, 0},
      {"K1[1O!", {"#202"}, 1},
      {"K1[1S!", {"buzz #201"}, 1},
      {"K1[1K1[1Q!", {"buzz #201"}, 2},
      {"K1[1+!", {"#201"}, 1},
      {"K1[1*!", {"#201"}, 1},
      {"Y!", {"#204"}, 0},
      {"Z!", {"#204"}, 0},
      {"T!", {"#204"}, 0},
      {"R!", {"#203"}, 0},
      {"K1[1%!", {"#203"}, 1},
      {"M1[2%!", {"#204"}, 0},
      // Each of ROW, COL and QUANT needs its own stored constant.
      {"M1[2RL!", {"#203"}, 1},
      {"K1[1M2[-1%!", {"QUANT needs at least one class; the stored constant is -1."}, 1},
      {"K1[1K1[1K1[1K1[1K1[1K1[1I!", {"Overflow of stack--you may only have six matrices stacked."}, 6},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.prog);
    host.said.clear();
    OneRun r = run_on_group(M, host, c.prog, 1);
    EXPECT_TRUE(r.ierr);
    EXPECT_EQ(host.said, c.said);
    EXPECT_EQ(M.NSTACK, c.nstack);
  }
}

// The sizes of the classes 1, 2, ... that QUANTILES gives N distinct values.
std::vector<int> class_sizes(int n, int k) {
  std::vector<double> list(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    list[2 * static_cast<std::size_t>(i)] = i + 1;
    list[2 * static_cast<std::size_t>(i) + 1] = (i * 37) % n;  // distinct, shuffled
  }
  QUANTILES(list.data(), n, MISS, k);
  std::map<int, int> sizes;
  for (int i = 0; i < n; ++i) ++sizes[static_cast<int>(list[2 * static_cast<std::size_t>(i) + 1])];
  std::vector<int> out;
  for (const auto& [cls, count] : sizes) out.push_back(count);
  return out;
}

TEST(Quantiles, ExtraMembersGoToEveryStepthClassCountedFromStepMinusOne) {
  struct Case {
    int n, k;
    std::vector<int> sizes;
  };
  // By hand from the rule: q = N/K each, the N mod K extras to classes
  // step-1, 2 step-1, ... with step = K / extras (to 1..r when step is 1).
  const Case cases[] = {
      {100, 7, {14, 15, 14, 14, 15, 14, 14}},
      {10, 3, {3, 4, 3}},
      {13, 4, {3, 3, 4, 3}},
      {22, 5, {5, 4, 5, 4, 4}},
      {12, 4, {3, 3, 3, 3}},
      {5, 7, {2, 2, 1}},  // fewer values than classes: fewer classes
      {4, 1, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.k));
    EXPECT_EQ(class_sizes(c.n, c.k), c.sizes);
  }
}

TEST(Quantiles, ClassesFollowTheValuesAndComeBackInTheirOrder) {
  // Values 5, 1, 4, 2, 3, 6 in 3 classes: 1 and 2 class 1, 3 and 4 class 2, 5 and 6 class 3.
  std::vector<double> list = {1, 5, 2, 1, 3, 4, 4, 2, 5, 3, 6, 6};
  QUANTILES(list.data(), 6, MISS, 3);
  EXPECT_EQ(list, (std::vector<double>{1, 3, 2, 1, 3, 2, 4, 1, 5, 2, 6, 3}));
}

}  // namespace
}  // namespace kebo::testing
