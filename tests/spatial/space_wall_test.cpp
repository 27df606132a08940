// The vertical positions of an end rearranged with their spread held within
// the limit of 70, and the drift line's sentence on the value printed. The
// gains are checked against a search written here, apart from the program's:
// each vertical position in turn (person 1 held at 1) set to its least over
// the window of width 70 about the end's mid-range by a grid and golden
// sections, by minus the log-likelihood written out from the model's formula
// (spatial_scores_testing.h), in passes while one gains.
#include "spatial/space_wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spatial/space_end_line.h"
#include "spatial/space_moving.h"
#include "spatial/space_problem.h"
#include "spatial_scores_testing.h"

namespace kebo::testing {
namespace {

constexpr double LIMIT = 70.0;

// The independent search from the persons X of the network M (item 14, p
// P, the diagonal left out): the lowest value it reaches.
double independent_wall_least(const ScoresMatrix& M, int N, Persons X, double P) {
  double lo = X.a[0], hi = X.a[0];
  for (const double a : X.a) {
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  const double mid = 0.5 * (lo + hi), bottom = mid - 0.5 * LIMIT, top = mid + 0.5 * LIMIT;
  double value = formula_minus_loglik(M, N, X, P, false);
  for (int pass = 0; pass < 100; ++pass) {
    const double before = value;
    for (int i = 1; i < N; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const auto F = [&](double a) {
        Persons Y = X;
        Y.a[k] = a;
        return formula_minus_loglik(M, N, Y, P, false);
      };
      double best = X.a[k], fbest = value;
      constexpr int GRID = 140;
      const double step = (top - bottom) / GRID;
      for (int g = 0; g <= GRID; ++g) {
        const double a = bottom + step * g;
        if (const double f = F(a); f < fbest) {
          best = a;
          fbest = f;
        }
      }
      const double r = 0.5 * (std::sqrt(5.0) - 1.0);
      double l = std::max(bottom, best - step), h = std::min(top, best + step);
      double c = h - r * (h - l), d = l + r * (h - l), fc = F(c), fd = F(d);
      for (int m = 0; m < 60; ++m) {
        if (fc <= fd) {
          h = d, d = c, fd = fc, c = h - r * (h - l), fc = F(c);
        } else {
          l = c, c = d, fc = fd, d = l + r * (h - l), fd = F(d);
        }
      }
      if (std::min(fc, fd) < fbest) {
        best = fc <= fd ? c : d;
        fbest = std::min(fc, fd);
      }
      X.a[k] = best;
      value = fbest;
    }
    if (!(before - value > 1e-9)) break;
  }
  return value;
}

// The problem of the network M (item 14, one dimension, p held at P)
// through the program's glue, as the driver sets PECKCOM for it.
struct WallProblem {
  WallProblem(const ScoresMatrix& M, int N, double P) {
    set_dichotomous_network(M, N, 1, 14, -99);
    PECKCOM.WBGPBFLG = true;
    PECKCOM.NFREE = space_layout(PECKCOM).NFREE;
    glue = std::make_unique<SpaceGlue>(W, /*FIXP=*/true, P);
    SpaceParams base;
    base.P = P;
    problem = glue->problem(base);
  }
  ~WallProblem() { PECKCOM.reset(); }
  std::vector<double> moving(const Persons& X, double P) const {
    SpaceParams prm = problem.base;
    prm.P = P;
    for (std::size_t i = 0; i < X.alpha.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      prm.a(k) = X.a[i];
      prm.b(k, 1) = X.b[i][0];
      prm.alpha(k) = X.alpha[i];
    }
    return strategy::anchored(problem, prm);
  }
  Persons persons(const std::vector<double>& X, int N) const {
    return persons_of(strategy::params_of(problem, X), N, 1);
  }
  SpaceWork W;
  std::unique_ptr<SpaceGlue> glue;
  SpaceProblem problem;
};

// Eight persons: 1 to 4 tied both ways in a ring, 5 to 8 sending to 1 to 4
// and not back, one pair missing; at an end whose vertical positions span
// exactly the limit (person 1 at 1, person 8 at -69) with the rest placed
// off their best along it, the descent lowers the value by more than 0.001,
// to where the independent search gains no more than 0.001; from its own
// end it gains no more than 0.001; its end keeps the spread within the
// limit and person 1 at 1.
TEST(SpaceWall, TheVerticalPositionsRearrangedWithinTheLimitReachWhereTheIndependentSearchGainsNoMore) {
  constexpr int N = 8;
  constexpr double P = 2.0;
  ScoresMatrix M(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  auto cell = [&M](int i, int j) -> int& { return M[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)]; };
  for (int i = 1; i <= 4; ++i) {
    cell(i, i % 4 + 1) = 1;
    cell(i % 4 + 1, i) = 1;
  }
  for (int i = 5; i <= 8; ++i) cell(i, i - 4) = 1;
  cell(6, 3) = -99;
  const WallProblem W(M, N, P);
  Persons X;
  const double a[N] = {1.0, -3.0, -20.0, 0.5, -40.0, -5.0, -60.0, -69.0};
  for (int i = 0; i < N; ++i) {
    X.alpha.push_back(0.6);
    X.a.push_back(a[i]);
    X.b.push_back({1.0 + 0.5 * i});
  }
  const std::vector<double> x = W.moving(X, P);
  const double value = W.problem.value(x.data());
  ASSERT_NEAR(value, formula_minus_loglik(M, N, X, P, false), 1e-9 * value);

  const WallEnd e = wall_descent(W.problem, x, value);
  const double independent = independent_wall_least(M, N, X, P);
  ASSERT_GT(value - independent, 1e-3);
  EXPECT_GT(e.gain, 1e-3);
  ASSERT_FALSE(e.X.empty());
  const Persons Y = W.persons(e.X, N);
  EXPECT_EQ(Y.a[0], 1.0);
  EXPECT_LE(*std::max_element(Y.a.begin(), Y.a.end()) - *std::min_element(Y.a.begin(), Y.a.end()), LIMIT);
  EXPECT_NEAR(e.value, formula_minus_loglik(M, N, Y, P, false), 1e-9 * value);
  EXPECT_LE(e.value - independent_wall_least(M, N, Y, P), 1e-3);
  EXPECT_LE(wall_descent(W.problem, e.X, e.value).gain, 1e-3);
  // Everything but the vertical positions stays as it was.
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(Y.alpha[static_cast<std::size_t>(i)], X.alpha[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Y.b[static_cast<std::size_t>(i)][0], X.b[static_cast<std::size_t>(i)][0]);
  }
}

// The horizontal-only model has no vertical positions: nothing to descend.
TEST(SpaceWall, TheHorizontalOnlyModelHasNothingToRearrange) {
  ScoresMatrix M(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  M[1] = M[NETDIM] = 1;
  set_dichotomous_network(M, 3, 1, 15, -99);
  PECKCOM.WBGPBFLG = true;
  PECKCOM.NFREE = space_layout(PECKCOM).NFREE;
  SpaceWork work;
  SpaceGlue glue(work, /*FIXP=*/true, 2.0);
  const SpaceProblem problem = glue.problem(SpaceParams{});
  std::vector<double> x(static_cast<std::size_t>(problem.n), 0.5);
  const WallEnd e = wall_descent(problem, x, problem.value(x.data()));
  EXPECT_TRUE(e.X.empty());
  EXPECT_EQ(e.gain, 0.0);
  PECKCOM.reset();
}

#ifndef KEBO_SANITIZED
// A network of 22 that falls apart, fitted as item 14 in one dimension at p
// 2 (a batch run by conjugate gradients): a core of 6 (ties at 0.8 within),
// a periphery of 15 sending to the core at 0.35 and receiving from it at
// 0.1, among themselves at 0.03, a block of 7 x 10 missing cells (rows 15
// to 21, columns 1 to 10), and person 22 an isolate. The fit stops with the
// drift line and its vertical positions spanning the limit; the line says
// that no descent lowers the value by more than 0.001 (the sentence on the
// value printed, or where the stretch still falls "no other descent ...")
// only where the independent search along the limit, from the end of the
// records, gains no more than 0.001, and leaves it out where it gains more.
// (a Release build: a fit of 22 persons takes minutes under the sanitizers)
TEST(SpaceWall, TheDriftLineAtTheLimitSaysTheValuePrintedOnlyWhereTheVerticalPositionsGainNoMore) {
  constexpr int N = 22;
  ScoresMatrix M(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  ScoresDraw draw(1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const bool ci = i <= 6, cj = j <= 6;
      const double prob = i == N || j == N ? 0.0 : ci && cj ? 0.8 : cj ? 0.35 : ci ? 0.1 : 0.03;
      int code = draw.uniform() < prob ? 1 : 0;
      if (i >= 15 && i <= 21 && j <= 10) code = -99;
      M[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)] = code;
    }
  const BatchFit f = batch_fit(M, N, 14, -99);
  const std::string opening =
      " The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum.";
  ASSERT_EQ(count_of(f.log, opening), 1) << f.log;
  const Persons X = read_records(f.records, N, 1, false);
  const double spread = *std::max_element(X.a.begin(), X.a.end()) - *std::min_element(X.a.begin(), X.a.end());
  EXPECT_NEAR(spread, LIMIT, 1e-9 * LIMIT);
  const double printed = std::strtod(f.log.c_str() + f.log.find(" Final likelihood: ") + 19, nullptr);
  const double gain = printed - independent_wall_least(M, N, X, 2.0);
  // The line says that no descent lowers the value by more than 0.001: in
  // the sentence on the value printed, or, where the stretch still falls,
  // in "no other descent from the end lowers it by more than 0.001".
  const bool said =
      count_of(f.log, " The value printed is where the descents from the end stopped lowering it by more than 0.001.") +
          count_of(f.log, "; no other descent from the end lowers it by more than 0.001.") ==
      1;
  RecordProperty("wall_gain", std::to_string(gain));
  const std::size_t stop = f.log.find(opening);
  const std::string line = f.log.substr(stop, f.log.find('\n', stop) - stop);
  if (said) {
    EXPECT_LE(gain, 1e-3) << line;
  } else {
    EXPECT_GT(gain, 1e-3) << line;
  }
  EXPECT_EQ(count_of(f.screen, opening), 1);
}
#endif

}  // namespace
}  // namespace kebo::testing

namespace kebo::testing {
namespace {

// A finite-difference descent of the vertical positions from the persons X
// of the network M (item 14, p P, the diagonal left out), everything else
// held: in passes, each vertical position in turn (person 1 held at 1) moved
// either way from a step of 1e-6, doubling while the value falls, as far as
// the others leave it room within the limit (the lowest point kept), by minus
// the log-likelihood written out from the model's formula; while a pass
// gains more than 1e-9 (200 passes at most). The lowest value it reaches.
double independent_difference_descent(const ScoresMatrix& M, int N, Persons X, double P) {
  double value = formula_minus_loglik(M, N, X, P, false);
  for (int pass = 0; pass < 200; ++pass) {
    const double before = value;
    for (int i = 1; i < N; ++i) {
      const auto k = static_cast<std::size_t>(i);
      double lo = X.a[0], hi = X.a[0];
      for (int j = 0; j < N; ++j) {
        if (j == i) continue;
        lo = std::min(lo, X.a[static_cast<std::size_t>(j)]);
        hi = std::max(hi, X.a[static_cast<std::size_t>(j)]);
      }
      const double bottom = hi - LIMIT, top = lo + LIMIT, from = X.a[k];
      double best = from;
      for (const double sign : {1.0, -1.0}) {
        for (double h = 1e-6; h < 2.0 * LIMIT; h *= 2.0) {
          const double a = from + sign * h;
          if (a < bottom || a > top) break;
          Persons Y = X;
          Y.a[k] = a;
          const double f = formula_minus_loglik(M, N, Y, P, false);
          if (!(f < value)) break;
          value = f;
          best = a;
        }
      }
      X.a[k] = best;
    }
    if (!(before - value > 1e-9)) break;
  }
  return value;
}

// An end of item 14 inside the limit (its vertical positions span 67.05)
// whose vertical positions are not stationary: eight persons, ties drawn at
// 0.6 from a later person to an earlier one and 0.2 the other way, alphas
// from 0.2 to 8.7e14, the vertical positions where projected gradient steps
// in a window about their mid-range stop (a gradient step does not lead
// past the cells whose probabilities meet their bounds). The finite-
// difference descent written here lowers the value from there by more than
// 0.001; the descent of the vertical positions within the limit goes at
// least as low, to an end where the descent written here gains no more than
// 0.001, with the spread held within the limit and person 1 at 1, and
// nothing else moved.
TEST(SpaceWall, FromAnEndInsideTheLimitThatIsNotStationaryTheVerticalPositionsDescend) {
  constexpr int N = 8;
  constexpr double P = 2.0;
  ScoresDraw draw(9);
  ScoresMatrix M(static_cast<std::size_t>(NETDIM) * NETDIM, 0);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j) M[static_cast<std::size_t>(i - 1 + (j - 1) * NETDIM)] = draw.uniform() < (i > j ? 0.6 : 0.2) ? 1 : 0;
  const double a[N] = {1.0,
                       -19.574785464007348,
                       -54.574140010911826,
                       0.54880843213633801,
                       -20.025438933165258,
                       4.8192430081717008,
                       10.357718593657639,
                       12.476387768983841};
  Persons X;
  for (int i = 0; i < N; ++i) {
    if (i > 0) draw.uniform();  // (the draw that placed the vertical positions first)
    X.a.push_back(a[i]);
    X.alpha.push_back(std::exp(-2.0 + 40.0 * draw.uniform() * draw.uniform()));
    X.b.push_back({3.0 * draw.uniform()});
  }
  // Person 1 at 1 horizontally too, where the moving vector holds it.
  for (int i = N - 1; i >= 0; --i) X.b[static_cast<std::size_t>(i)][0] += 1.0 - X.b[0][0];
  const WallProblem W(M, N, P);
  const std::vector<double> x = W.moving(X, P);
  const double value = W.problem.value(x.data());
  ASSERT_NEAR(value, formula_minus_loglik(M, N, X, P, false), 1e-9 * value);
  ASSERT_LT(*std::max_element(X.a.begin(), X.a.end()) - *std::min_element(X.a.begin(), X.a.end()), LIMIT);
  const double independent = independent_difference_descent(M, N, X, P);
  ASSERT_GT(value - independent, 1e-3);

  const WallEnd e = wall_descent(W.problem, x, value);
  ASSERT_FALSE(e.X.empty());
  EXPECT_GT(e.gain, 1e-3);
  EXPECT_LE(e.value, independent + 1e-3);
  const Persons Y = W.persons(e.X, N);
  EXPECT_EQ(Y.a[0], 1.0);
  EXPECT_LE(*std::max_element(Y.a.begin(), Y.a.end()) - *std::min_element(Y.a.begin(), Y.a.end()), LIMIT);
  EXPECT_NEAR(e.value, formula_minus_loglik(M, N, Y, P, false), 1e-9 * value);
  EXPECT_LE(e.value - independent_difference_descent(M, N, Y, P), 1e-3);
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(Y.alpha[static_cast<std::size_t>(i)], X.alpha[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Y.b[static_cast<std::size_t>(i)][0], X.b[static_cast<std::size_t>(i)][0]);
  }
}

}  // namespace
}  // namespace kebo::testing
