#include "status/monte_carlo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/console.h"
#include "platform/random.h"
#include "status/person_scores.h"

namespace kebo {
namespace {

constexpr unsigned SEED = 12345;

MonteState with_primes() {
  MonteState st;
  const int p[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  for (int k = 0; k < 9; ++k) st.PRIMES[static_cast<std::size_t>(k)] = p[k];
  return st;
}

std::vector<double> deviates(int n) {
  seed_runtime_random(SEED);
  std::vector<double> u;
  for (int k = 0; k < n; ++k) u.push_back(static_cast<double>(runtime_uniform()));
  seed_runtime_random(SEED);
  return u;
}

TEST(MonteCarlo, ThreePersonsOnOneLineWorkedByHand) {
  ScriptConsole sc;  // NORMEM may log
  PECKCOM.reset();
  PeckCom& pc = PECKCOM;
  pc.NPERS = 3;
  MonteSettings set;
  set.L = 1;
  set.NPERS = 3;
  set.S = 2.0;
  set.BINT = 0.5;
  set.T = 0.5;
  MonteState st = with_primes();
  const std::vector<double> u = deviates(13);

  double param[3];
  draw_lines(set, st, param, pc.LASTGP.data());
  // One uniform for the status, one for the line, person by person; one line: every code is 2.
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(param[i], u[static_cast<std::size_t>(2 * i)] * 3);
    EXPECT_EQ(pc.LASTGP[static_cast<std::size_t>(i)], 2);
  }
  // By hand: centred, then unit length; m is the length at RMS S = 2, 2 sqrt(3).
  double mean = 0;
  for (int i = 0; i < 3; ++i) mean += u[static_cast<std::size_t>(2 * i)] * 3 / 3;
  double g[3], len = 0;
  for (int i = 0; i < 3; ++i) {
    g[i] = u[static_cast<std::size_t>(2 * i)] * 3 - mean;
    len += g[i] * g[i];
  }
  for (double& x : g) x /= std::sqrt(len);
  NORMEM(param, 3, set.S, true);
  double m = -1.0;
  NORMEM(param, 3, m, true);
  st.M = m;
  EXPECT_NEAR(m, 2 * std::sqrt(3.0), 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(param[i], g[i], 1e-12);

  comparability(3, pc.LASTGP.data(), st);
  draw_pairs(set, st, param, pc);
  // Pairs (1,2), (1,3), (2,3), two deviates each (u, then u' for the reverse cell).
  std::size_t k = 6;
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 3; ++j) {
      SCOPED_TRACE(i * 10 + j);
      const double d = m * (g[i - 1] - g[j - 1]);
      const double e1 = std::exp(d - 0.5), e2 = std::exp(-d - 0.5), Q = e1 + 1 + e2;
      const double a = u[k++], b = u[k++];
      EXPECT_EQ(pc.matrix(i, j), a < e1 / Q ? 1 : (e2 / Q <= 1 - a ? 2 : 3));
      EXPECT_EQ(pc.matrix(j, i), b < e1 / Q ? 3 : (e2 / Q <= 1 - b ? 2 : 1));
    }
  // Nothing else was drawn.
  EXPECT_EQ(static_cast<double>(runtime_uniform()), u[12]);
}

TEST(MonteCarlo, CutOffsAtTheEndsAndComparability) {
  PECKCOM.reset();
  MonteSettings set;
  set.L = 3;
  set.NPERS = 6;
  MonteState st = with_primes();
  double param[6];
  int codes[6];
  seed_runtime_random(SEED);
  set.T = 0.0;  // x = 1: everybody in every line
  draw_lines(set, st, param, codes);
  for (int c : codes) EXPECT_EQ(c, 30);
  set.T = 1.0;  // x = 0: exactly the best line
  draw_lines(set, st, param, codes);
  EXPECT_EQ(st.JOINED.size(), 6u);
  for (int c : codes) EXPECT_TRUE(c == 2 || c == 3 || c == 5) << c;
  // Comparable when one code divides the other; equal codes too; diagonal 1.
  const int by_hand[4] = {6, 2, 3, 6};
  comparability(4, by_hand, st);
  const int want[4][4] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(st.mmat(i, j), want[i - 1][j - 1]) << i << j;
}

TEST(MonteCarlo, CodesOfComparablePairsFollowTheModel) {
  // Two comparable persons at distance d = 1, b = 0.5: over many draws the
  // codes of both cells follow p1 = e^.5/Q, p2 = 1/Q, p3 = e^-1.5/Q.
  PECKCOM.reset();
  PeckCom& pc = PECKCOM;
  MonteSettings set;
  set.NPERS = 2;
  set.BINT = 0.5;
  MonteState st;
  st.MMAT[PeckCom::cell(1, 2)] = st.MMAT[PeckCom::cell(2, 1)] = 1;
  st.M = 1.0;
  const double param[2] = {1.0, 0.0};
  const double Q = std::exp(0.5) + 1 + std::exp(-1.5);
  const double p[3] = {std::exp(0.5) / Q, 1 / Q, std::exp(-1.5) / Q};
  constexpr int DRAWS = 20000;
  int forward[4] = {}, backward[4] = {};
  seed_runtime_random(SEED);
  for (int k = 0; k < DRAWS; ++k) {
    draw_pairs(set, st, param, pc);
    ++forward[pc.matrix(1, 2)];
    ++backward[4 - pc.matrix(2, 1)];  // seen from person 1
  }
  for (const int* n : {forward, backward}) {
    double chi = 0;
    for (int c = 1; c <= 3; ++c) chi += std::pow(n[c] - DRAWS * p[c - 1], 2) / (DRAWS * p[c - 1]);
    EXPECT_LT(chi, 20.0);  // 2 df: beyond 20 has probability 5e-5
  }
}

TEST(MonteCarlo, ScoreOverPairsEqualInBothCells) {
  PECKCOM.reset();
  PeckCom& pc = PECKCOM;
  pc.NPERS = 3;
  MonteState st;
  // (1,2) equal both ways, (1,3) equal one way only, (2,3) equal both ways.
  pc.matrix(1, 2) = pc.matrix(2, 1) = 2;
  pc.matrix(1, 3) = 2;
  pc.matrix(3, 1) = 1;
  pc.matrix(2, 3) = pc.matrix(3, 2) = 2;
  st.MMAT[PeckCom::cell(1, 2)] = 1;
  pc.cmat(1, 2) = 1;  // right
  pc.cmat(2, 3) = 1;  // wrong: truly incomparable
  MonteScore s = score_partition(pc, st);
  EXPECT_EQ(s.N, 2);
  EXPECT_EQ(s.K, 1);
  EXPECT_DOUBLE_EQ(s.PERCENT, 50.0);
  count_score(s, st);
  pc.matrix(1, 2) = 1;
  pc.matrix(2, 3) = 3;
  s = score_partition(pc, st);
  EXPECT_EQ(s.PERCENT, -1.0);
  count_score(s, st);
  EXPECT_EQ(st.F, 1);
  EXPECT_DOUBLE_EQ(st.P, 50.0);
  EXPECT_EQ(st.E, 0);
}

}  // namespace
}  // namespace kebo
