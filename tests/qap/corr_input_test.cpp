/*
 * Checks how corr_rows lays out the data for correlations and how NOMISS then removes incomplete
 * rows. For each chosen variable a row holds the value at its record and the value at the record
 * permkey gives. Afterwards NOMISS works on that matrix and lowers the row count.
 */
#include "qap/corr_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/arrays.h"
#include "support/group_store.h"

namespace kebo {
namespace {

using testing::GroupStore;
using testing::Rows;

constexpr double MISS = -99.0;

// Groups 1 and 2 of two persons (records d1, d2 and d3, d4), variables 2 and 5.
struct CorrFixture {
  GroupStore s{{{1, 2}, {2, 2}}};
  std::vector<double> x = std::vector<double>(static_cast<std::size_t>(MAXDYADS) * DESIGN_COLS, -7.0);
  // Entry 0 is unused and the rest is the identity, so without a change both columns of a pair are
  // equal.
  std::vector<int> permkey{0, 1, 2, 3, 4};
  VarFlags ivdo{};
  GroupFlags dogroup{};
  std::array<int, MAXCOEF + 1> varstack{};
  // The -1 values reveal whether a failed call wrote its counts.
  int ncol = -1, nobs = -1;
  CorrReport rep;
  static constexpr int DESIGN_COLS = 100;
  CorrFixture() {
    s.set(2, {1, 2, 3, 4});
    s.set(5, {10, MISS, 30, 40});
    ivdo[2] = ivdo[5] = true;
    dogroup[1] = dogroup[2] = true;
  }
  // The flag goes in as well as out, so run(true) imitates an error raised before the call.
  bool run(bool ierr = false) {
    corr_rows(s.VARS.data(), ivdo, x.data(), MAXDYADS, permkey.data(), s.NDYADS, ncol, nobs, dogroup, s.COMID.data(), 5,
              varstack, ierr, rep);
    return ierr;
  }
};

TEST(CorrInput, PairsOfColumnsAtTheRecordAndThePermutedRecord) {
  CorrFixture f;
  f.permkey = {0, 2, 1, 3, 4};  // group 1's two records swapped
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.ncol, 2);
  EXPECT_EQ(f.nobs, 4);
  EXPECT_EQ((std::vector<int>(f.varstack.begin() + 1, f.varstack.begin() + 5)), (std::vector<int>{2, 2, 5, 5}));
  // In row 1 variable 2 is 1 at record 1 and 2 at record 2, its permuted partner; variable 5 gives
  // 10 and the missing code likewise.
  EXPECT_EQ(testing::to_rows(f.x.data(), MAXDYADS, 4, 4),
            (Rows<double>{{1, 2, 10, MISS}, {2, 1, MISS, 10}, {3, 3, 30, 30}, {4, 4, 40, 40}}));
  // Listwise: the rows holding the missing code, at the record or the permuted one, go.
  int nobs = f.nobs;
  NOMISS(f.x.data(), MAXDYADS, nobs, 4, MISS);
  EXPECT_EQ(nobs, 2);
  // Rows 3 and 4 move up to the top and the old contents below stay, so only the first nobs rows
  // are valid.
  EXPECT_EQ(testing::to_rows(f.x.data(), MAXDYADS, 4, 4),
            (Rows<double>{{3, 3, 30, 30}, {4, 4, 40, 40}, {3, 3, 30, 30}, {4, 4, 40, 40}}));
}

TEST(CorrInput, UnchosenGroupsBadGroupsAndTooManyVariables) {
  {
    SCOPED_TRACE("unchosen group");
    CorrFixture f;
    f.dogroup[1] = false;
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.nobs, 2);
    // Chosen records are packed from the top: row 1 now comes from record 3.
    EXPECT_EQ(f.x[0], 3.0);
  }
  {
    SCOPED_TRACE("group outside 1..100");
    CorrFixture f;
    f.s.COMID[3] = 101;
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(f.rep.bad_group);
    EXPECT_EQ(f.rep.bad_record, 3);
    EXPECT_EQ(f.nobs, -1);
  }
  {
    SCOPED_TRACE("error on entry");
    CorrFixture f;
    EXPECT_TRUE(f.run(true));
    EXPECT_EQ(f.ncol, -1);
  }
  {
    SCOPED_TRACE("fifteen variables");
    CorrFixture f;
    for (int v = 1; v <= 15; ++v) f.ivdo[v] = true;
    // The call is made directly because run() passes 5 as the variable count. The temporary bool
    // serves as an error flag that nobody reads.
    corr_rows(f.s.VARS.data(), f.ivdo, f.x.data(), MAXDYADS, f.permkey.data(), f.s.NDYADS, f.ncol, f.nobs, f.dogroup,
              f.s.COMID.data(), 15, f.varstack, *std::make_unique<bool>(false), f.rep);
    EXPECT_EQ(f.rep.too_many, 15);
    EXPECT_EQ(f.x[0], -7.0);
  }
}

TEST(CorrInput, AllRowsMissingLeaveNone) {
  // Stored by columns, the rows are (missing, 3), (1, missing) and (2, missing), so each one goes
  // and nothing is moved.
  std::vector<double> x = {MISS, 1, 2, 3, MISS, MISS};
  int nrow = 3;
  NOMISS(x.data(), 3, nrow, 2, MISS);
  EXPECT_EQ(nrow, 0);
  EXPECT_EQ(x, (std::vector<double>{MISS, 1, 2, 3, MISS, MISS}));
}

}  // namespace
}  // namespace kebo
