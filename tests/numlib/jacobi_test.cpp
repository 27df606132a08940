/*
 * Checks jacobi_eigen on matrices whose eigenvalues are known by hand or from R, and on input it
 * must refuse. Matrices are stored by column, and results are expected in descending order with
 * eigenvectors in the matching columns. Each successful case solves a working copy and keeps the
 * original, because expect_eigenpairs needs the unmodified matrix to measure the residual.
 */
#include "numlib/jacobi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

// Column-major n x n matrix from a rule a(i, j), indices from 1.
template <class F>
std::vector<double> square(int n, F rule) {
  // The size is widened before multiplying, so the product is not formed in int.
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a[(i - 1) + static_cast<std::size_t>(j - 1) * n] = rule(i, j);
  return a;
}

// Largest |A v - l v| over all pairs, and largest |V'V - I|.
void expect_eigenpairs(const std::vector<double>& a, int n, const std::vector<double>& val,
                       const std::vector<double>& vec, double tol) {
  // Expects a, val and vec to be packed with leading dimension n, and reads the whole of a, so
  // both triangles must hold the symmetric matrix.
  double resid = 0.0, ortho = 0.0;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += a[i + j * n] * vec[j + k * n];
      resid = std::fmax(resid, std::fabs(s - val[k] * vec[i + k * n]));
    }
    // Includes m equal to k, so unit length is tested along with orthogonality.
    for (int m = 0; m < n; ++m) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += vec[i + k * n] * vec[i + m * n];
      ortho = std::fmax(ortho, std::fabs(s - (k == m ? 1.0 : 0.0)));
    }
  }
  EXPECT_LT(resid, tol);
  EXPECT_LT(ortho, tol);
}

TEST(Jacobi, SecondDifferenceMatrixHasItsKnownEigenvalues) {
  // By hand: tridiagonal (-1, 2, -1) of order n has eigenvalues 2 - 2 cos(k pi / (n + 1)).
  const int n = 7;
  const auto a = square(n, [](int i, int j) { return i == j ? 2.0 : (std::abs(i - j) == 1 ? -1.0 : 0.0); });
  // The solver takes a non-const pointer, so it gets a copy and a stays intact for the residual
  // check.
  auto work = a;
  std::vector<double> val(n), vec(static_cast<std::size_t>(n) * n);
  int sweeps = 0;
  // An assertion that ends the test, since the checks below mean nothing without a result.
  ASSERT_EQ(jacobi_eigen(work.data(), n, n, val.data(), vec.data(), n, sweeps), JacobiStatus::OK);
  for (int k = 1; k <= n; ++k) {
    SCOPED_TRACE("eigenvalue " + std::to_string(k));
    // Using n + 1 - k turns the formula's ascending order into descending: k = 1 gives 2 - 2 cos(7
    // pi / 8), about 3.848, the largest.
    EXPECT_TRUE(near(val[k - 1], 2.0 - 2.0 * std::cos((n + 1 - k) * std::numbers::pi / (n + 1)), 1e-13));
  }
  expect_eigenpairs(a, n, val, vec, 1e-13);
  // The sign rule: each vector's entry of largest magnitude is positive.
  for (int k = 0; k < n; ++k) {
    // Index of the largest magnitude so far; the strict comparison keeps the first entry on a tie.
    int big = 0;
    for (int i = 1; i < n; ++i)
      if (std::fabs(vec[i + k * n]) > std::fabs(vec[big + k * n])) big = i;
    EXPECT_GT(vec[big + k * n], 0.0);
  }
}

TEST(Jacobi, FullMatrixOfOrder120AgreesWithR) {
  // R: A <- outer(1:120, 1:120, function(i, j) cos(i + 2*j) + cos(j + 2*i)); diag(A) <- diag(A) + (1:120)/40
  //    eigen(A, symmetric = TRUE)$values[c(1, 2, 3, 120)]; sum(diag(A))
  const int n = 120;
  // Swapping i and j only swaps the two cosines, so the matrix is symmetric; the added i / 40
  // spreads the diagonal.
  const auto a =
      square(n, [](int i, int j) { return std::cos(i + 2.0 * j) + std::cos(j + 2.0 * i) + (i == j ? i / 40.0 : 0.0); });
  // Only the copy is spoiled. The residual check below still uses the full symmetric matrix, so
  // reading a spoiled entry would show up as wrong eigenpairs.
  auto work = a;
  // Only the upper triangle is read: spoil the lower one.
  for (int j = 1; j <= n; ++j)
    for (int i = j + 1; i <= n; ++i) work[(i - 1) + static_cast<std::size_t>(j - 1) * n] = 1e6;
  std::vector<double> val(n), vec(static_cast<std::size_t>(n) * n);
  int sweeps = 0;
  ASSERT_EQ(jacobi_eigen(work.data(), n, n, val.data(), vec.data(), n, sweeps), JacobiStatus::OK);
  EXPECT_LE(sweeps, 15);
  EXPECT_TRUE(near(val[0], 61.2542427019872022, 1e-12));
  EXPECT_TRUE(near(val[1], 61.1949969446014919, 1e-12));
  EXPECT_TRUE(near(val[2], 2.9786624877449679, 1e-12));
  EXPECT_TRUE(near(val[n - 1], -59.4580465946035517, 1e-12));
  // The eigenvalues must add up to the trace, which covers the 116 values not compared one by one.
  double sum = 0.0;
  for (double v : val) sum += v;
  EXPECT_TRUE(near(sum, 180.28431026773876, 1e-12));
  // Equal neighbours are allowed, so this tests for descending order without requiring distinct
  // values.
  for (int k = 1; k < n; ++k) EXPECT_GE(val[k - 1], val[k]);
  expect_eigenpairs(a, n, val, vec, 1e-11);
}

// With repeated eigenvalues the vectors are not unique: any orthonormal basis of the shared space
// will do. The cases therefore compare eigenvalues only and leave the vectors to the residual and
// orthogonality checks.
TEST(Jacobi, DiagonalAndRepeatedEigenvalues) {
  struct Case {
    const char* name;
    std::vector<double> a;  // 3 x 3
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {"diagonal, sorted on return", {1, 0, 0, 0, 5, 0, 0, 0, -2}, {5, 1, -2}},
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}},
      {"zero matrix", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
      // By hand: J (all ones) has eigenvalues 3, 0, 0.
      {"all ones", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {3, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto work = c.a;
    std::vector<double> val(3), vec(9);
    int sweeps = -1;
    ASSERT_EQ(jacobi_eigen(work.data(), 3, 3, val.data(), vec.data(), 3, sweeps), JacobiStatus::OK);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(val[k], c.want[k], 1e-14));
    expect_eigenpairs(c.a, 3, val, vec, 1e-14);
  }
}

// The outputs are filled with 7.0 beforehand, so any write on a failing path shows up as a changed
// value.
TEST(Jacobi, FailuresLeaveTheResultsAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> a;
    int n, lda, ldv;
    JacobiStatus want;
  };
  // Storage is by column, so in {1, 0, nan, 1} the third value is row 1, column 2, inside the
  // upper triangle that is read. Each bad-argument case breaks one condition alone: N of 0 comes
  // with leading dimensions of 1, and each short leading dimension is paired with a valid one.
  const std::vector<Case> cases = {
      {"not a number above the diagonal", {1, 0, nan, 1}, 2, 2, 2, JacobiStatus::NOT_FINITE},
      {"infinite on the diagonal", {inf, 0, 0, 1}, 2, 2, 2, JacobiStatus::NOT_FINITE},
      {"no rows", {1}, 0, 1, 1, JacobiStatus::BAD_ARGUMENTS},
      {"leading dimension below N", {1, 0, 0, 1}, 2, 1, 2, JacobiStatus::BAD_ARGUMENTS},
      {"vector leading dimension below N", {1, 0, 0, 1}, 2, 2, 1, JacobiStatus::BAD_ARGUMENTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto work = c.a;
    // Sized for N = 2, the largest order among the cases.
    std::vector<double> val(2, 7.0), vec(4, 7.0);
    int sweeps = 0;
    EXPECT_EQ(jacobi_eigen(work.data(), c.lda, c.n, val.data(), vec.data(), c.ldv, sweeps), c.want);
    EXPECT_EQ(val, std::vector<double>(2, 7.0));
    EXPECT_EQ(vec, std::vector<double>(4, 7.0));
  }
}

}  // namespace
}  // namespace kebo
