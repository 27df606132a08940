/*
 * Checks DOCORRS2, which correlates each pair of variables, using the observed column of the first
 * and the permuted column of the second. run() takes the columns in observed/permuted pairs and
 * returns the matrix and the vector of pair results, both filled with -7 beforehand. Expected
 * values come from R, and the last test feeds the routine from corr_rows to show that the two
 * agree on the layout.
 */
#include "qap/corr_pairs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kebo_limits.h"
#include "platform/console.h"
#include "qap/corr_input.h"
#include "support/arrays.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;

constexpr double MISS = -99.0;
// The stride is larger than the six rows in use, so mixing up stride and row count would give
// wrong values.
constexpr int LDX = 9;

const std::vector<double> V1 = {1, 2, 3, 4, 5, 6};
const std::vector<double> V2 = {2, 1, 4, 3, 6, 5};
const std::vector<double> V3 = {5, 3, 4, 1, 2, 0};
const std::vector<int> PERM = {1, 0, 2, 3, 5, 4};  // R: p <- c(2, 1, 3, 4, 6, 5)

std::vector<double> permuted(const std::vector<double>& v) {
  std::vector<double> out(v.size());
  // Position i takes the value from position PERM[i]: V2 = 2 1 4 3 6 5 becomes 1 2 4 3 5 6. That
  // differs from V1 only by swapping 3 and 4, so r = 1 - 6 * 2 / 210 = 0.942857.
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[static_cast<std::size_t>(PERM[i])];
  return out;
}

struct Result {
  std::vector<double> corr = std::vector<double>(100 * 100, -7.0);
  std::vector<double> vec = std::vector<double>(5, -7.0);
};

Result run(const std::vector<std::vector<double>>& cols, bool listwise, CorrWork& work) {
  std::vector<double> x = from_columns(LDX, cols);
  Result r;
  // The variable count is half the column count, since each variable brings two columns.
  DOCORRS2(x.data(), LDX, listwise, static_cast<int>(cols[0].size()), static_cast<int>(cols.size()) / 2, r.corr.data(),
           r.vec.data(), MISS, false, work);
  return r;
}

TEST(Docorrs2, ObservedAndPermuted) {
  struct Case {
    const char* name;
    bool permute;
    int missing_row;  // 0 none; else the permuted column of variable 2 is missing there (1-based)
    bool listwise;
    std::vector<double> r;  // R, as noted
  };
  const std::vector<Case> cases = {
      // R: cor(cbind(v1, v2, v3))
      {"observed, pairwise", false, 0, false, {0.8285714285714285, -0.8857142857142858, -0.4857142857142857}},
      {"observed, listwise", false, 0, true, {0.8285714285714285, -0.8857142857142858, -0.4857142857142857}},
      // R: cor(v1, v2[p]), cor(v1, v3[p]), cor(v2, v3[p])
      {"permuted, pairwise", true, 0, false, {0.9428571428571428, -0.6571428571428571, -0.7142857142857143}},
      {"permuted, listwise", true, 0, true, {0.9428571428571428, -0.6571428571428571, -0.7142857142857143}},
      // R: the same without row 3 (k <- -3) for every pair
      {"permuted, listwise, row 3 missing",
       true,
       3,
       true,
       {0.9767441860465119, -0.6643711789971678, -0.8398654526945328}},
      // pairwise: the permuted column of variable 2 enters the pair (1,2) only
      {"permuted, pairwise, row 3 missing",
       true,
       3,
       false,
       {0.9767441860465119, -0.6571428571428571, -0.7142857142857143}},
  };
  // One work area serves all cases in turn, so leftovers from a listwise run that affected the
  // next pairwise run would show.
  CorrWork work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> p2 = c.permute ? permuted(V2) : V2;
    if (c.missing_row > 0) p2[static_cast<std::size_t>(c.missing_row - 1)] = MISS;
    // The missing value sits in the fourth column only. Listwise drops row 3 for all three pairs,
    // whereas pairwise changes just the first result.
    Result r = run({V1, c.permute ? permuted(V1) : V1, V2, p2, V3, c.permute ? permuted(V3) : V3}, c.listwise, work);
    for (int m = 0; m < 3; ++m) {
      EXPECT_TRUE(near(r.vec[m], c.r[m], 1e-13)) << m;
      // Rounding can carry a computed correlation slightly past 1, so the bounds are tested apart
      // from the tolerance.
      EXPECT_GE(r.vec[m], -1.0);
      EXPECT_LE(r.vec[m], 1.0);
    }
    // Three variables give three pairs; the fourth slot must stay untouched.
    EXPECT_EQ(r.vec[3], -7.0);
    // Each result is stored on both sides of the diagonal, with element (i, j) at (i - 1) + (j -
    // 1) * 100.
    EXPECT_EQ(r.corr[0 + 1 * 100], r.vec[0]);
    EXPECT_EQ(r.corr[1 + 0 * 100], r.vec[0]);
    EXPECT_EQ(r.corr[1 + 2 * 100], r.vec[2]);
    EXPECT_EQ(r.corr[2 + 1 * 100], r.vec[2]);
    EXPECT_EQ(r.corr[0], -7.0);  // the diagonal is the printer's
  }
}

TEST(Docorrs2, UndefinedAndSingle) {
  CorrWork work;
  const std::vector<double> flat(6, 2.0);
  // A constant variable has no variance, so its correlation is undefined and the missing code is
  // returned.
  Result r = run({V1, V1, flat, flat}, false, work);
  EXPECT_EQ(r.vec[0], MISS);
  EXPECT_EQ(r.corr[1], MISS);
  // A single variable has no partner, so neither output is written.
  Result one = run({V1, V1}, true, work);
  EXPECT_EQ(one.vec[0], -7.0);
  EXPECT_EQ(one.corr[0], -7.0);
  // With no rows the pair still exists, so it gets the missing code and not the fill value.
  Result none = run({{}, {}, {}, {}}, true, work);
  EXPECT_EQ(none.vec[0], MISS);
}

TEST(Docorrs2, OnThePairedMatrixOfTheDesignBuilder) {
  // Store variables 2 and 3 hold v1 and v2 on the six records of group 4;
  // the permutation maps record i to p(i). R: cor(v1, v2[p]) = 0.9428571428571428.
  std::vector<double> vars(static_cast<std::size_t>(MAXVARS) * 6, 0.0);
  for (int d = 1; d <= 6; ++d) {
    // Variables are the rows of the store and records its columns, so variable 2 of record d lies
    // at offset 1 + (d - 1) * MAXVARS.
    vars[static_cast<std::size_t>(1 + (d - 1) * MAXVARS)] = V1[static_cast<std::size_t>(d - 1)];
    vars[static_cast<std::size_t>(2 + (d - 1) * MAXVARS)] = V2[static_cast<std::size_t>(d - 1)];
  }
  VarFlags ivdo{};
  ivdo[2] = ivdo[3] = true;
  GroupFlags dogroup{};
  dogroup[4] = true;
  const int gpid[7] = {0, 4, 4, 4, 4, 4, 4};
  int permkey[7] = {0};
  // PERM counts from 0 while record numbers count from 1, hence the added 1; entry 0 of permkey is
  // not used.
  for (int d = 1; d <= 6; ++d) permkey[d] = PERM[static_cast<std::size_t>(d - 1)] + 1;
  std::vector<double> x(static_cast<std::size_t>(LDX) * 4, 0.0);
  std::array<int, MAXCOEF + 1> varstack{};
  int ncol = 0, nobs = 0;
  bool ierr = false;
  CorrReport report;
  corr_rows(vars.data(), ivdo, x.data(), LDX, permkey, 6, ncol, nobs, dogroup, gpid, 3, varstack, ierr, report);
  // These checks stop the test early because the counts from corr_rows go straight into DOCORRS2.
  // Here ncol counts variables, so 2 means four columns in x.
  ASSERT_FALSE(ierr);
  ASSERT_EQ(ncol, 2);
  Result r;
  CorrWork work;
  DOCORRS2(x.data(), LDX, false, nobs, ncol, r.corr.data(), r.vec.data(), MISS, false, work);
  EXPECT_TRUE(near(r.vec[0], 0.9428571428571428, 1e-13));
}

}  // namespace
}  // namespace kebo
