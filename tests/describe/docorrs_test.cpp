/*
 * Checks DOCORRS, which fills a correlation matrix and a vector of its pairs, against values from
 * R and sums worked by hand. The tests pass their columns to run(), which lays them out in one
 * array, fills both outputs with a marker and returns them, so a test sees what was written and
 * what was left alone. Missing values are dropped pair by pair or for all variables at once. A
 * test that reads the trace creates its ScriptConsole before the call, so that the log is caught.
 */
#include "describe/docorrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/arrays.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;

constexpr double MISS = -99.0;
// Both dimensions exceed the six cases and four variables in use, so stepping through an array by
// a count instead of its dimension lands on a wrong element.
constexpr int LD = 8;
constexpr int NVDIM = 5;

const std::vector<double> V1 = {1, 2, 3, 4, 5, 6};
const std::vector<double> V2 = {2, 1, 4, 3, 6, 5};
const std::vector<double> V3 = {5, 3, 4, 1, 2, 0};

struct Result {
  // No correlation is -7 and neither is the missing code, so an element that still holds it was
  // not written.
  std::vector<double> corr = std::vector<double>(NVDIM * NVDIM, -7.0);
  std::vector<double> vec = std::vector<double>(10, -7.0);
};

Result run(std::vector<std::vector<double>> cols, bool listwise, int ncase, bool debug = false) {
  std::vector<double> x = from_columns(LD, cols);
  x.resize(static_cast<std::size_t>(LD) * NVDIM, 1e300);  // columns beyond NVAR are never read
  Result r;
  DOCORRS(x.data(), LD, NVDIM, listwise, ncase, static_cast<int>(cols.size()), r.corr.data(), r.vec.data(), MISS,
          debug);
  return r;
}

TEST(Docorrs, AgreesWithR) {
  struct Case {
    const char* name;
    bool listwise;
    bool missing;  // v2 of case 3 missing
    double r12, r13, r23;
  };
  const std::vector<Case> cases = {
      // R: cor(cbind(v1, v2, v3))
      {"complete, pairwise", false, false, 0.8285714285714285, -0.8857142857142858, -0.4857142857142857},
      {"complete, listwise", true, false, 0.8285714285714285, -0.8857142857142858, -0.4857142857142857},
      // R: cor(m, use = "pairwise.complete.obs") with m[3, 2] <- NA
      {"pairwise with a missing value", false, true, 0.8604651162790697, -0.8857142857142857, -0.5891593474125827},
      // R: cor(m, use = "complete.obs")
      {"listwise with a missing value", true, true, 0.8604651162790701, -0.9150772842791178, -0.5891593474125828},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v2 = V2;
    // Without case 3, v1 and v2 have 5 cases, sums 18 and 17, squares 82 and 75 and products 76:
    // (5*76 - 18*17) / sqrt((5*82 - 18*18) * (5*75 - 17*17)) = 74 / 86 = 0.86047. Pairwise, r13
    // still uses case 3; listwise it loses it too.
    if (c.missing) v2[2] = MISS;
    Result r = run({V1, v2, V3}, c.listwise, 6);
    EXPECT_TRUE(near(r.vec[0], c.r12, 1e-13));
    EXPECT_TRUE(near(r.vec[1], c.r13, 1e-13));
    EXPECT_TRUE(near(r.vec[2], c.r23, 1e-13));
    EXPECT_EQ(r.vec[3], -7.0);  // beyond the pairs: untouched
    for (int v = 0; v < 3; ++v) EXPECT_EQ(r.corr[v + v * NVDIM], 1.0);
    EXPECT_EQ(r.corr[0 + 1 * NVDIM], r.vec[0]);
    EXPECT_EQ(r.corr[1 + 0 * NVDIM], r.vec[0]);
    EXPECT_EQ(r.corr[1 + 2 * NVDIM], r.vec[2]);
    EXPECT_EQ(r.corr[2 + 1 * NVDIM], r.vec[2]);
    EXPECT_EQ(r.corr[3 + 3 * NVDIM], -7.0);  // beyond NVAR: untouched
  }
}

TEST(Docorrs, PairOrderOfFourVariables) {
  const std::vector<double> v4 = {1, 1, 2, 2, 3, 4};
  Result r = run({V1, V2, V3, v4}, false, 6);
  Result a = run({V1, V2}, false, 6), b = run({V1, V3}, false, 6), c = run({V1, v4}, false, 6),
         d = run({V2, V3}, false, 6), e = run({V2, v4}, false, 6), f = run({V3, v4}, false, 6);
  // The second variable of a pair runs fastest: (1,2), (1,3), (1,4), (2,3), (2,4), (3,4).
  const std::vector<double> expected = {a.vec[0], b.vec[0], c.vec[0], d.vec[0], e.vec[0], f.vec[0]};
  for (int m = 0; m < 6; ++m) EXPECT_EQ(r.vec[m], expected[m]) << m;
}

TEST(Docorrs, UndefinedCorrelationsAreTheMissingCode) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> cols;
    int ncase;
  };
  // In the fourth case each variable has values, but v1 only in cases 3 and 4 and v2 only in the
  // others, so no case has both. 0.1 has no exact binary form, so a variance taken from its
  // rounded sums need not come out as exactly 0.
  const std::vector<Case> cases = {
      {"no case", {V1, V2}, 0},
      {"a constant variable", {V1, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}}, 6},
      {"a constant variable, large", {{3e8, 3e8, 3e8, 3e8, 3e8, 3e8}, V1}, 6},
      {"no case left by pairwise deletion", {{MISS, MISS, 1, 2, MISS, MISS}, {1, 2, MISS, MISS, 3, 4}}, 6},
      {"a value that is not a number", {{1, 2, NAN, 4, 5, 6}, V2}, 6},
  };
  for (const Case& c : cases) {
    for (bool listwise : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (listwise ? ", listwise" : ", pairwise"));
      Result r = run(c.cols, listwise, c.ncase);
      EXPECT_EQ(r.vec[0], MISS);
      EXPECT_EQ(r.corr[0 + NVDIM], MISS);
      EXPECT_EQ(r.corr[0], 1.0);
    }
  }
}

TEST(Docorrs, OneVariableWritesOnlyTheDiagonal) {
  ScriptConsole sc;
  Result r = run({V1}, true, 6, true);
  EXPECT_EQ(r.corr[0], 1.0);
  EXPECT_EQ(r.vec[0], -7.0);
  EXPECT_EQ(sc.log_text().find("corr between"), std::string::npos);
}

TEST(Docorrs, ListwiseTrace) {
  ScriptConsole sc;
  std::vector<double> v2 = V2;
  v2[2] = MISS;
  run({V1, v2}, true, 6, true);
  const std::vector<std::string> expected = {
      " LW toss case # 3 cause of variable  2",
      " var,vsum, vsumsq, num",
      " 1 18 82 5",  // by hand: 1+2+4+5+6, 1+4+16+25+36
      " 2 17 75 5",  // 2+1+3+6+5, 4+1+9+36+25
      " var1, var2, sxy",
  };
  const std::vector<std::string> lines = sc.log_lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], expected[0]);
  EXPECT_EQ(lines[1], expected[1]);
  EXPECT_EQ(lines[2], expected[2]);
  EXPECT_EQ(lines[3], expected[3]);
  EXPECT_EQ(lines[4], expected[4]);
  EXPECT_EQ(lines[5], " 1 2 76");  // 1*2 + 2*1 + 4*3 + 5*6 + 6*5
  EXPECT_EQ(lines[6].rfind(" corr between j and k is: 1 2 0.86046", 0), 0u);
}

}  // namespace
}  // namespace kebo
