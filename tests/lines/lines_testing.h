// Small networks and states for the tests of the lines-of-power partitioning.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lines/lines_state.h"
#include "matrix/view.h"

namespace kebo::testing {

// A status network of N persons: MATRIX (ego in the row) with leading
// dimension LINES_MAX, RAWSCR, and the outputs GROUP, CMAT and LASTGP.
struct Network {
  int N = 0;
  std::vector<int> matrix = std::vector<int>(LINES_MAX * LINES_MAX, 0);
  std::vector<int> rawscr = std::vector<int>(LINES_MAX, 0);
  std::vector<int> group = std::vector<int>(LINES_MAX, 0);
  std::vector<int> cmat = std::vector<int>(LINES_MAX * LINES_MAX, -1);
  std::vector<int> lastgp = std::vector<int>(LINES_MAX, 0);

  // Every pair of different persons "equal" (code 2 both ways): observed, not tied.
  explicit Network(int n) : N(n) {
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) {
        if (i != k) M()(i, k) = 2;
      }
    }
  }
  MatrixView<int> M() { return MatrixView<int>(matrix.data(), LINES_MAX); }
  MatrixView<int> C() { return MatrixView<int>(cmat.data(), LINES_MAX); }
  VectorView<int> G() { return VectorView<int>(group.data()); }
  VectorView<int> L() { return VectorView<int>(lastgp.data()); }
  VectorView<const int> R() const { return VectorView<const int>(rawscr.data()); }
  // Person a above person b (codes 1 and 3): a tie.
  void above(int a, int b) {
    M()(a, b) = 1;
    M()(b, a) = 3;
  }
  void scores(const std::vector<int>& s) {
    for (std::size_t i = 0; i < s.size(); ++i) rawscr[i] = s[i];
  }
  std::vector<int> groups() const { return std::vector<int>(group.begin(), group.begin() + N); }
};

// A state of N lines 1..N, all active, with the ties given (and the diagonal).
inline std::unique_ptr<LinesState> lines_with_ties(int N, const std::vector<std::pair<int, int>>& ties) {
  auto S = std::make_unique<LinesState>();
  for (int i = 1; i <= N; ++i) {
    S->RMAT()(i, i) = 1;
    S->YMAT()(i, i) = 1;
    S->GPSIZE()(i) = 1;
  }
  for (auto [a, b] : ties) {
    S->YMAT()(a, b) = 1;
    S->YMAT()(b, a) = 1;
  }
  return S;
}

// A random symmetric 0/1 image matrix over N lines, each pair tied with
// probability p, and each line inactive with probability q (not line 1).
inline std::unique_ptr<LinesState> random_lines(std::mt19937& gen, int N, double p, double q) {
  auto S = lines_with_ties(N, {});
  std::bernoulli_distribution tie(p);
  std::bernoulli_distribution off(q);
  for (int i = 1; i <= N; ++i) {
    for (int k = i + 1; k <= N; ++k) {
      int t = tie(gen) ? 1 : 0;
      S->YMAT()(i, k) = t;
      S->YMAT()(k, i) = t;
    }
    if (i > 1 && off(gen)) S->RMAT()(i, i) = 0;
  }
  return S;
}

// The invariants of the lines after every merge, for N persons.
inline ::testing::AssertionResult lines_invariants(LinesState& S, int N, const std::vector<int>& group) {
  int total = 0;
  for (int p = 1; p <= N; ++p) {
    int g = group[static_cast<std::size_t>(p - 1)];
    if (g < 1 || g > N || !S.active(g)) return ::testing::AssertionFailure() << "person " << p << " in line " << g;
  }
  for (int i = 1; i <= N; ++i) {
    int members = 0;
    for (int p = 1; p <= N; ++p) members += group[static_cast<std::size_t>(p - 1)] == i ? 1 : 0;
    if (S.GPSIZE()(i) != members) return ::testing::AssertionFailure() << "size of line " << i;
    if (S.active(i)) total += S.GPSIZE()(i);
    if (S.YMAT()(i, i) != 1) return ::testing::AssertionFailure() << "diagonal " << i;
    for (int k = 1; k <= N; ++k) {
      int y = S.YMAT()(i, k);
      if ((y != 0 && y != 1) || y != S.YMAT()(k, i)) return ::testing::AssertionFailure() << "YMAT " << i << "," << k;
    }
  }
  if (total != N) return ::testing::AssertionFailure() << "sizes add to " << total;
  return ::testing::AssertionSuccess();
}

}  // namespace kebo::testing
