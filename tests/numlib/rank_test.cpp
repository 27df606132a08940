#include "numlib/rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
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

// The inner products of columns 1..ncol of a (ld x ncol, rows 1..nrow) in
// long double, and the most rows where two columns are both nonzero.
std::vector<long double> products(const std::vector<double>& a, int ld, int nrow, int ncol, int& terms) {
  std::vector<long double> g(static_cast<std::size_t>(ncol) * ncol, 0.0L);
  terms = 0;
  for (int i = 0; i < ncol; ++i) {
    int count = 0;
    for (int r = 0; r < nrow; ++r) count += a[r + static_cast<std::size_t>(i) * ld] != 0.0;
    terms = std::max(terms, count);
    for (int j = i; j < ncol; ++j)
      for (int r = 0; r < nrow; ++r)
        g[i + static_cast<std::size_t>(j) * ncol] +=
            static_cast<long double>(a[r + static_cast<std::size_t>(i) * ld]) * a[r + static_cast<std::size_t>(j) * ld];
  }
  return g;
}

TEST(Rank, TheRankFromInnerProductsIsGramSchmidtsOrNone) {
  // Random columns with dependencies built in; each case states whether the
  // inner products must decide (every decision clear of the tolerance) and
  // the rank gram_rank gives by construction.
  std::mt19937 gen(35);
  std::normal_distribution<double> z;
  const int nrow = 60;
  auto random_column = [&] {
    std::vector<double> c(nrow);
    for (double& v : c) v = z(gen);
    return c;
  };
  // x + t e, where e is a unit vector orthogonal to the columns of `basis`
  // and x the unit-length combination `mix` of them: the squared residual
  // share of the result is t^2 / (1 + t^2).
  auto near_span = [&](const Columns& basis, const std::vector<double>& mix, double t) {
    std::vector<double> x(nrow, 0.0), e = random_column();
    for (std::size_t k = 0; k < basis.size(); ++k)
      for (int r = 0; r < nrow; ++r) x[r] += mix[k] * basis[k][r];
    // An orthonormal basis of the span, then e orthogonalised against it twice.
    auto dot = [&](const std::vector<double>& u, const std::vector<double>& v) {
      double d = 0;
      for (int r = 0; r < nrow; ++r) d += u[r] * v[r];
      return d;
    };
    Columns ortho;
    for (const auto& b : basis) {
      std::vector<double> v = b;
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& o : ortho) {
          const double d = dot(v, o);
          for (int r = 0; r < nrow; ++r) v[r] -= d * o[r];
        }
      const double n = std::sqrt(dot(v, v));
      for (double& w : v) w /= n;
      ortho.push_back(v);
    }
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& o : ortho) {
        const double d = dot(e, o);
        for (int r = 0; r < nrow; ++r) e[r] -= d * o[r];
      }
    double ne = 0, nx = 0;
    for (int r = 0; r < nrow; ++r) ne += e[r] * e[r], nx += x[r] * x[r];
    std::vector<double> c(nrow);
    for (int r = 0; r < nrow; ++r) c[r] = x[r] / std::sqrt(nx) + t * e[r] / std::sqrt(ne);
    return c;
  };
  const double t_at = std::sqrt(GRAM_TOLERANCE / (1.0 - GRAM_TOLERANCE));
  const Columns base = {random_column(), random_column(), random_column(), random_column()};
  struct Case {
    std::string name;
    Columns cols;
    bool decides;
    int rank;  // gram_rank's, by construction
  };
  std::vector<Case> cases;
  cases.push_back({"independent", base, true, 4});
  {
    Columns c = base;
    c.insert(c.begin() + 2, near_span({base[0], base[1]}, {1.0, -2.0}, 0.0));  // exactly in the span
    c.push_back(near_span(base, {1, 1, 1, 1}, 0.0));
    cases.push_back({"two exact dependencies", c, true, 4});
  }
  {
    // Columns scaled far apart: the test does not depend on their lengths.
    Columns c = base;
    for (double& v : c[1]) v *= 1e-30;
    for (double& v : c[3]) v *= 1e25;
    c.push_back(near_span(base, {0.3, 0.1, -0.7, 0.2}, 0.0));
    for (double& v : c.back()) v *= 1e-12;
    cases.push_back({"lengths far apart", c, true, 4});
  }
  for (double f : {0.5, 2.0}) {
    // Residual shares half and twice the tolerance: clear decisions.
    Columns c = base;
    c.push_back(near_span(base, {0.5, 0.5, -0.5, 0.5}, t_at * std::sqrt(f)));
    cases.push_back({"share " + std::to_string(f) + " x tolerance", c, true, f > 1 ? 5 : 4});
  }
  for (double f : {1.0 - 1e-12, 1.0 + 1e-12}) {
    // Too close to call: the caller must run gram_rank.
    Columns c = base;
    c.push_back(near_span(base, {0.5, 0.5, -0.5, 0.5}, t_at * std::sqrt(f)));
    cases.push_back({"share at the tolerance", c, false, 0});
  }
  for (double f : {1.0 - 3e-9, 1.0 + 3e-9}) {
    // A share 1.8e-14 from the tolerance: far outside the rounding of the
    // products (about 6e-16 here) but inside that of gram_rank's passes over
    // 60 rows (16 * 60 * 6 * 1.1e-16 = 6.4e-13), which the decision must
    // also clear: too close to call.
    Columns c = base;
    c.push_back(near_span(base, {0.5, 0.5, -0.5, 0.5}, t_at * std::sqrt(f)));
    cases.push_back({"share within gram_rank's rounding of the tolerance", c, false, 0});
  }
  {
    // Sparse columns, as the derivative rows of pairs: rows 2k+1, 2k+2 hold
    // +v in column k and -v in column k-1 (cyclically), so the six columns
    // of the closed chain sum to zero.
    Columns c(6, std::vector<double>(nrow, 0.0));
    for (int k = 0; k < 6; ++k) {
      for (int r = 2 * k; r < 2 * k + 2; ++r) {
        const double v = z(gen);
        c[k][r] += v;
        c[(k + 5) % 6][r] -= v;
      }
    }
    cases.push_back({"a closed chain", c, true, 5});
  }
  {
    // A column 0.003 from the span of an ill-conditioned pair (0.01 apart).
    Columns c = {base[0], near_span({base[0]}, {1.0}, 0.01)};
    c.push_back(near_span({base[0], base[1]}, {0.6, 0.8}, 0.003));
    cases.push_back({"an ill-conditioned pair", c, true, 3});
  }
  cases.push_back({"no columns", {}, true, 0});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ncol = static_cast<int>(c.cols.size());
    std::vector<double> a = from_columns(nrow, c.cols);
    int terms = 0;
    const std::vector<long double> g = products(a, nrow, nrow, ncol, terms);
    int want = -1;
    ASSERT_EQ(gram_rank(a.data(), nrow, nrow, ncol, want), RankStatus::OK);
    int rank = -1;
    const bool decided = inner_product_rank(g.data(), ncol, ncol, nrow, terms, rank);
    EXPECT_EQ(decided, c.decides);
    if (c.decides) {
      EXPECT_EQ(want, c.rank);
    }
    if (decided) {
      EXPECT_EQ(rank, want);
    } else {
      EXPECT_EQ(rank, -1);  // not written
    }
  }

  // A column whose squared length is 0 is left to gram_rank.
  const std::vector<long double> zero = {1.0L, 0.0L, 0.0L, 0.0L};
  int rank = -1;
  EXPECT_FALSE(inner_product_rank(zero.data(), 2, 2, 3, 3, rank));
}

}  // namespace
}  // namespace kebo
