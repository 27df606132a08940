#include "fit/simplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kebo_limits.h"
#include "options.h"
#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

// A vertex table with its values, column-major with leading dimension ld.
struct Table {
  int ld;
  int npar;
  std::vector<double> p;
  std::vector<double> y;
  Table(int ld_, int npar_) : ld(ld_), npar(npar_), p(static_cast<std::size_t>(ld_ * npar_), -7.0), y(ld_, -7.0) {}
  double& at(int i, int j) { return p[static_cast<std::size_t>((i - 1) + (j - 1) * ld)]; }
  std::vector<double> row(int i) {
    std::vector<double> r;
    for (int j = 1; j <= npar; ++j) r.push_back(at(i, j));
    return r;
  }
};

class Simplex : public ::testing::Test {
 protected:
  void SetUp() override {
    SIMPFLAGS.reset();
    reset_all_options();
  }
  void TearDown() override { SIMPFLAGS.reset(); }

  // Builds the start simplex around `start` (fixed last vertex) and minimises.
  struct Run {
    Table t;
    int iter = 0;
    bool ierr = false;
    std::vector<double> paramv;
  };
  static Run minimise(const std::vector<double>& start, const SimplexObjective& f, double ftol, int itmax,
                      bool holdlast = false) {
    const int n = static_cast<int>(start.size());
    Run r{Table(n + 3, n), 0, false, {}};
    r.paramv.assign(static_cast<std::size_t>(n) + 3, 0.0);
    INITAMOB(start.data(), r.t.p.data(), r.t.y.data(), true, true, true, 0, 0, 0, n, n + 1, f);
    AMOEBA(r.t.p.data(), r.t.y.data(), n + 3, n, n, ftol, f, r.iter, r.ierr, itmax, 0, 0, r.paramv.data(), holdlast,
           true, false, false);
    return r;
  }
};

double sum_of(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i];
  return s;
}

TEST_F(Simplex, SettingsAndSwitchesStartAsDocumented) {
  SIMPOPTS.DS_ITER = 5;
  SIMPOPTS.DS_TOL = 0.5;
  SIMPOPTS.SIMPTRC = true;
  SIMPOPTS.FOLLOW = true;
  SIMPOPTS.SIMPQUIET = true;
  reset_all_options();
  EXPECT_EQ(SIMPOPTS.DS_ITER, 3000);
  EXPECT_EQ(SIMPOPTS.DS_TOL, 9.9999999600419720e-12);  // 1e-11 in single precision (python struct)
  EXPECT_FALSE(SIMPOPTS.SIMPTRC);
  EXPECT_FALSE(SIMPOPTS.FOLLOW);
  EXPECT_FALSE(SIMPOPTS.SIMPQUIET);
  EXPECT_FALSE(SIMPFLAGS.SIMPDBG);
  EXPECT_FALSE(SIMPFLAGS.POSCLAMP);
  SimplexTable table;  // the caller's own vertex table
  EXPECT_EQ(table.data()[SimplexTable::ROWS * SimplexTable::COLS - 1], 0.0);
  table.data()[SimplexTable::ROWS * SimplexTable::COLS - 1] = 3.0;
  table.reset();
  EXPECT_EQ(table.data()[SimplexTable::ROWS * SimplexTable::COLS - 1], 0.0);
}

TEST_F(Simplex, StartingSimplexPerturbsOneParameterPerVertex) {
  // Start (2, 0, 4) in a table of leading dimension MAXPAR + 2 = 5; the
  // objective is the sum of the parameters. By hand: vertices 1 and 3 halve
  // their (odd) parameter, vertex 2 moves its zero by +0.00025, vertex 4 is
  // the start.
  ScriptConsole script;
  const double start[3] = {2.0, 0.0, 4.0};
  Table t(5, 3);
  INITAMOB(start, t.p.data(), t.y.data(), true, true, false, 0, 0, 0, 3, 3,
           [](const double* x, int, int) { return sum_of(x, 3); });
  EXPECT_EQ(t.row(1), (std::vector<double>{1.0, 0.0, 4.0}));
  EXPECT_EQ(t.row(2), (std::vector<double>{2.0, 0.00025, 4.0}));
  EXPECT_EQ(t.row(3), (std::vector<double>{2.0, 0.0, 2.0}));
  EXPECT_EQ(t.row(4), (std::vector<double>{2.0, 0.0, 4.0}));
  EXPECT_EQ(t.row(5), (std::vector<double>{-7.0, -7.0, -7.0}));  // row LD untouched
  EXPECT_EQ(t.y[0], 5.0);
  EXPECT_TRUE(near(t.y[1], 6.00025, 1e-15));
  EXPECT_EQ(t.y[2], 4.0);
  EXPECT_EQ(t.y[3], 6.0);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" starting simplex", " ", "  1.0000   0.0000   4.0000   5.0000 ",
                                      // 0.00025 lies just above its decimal value in
                                      // binary, the sum 2 + 0.00025 + 4 just below
                                      // (python '%8.4f')
                                      "  2.0000   0.0003   4.0000   6.0002 ", "  2.0000   0.0000   2.0000   4.0000 ",
                                      "  2.0000   0.0000   4.0000   6.0000 ", " "}));
  EXPECT_EQ(script.screen_text(), "");

  // Without the fixed last vertex every parameter of it moves: odd ones are
  // halved, even ones raised by half, the zero by +0.00025. Quiet: no log.
  script.clear_output();
  INITAMOB(start, t.p.data(), t.y.data(), true, false, true, 0, 0, 0, 3, 3,
           [](const double* x, int, int) { return sum_of(x, 3); });
  EXPECT_EQ(t.row(4), (std::vector<double>{1.0, 0.00025, 2.0}));
  EXPECT_EQ(script.log_text(), "");
}

TEST_F(Simplex, StartingListingRunsOnAfterEightNumbers) {
  ScriptConsole script;
  const double start[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  Table t(10, 8);
  INITAMOB(start, t.p.data(), t.y.data(), true, true, false, 0, 0, 0, 8, 8,
           [](const double*, int, int) { return -1.5; });
  const std::vector<std::string> lines = script.log_lines();
  ASSERT_EQ(lines.size(), 2u + 2u * 9u + 1u);
  EXPECT_EQ(lines[2], "  0.5000   1.0000   1.0000   1.0000   1.0000   1.0000   1.0000   1.0000 ");
  EXPECT_EQ(lines[3], " -1.5000 ");
}

TEST_F(Simplex, TrialStepReflectsThroughTheCentroidAndKeepsTheSums) {
  // Vertices (0,0), (2,0), (0,4) with values 1, 2, 3; worst is row 3. By hand
  // the centroid of the others is (1, 0), the reflection (2, -4), the
  // expansion from the original worst (3, -8), a contraction by 0.5 (0.5, 2).
  Table t(3, 2);
  t.at(1, 1) = 0, t.at(1, 2) = 0, t.at(2, 1) = 2, t.at(2, 2) = 0, t.at(3, 1) = 0, t.at(3, 2) = 4;
  t.y = {1.0, 2.0, 3.0};
  double psum[2] = {2.0, 4.0};
  double ptry[2];
  std::vector<std::vector<double>> seen;
  double next_value = 0.5;
  SimplexObjective f = [&](const double* x, int a2, int a3) {
    EXPECT_EQ(a2, 11);
    EXPECT_EQ(a3, 12);
    seen.push_back({x[0], x[1]});
    return next_value;
  };

  // Accepted: row 3 and its value are replaced, the sums follow.
  Table a = t;
  double s[2] = {psum[0], psum[1]};
  EXPECT_EQ(AMOTRY(a.p.data(), a.y.data(), s, 3, 2, 2, f, 3, -1.0, 11, 12, false, ptry), 0.5);
  EXPECT_EQ(seen.back(), (std::vector<double>{2.0, -4.0}));
  EXPECT_EQ(a.row(3), (std::vector<double>{2.0, -4.0}));
  EXPECT_EQ(a.y[2], 0.5);
  EXPECT_EQ(s[0], 4.0);
  EXPECT_EQ(s[1], -4.0);

  // Rejected (not lower, or not a number): nothing changes.
  for (double v : {3.0, std::nan("")}) {
    Table b = t;
    double sb[2] = {psum[0], psum[1]};
    next_value = v;
    AMOTRY(b.p.data(), b.y.data(), sb, 3, 2, 2, f, 3, 0.5, 11, 12, false, ptry);
    EXPECT_EQ(seen.back(), (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(b.p, t.p);
    EXPECT_EQ(b.y, t.y);
    EXPECT_EQ(sb[0], 2.0);
    EXPECT_EQ(sb[1], 4.0);
  }

  // Expansion factor 2 and the held last parameter (taken from vertex 1).
  Table c = t;
  double sc[2] = {psum[0], psum[1]};
  AMOTRY(c.p.data(), c.y.data(), sc, 3, 2, 2, f, 3, 2.0, 11, 12, true, ptry);
  EXPECT_EQ(seen.back(), (std::vector<double>{-1.0, 0.0}));

  // Positivity clamp: the negative coordinate becomes 1E-100.
  SIMPFLAGS.POSCLAMP = true;
  next_value = 0.0;
  Table d = t;
  double sd[2] = {psum[0], psum[1]};
  AMOTRY(d.p.data(), d.y.data(), sd, 3, 2, 2, f, 3, -1.0, 11, 12, false, ptry);
  EXPECT_EQ(seen.back(), (std::vector<double>{2.0, 1.0E-100}));
  EXPECT_EQ(sd[1], 4.0 - 4.0 + 1.0E-100);
}

TEST_F(Simplex, RandomContractionFactor) {
  // Python: u = float32((48271 * (2n+1)) mod (2^31-1) * 2^-31), factor 1 - 2u.
  EXPECT_EQ(random_contraction_factor(0), 0.9999550441280007);
  EXPECT_EQ(random_contraction_factor(7), 0.999325661920011);
  EXPECT_EQ(random_contraction_factor(100000), 0.00878065824508667);  // 0.0087806 without the rounding
}

TEST_F(Simplex, FindsTheBottomOfAQuadraticBowl) {
  // Minimum 3 at (1, -2, 0.5, 0.7) by construction (the cross term keeps the
  // bowl positive definite); three start coordinates are 0, which only the
  // additive start step lets move.
  ScriptConsole script;
  SimplexObjective bowl = [](const double* x, int, int) {
    return 3.0 + (x[0] - 1) * (x[0] - 1) + 2.0 * (x[1] + 2) * (x[1] + 2) + 0.5 * (x[2] - 0.5) * (x[2] - 0.5) +
           (x[3] - 0.7) * (x[3] - 0.7) + 0.3 * (x[0] - 1) * (x[1] + 2);
  };
  Run r = minimise({0.0, 0.0, 1.0, 0.0}, bowl, 1e-12, 3000);
  EXPECT_FALSE(r.ierr);
  EXPECT_TRUE(near(r.t.at(1, 1), 1.0, 1e-4));
  EXPECT_TRUE(near(r.t.at(1, 2), -2.0, 1e-4));
  EXPECT_TRUE(near(r.t.at(1, 3), 0.5, 1e-4));
  EXPECT_TRUE(near(r.t.at(1, 4), 0.7, 1e-4));
  EXPECT_TRUE(near(r.t.y[0], 3.0, 1e-10));
  for (int i = 2; i <= 5; ++i) EXPECT_LE(r.t.y[0], r.t.y[i - 1]);  // the best in row 1
  EXPECT_EQ(r.t.y[0], bowl(r.t.row(1).data(), 0, 0));
  EXPECT_EQ(std::vector<double>(r.paramv.begin(), r.paramv.begin() + 4), r.t.row(5));  // last vertex evaluated last
  EXPECT_GT(r.iter, 0);
  EXPECT_LT(r.iter, 3000);
  EXPECT_EQ(script.log_text(), "");  // quiet, no trace
}

int questions(const ScriptConsole& script) {
  int n = 0;
  for (const std::string& line : script.log_lines()) n += line == " Keep going?";
  return n;
}

TEST_F(Simplex, RosenbrocksValleyWithTheUserGoingOnAtTheLimit) {
  // Rosenbrock's function plus 1: minimum 1 at (1, 1) (by hand). The limit
  // of 100 evaluations comes before convergence; the user goes on.
  ScriptConsole script("y\ny\ny\ny\n");
  SimplexObjective rosen = [](const double* x, int, int) {
    return 1.0 + 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  };
  Run r = minimise({-1.2, 1.0}, rosen, 1e-12, 100);
  EXPECT_FALSE(r.ierr);
  EXPECT_GE(questions(script), 1);
  EXPECT_GT(r.iter, 100);
  EXPECT_TRUE(near(r.t.at(1, 1), 1.0, 1e-5));
  EXPECT_TRUE(near(r.t.at(1, 2), 1.0, 1e-5));
  EXPECT_TRUE(near(r.t.y[0], 1.0, 1e-11));
  EXPECT_LE(r.t.y[0], r.t.y[1]);
  EXPECT_LE(r.t.y[0], r.t.y[2]);
}

TEST_F(Simplex, RosenbrockAtZeroNeverConvergesAndTheUserStops) {
  // Minimum 0 at (1, 1): the values shrink towards 0 and the relative
  // tolerance is not met. The user goes on once, then stops; the best vertex
  // is then in row 1.
  ScriptConsole script("y\nn\n");
  SimplexObjective rosen = [](const double* x, int, int) {
    return 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  };
  Run r = minimise({-1.2, 1.0}, rosen, 1e-12, 100);
  EXPECT_FALSE(r.ierr);
  EXPECT_EQ(questions(script), 2);
  EXPECT_GT(r.iter, 200);
  EXPECT_TRUE(near(r.t.at(1, 1), 1.0, 1e-3));
  EXPECT_TRUE(near(r.t.at(1, 2), 1.0, 1e-3));
  EXPECT_LT(r.t.y[0], 1e-6);
  EXPECT_LE(r.t.y[0], r.t.y[1]);
  EXPECT_LE(r.t.y[0], r.t.y[2]);
  EXPECT_EQ(script.log_lines().back(), " ? n");
}

TEST_F(Simplex, LimitDialogueGoesOnThenFindsNoImprovement) {
  // Every value 0: the ratio 0/0 never converges, every reflection and
  // expansion is tried and none accepted, so the count rises by 2 a pass to
  // the checkpoint at 20, where the limit 10 is passed.
  ScriptConsole script("y\n");
  const double start[2] = {1.0, 2.0};
  Table t(4, 2);
  auto zero = [](const double*, int, int) { return 0.0; };
  INITAMOB(start, t.p.data(), t.y.data(), true, true, true, 0, 0, 0, 2, 2, zero);
  const Table before = t;
  int iter = 0;
  bool ierr = false;
  double paramv[4];
  AMOEBA(t.p.data(), t.y.data(), 4, 2, 2, 1e-6, zero, iter, ierr, 10, 0, 0, paramv, false, false, false, false);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(iter, 40);
  EXPECT_EQ(t.p, before.p);  // "Going uphill" leaves the rows as they stand
  EXPECT_EQ(script.screen_lines(),
            (std::vector<std::string>{
                ". Still Going Downhill!",
                " At iteration       20 the lowest value is     0.000000 as opposed to before, .1000000E+22",
                " Keep going?", " ? . Going uphill"}));
  EXPECT_EQ(
      script.log_lines(),
      (std::vector<std::string>{
          " Still Going Downhill!",
          " At iteration       20 the lowest value is     0.000000 as opposed to before, .1000000E+22", " Keep going?",
          " ? y going uphill", " At iteration       40 the lowest value is     0.000000 above previous     0.000000",
          " Final Simplex:"}));
}

TEST_F(Simplex, UserStopMovesTheBestVertexToRowOne) {
  // Every value 0, as above; the best among equal lowest values is the last,
  // row 3, which the stop moves to row 1.
  ScriptConsole script("n\n");
  Table t(3, 2);
  t.at(1, 1) = 0, t.at(1, 2) = 0, t.at(2, 1) = 1, t.at(2, 2) = 0, t.at(3, 1) = 0, t.at(3, 2) = 1;
  t.y = {0.0, 0.0, 0.0};
  int iter = 0;
  bool ierr = true;
  double paramv[3];
  auto zero = [](const double*, int, int) { return 0.0; };
  AMOEBA(t.p.data(), t.y.data(), 3, 2, 2, 1e-6, zero, iter, ierr, 10, 0, 0, paramv, false, true, false, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(iter, 20);
  EXPECT_EQ(t.row(1), (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(t.row(2), (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(t.row(3), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(std::vector<double>(paramv, paramv + 2), t.row(3));  // the last vertex evaluated last
  EXPECT_EQ(script.log_lines().back(), " ? n");
}

TEST_F(Simplex, ProgressDotsDoNotDependOnAHugeEvaluationLimit) {
  // A bowl in three parameters that converges within 3000 evaluations: the
  // progress marks on the screen (one per checkpoint, and one per shrink at a
  // multiple of ten) are the same with the limit at the largest int, where
  // the limit + 2000 once wrapped and made every step a checkpoint.
  const SimplexObjective bowl = [](const double* x, int, int) {
    return (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 0.5) * (x[1] + 0.5) + 3 * (x[2] - 2) * (x[2] - 2) + 1;
  };
  auto dots = [&](int itmax, int& iter) {
    ScriptConsole script;
    const Run r = minimise({0.3, 0.2, 0.1}, bowl, 1e-12, itmax);
    EXPECT_FALSE(r.ierr);
    iter = r.iter;
    const std::string screen = script.screen_text();
    return std::count(screen.begin(), screen.end(), '.');
  };
  int normal_iter = 0;
  const long normal = dots(3000, normal_iter);
  ASSERT_GT(normal, 0);
  ASSERT_LT(normal_iter, 3000);
  for (int itmax : {2147483647, 2147483647 - 2000, MAXRUNCOUNT}) {
    SCOPED_TRACE(itmax);
    int iter = 0;
    EXPECT_EQ(dots(itmax, iter), normal);
    EXPECT_EQ(iter, normal_iter);
  }
}

TEST_F(Simplex, ARefitLoopsCallbackStopsAtTheLimitWithoutAsking) {
  // The fixture above with the callback a refit loop supplies: the same stop
  // (best vertex to row 1, IERR clear), and no question on either stream.
  ScriptConsole script;  // no input: a question would end the input
  Table t(3, 2);
  t.at(1, 1) = 0, t.at(1, 2) = 0, t.at(2, 1) = 1, t.at(2, 2) = 0, t.at(3, 1) = 0, t.at(3, 2) = 1;
  t.y = {0.0, 0.0, 0.0};
  int iter = 0;
  bool ierr = true;
  double paramv[3];
  auto zero = [](const double*, int, int) { return 0.0; };
  AMOEBA(t.p.data(), t.y.data(), 3, 2, 2, 1e-6, zero, iter, ierr, 10, 0, 0, paramv, false, true, false, false,
         simplex_stop_at_limit);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(iter, 20);
  EXPECT_EQ(t.row(1), (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{"."});  // the checkpoint's progress mark only
  EXPECT_EQ(script.log_text(), "");
}

TEST_F(Simplex, GoingOnUntilTheCountCouldPassItsCeilingStopsWithOneLine) {
  // Yes at every limit on an objective that falls at every evaluation
  // (reflections only, so the simplex keeps its size): where one more round
  // could pass the ceiling the simplex stops with one line on the screen and
  // in the log, IERR set (not converged) and the best vertex in row 1. By
  // hand (as the kernel's test): limit 100, ceiling 10000: stop at 7920.
  ScriptConsole script;
  Table t(3, 2);
  t.at(1, 1) = 0, t.at(1, 2) = 0, t.at(2, 1) = 1, t.at(2, 2) = 0, t.at(3, 1) = 0, t.at(3, 2) = 1;
  long long calls = 0;
  auto falling = [&calls](const double*, int, int) { return -1e-3 * static_cast<double>(++calls); };
  t.y = {falling(nullptr, 0, 0), falling(nullptr, 0, 0), falling(nullptr, 0, 0)};
  int iter = 0;
  bool ierr = false;
  double paramv[3];
  int asked = 0;
  AMOEBA(t.p.data(), t.y.data(), 3, 2, 2, 1e-10, falling, iter, ierr, 100, 0, 0, paramv, false, true, false,
         /*POSONLY=*/true,
         [&asked](int, double, double) {
           ++asked;
           return true;
         },
         /*CEILING=*/10000);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(iter, 7920);
  EXPECT_EQ(asked, 65);
  EXPECT_LE(t.y[0], t.y[1]);
  EXPECT_LE(t.y[0], t.y[2]);
  const std::string line = " The simplex stops at iteration 7920: one more round could take its count past 10000";
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{line});
  // On the screen it completes the line of progress marks, one per 20 counted evaluations.
  const std::vector<std::string> screen = script.screen_lines();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.back(), std::string(7920 / 20, '.') + line);  // a mark per checkpoint
}

TEST_F(Simplex, EqualNonzeroValuesConvergeAtOnce) {
  // The ratio is 0: row 1 is exchanged with the best, the last of the equal
  // values; the final pass evaluates every vertex once.
  ScriptConsole script;
  Table t(4, 2);
  t.at(1, 1) = 1, t.at(1, 2) = 1, t.at(2, 1) = 2, t.at(2, 2) = 2, t.at(3, 1) = 3, t.at(3, 2) = 3;
  t.y = {5.0, 5.0, 5.0, -7.0};
  int calls = 0;
  auto five = [&](const double*, int, int) {
    ++calls;
    return 5.0;
  };
  int iter = -1;
  bool ierr = false;
  double paramv[4];
  AMOEBA(t.p.data(), t.y.data(), 4, 2, 2, 1e-6, five, iter, ierr, 3000, 0, 0, paramv, false, false, false, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(iter, 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(t.row(1), (std::vector<double>{3.0, 3.0}));
  EXPECT_EQ(t.row(3), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{" Final Simplex:"});
  EXPECT_EQ(script.screen_text(), "");
}

TEST_F(Simplex, TrialValuesThatAreNotNumbersCountOnce) {
  // One parameter, vertices 1 (value 1) and 2 (value 2); every trial point
  // gives NaN, so each pass adds 2 and takes 1 back. The checkpoint comes at
  // the 19th pass: 18 trials, 2 checkpoint and 2 final evaluations.
  ScriptConsole script("n\n");
  Table t(2, 1);
  t.at(1, 1) = 1.0, t.at(2, 1) = 2.0;
  t.y = {1.0, 2.0};
  int calls = 0;
  auto f = [&](const double* x, int, int) {
    ++calls;
    if (x[0] == 1.0 || x[0] == 2.0) return x[0];
    return std::nan("");
  };
  int iter = 0;
  bool ierr = false;
  double paramv[2];
  AMOEBA(t.p.data(), t.y.data(), 2, 1, 1, 1e-6, f, iter, ierr, 10, 0, 0, paramv, false, true, false, false);
  EXPECT_EQ(calls, 22);
  EXPECT_EQ(iter, 20);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.y, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(t.row(1), std::vector<double>{1.0});
}

TEST_F(Simplex, HeldLastParameterWithOneParameter) {
  // With its one parameter held, every trial point is vertex 1 (value 4): the
  // first one replaces the worst vertex, and the equal values converge.
  ScriptConsole script;
  Table t(2, 1);
  t.at(1, 1) = 4.0, t.at(2, 1) = 6.0;
  t.y = {4.0, 6.0};
  std::vector<double> points;
  auto f = [&](const double* x, int, int) {
    points.push_back(x[0]);
    return x[0];
  };
  int iter = 0;
  bool ierr = false;
  double paramv[2];
  AMOEBA(t.p.data(), t.y.data(), 2, 1, 1, 1e-6, f, iter, ierr, 10, 0, 0, paramv, true, true, false, false);
  EXPECT_FALSE(ierr);
  ASSERT_FALSE(points.empty());
  for (double x : points) EXPECT_EQ(x, 4.0);
  EXPECT_EQ(t.y, (std::vector<double>{4.0, 4.0}));
}

TEST_F(Simplex, ShrinkStopsAboveEightyWhenAsked) {
  // Best (0, 100) value 0, then (10, 200) value 1 and (20, 300) value 2;
  // every other point 5, so reflection and contraction fail and the simplex
  // shrinks towards the best. By hand, vertex 2 becomes (5, 150).
  auto f = [](const double* x, int, int) {
    if (x[0] == 0 && x[1] == 100) return 0.0;
    if (x[0] == 10 && x[1] == 200) return 1.0;
    if (x[0] == 20 && x[1] == 300) return 2.0;
    return 5.0;
  };
  Table start(3, 2);
  start.at(1, 1) = 0, start.at(1, 2) = 100, start.at(2, 1) = 10, start.at(2, 2) = 200, start.at(3, 1) = 20,
              start.at(3, 2) = 300;
  start.y = {0.0, 1.0, 2.0};

  {
    ScriptConsole script;
    Table t = start;
    int iter = 0;
    bool ierr = false;
    double paramv[3];
    AMOEBA(t.p.data(), t.y.data(), 3, 2, 2, 1e-6, f, iter, ierr, 1000, 0, 0, paramv, false, true, true, false);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(iter, 2);
    EXPECT_EQ(t.row(2), (std::vector<double>{5.0, 200.0}));  // partly moved
    EXPECT_EQ(t.row(3), (std::vector<double>{20.0, 300.0}));
    EXPECT_EQ(t.y, start.y);
    EXPECT_EQ(script.log_lines(), std::vector<std::string>{" Psum(j)>80...about to overflow..."});
  }
  {
    // Without the check the shrink completes; the limit 1 is passed after
    // it, before any checkpoint: the lowest value is that of the shrunk
    // simplex, and the user stops.
    ScriptConsole script("n\n");
    Table t = start;
    int iter = 0;
    bool ierr = false;
    double paramv[3];
    AMOEBA(t.p.data(), t.y.data(), 3, 2, 2, 1e-6, f, iter, ierr, 1, 0, 0, paramv, false, true, false, false);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(iter, 4);
    EXPECT_EQ(t.row(1), (std::vector<double>{0.0, 100.0}));
    EXPECT_EQ(t.row(2), (std::vector<double>{5.0, 150.0}));
    EXPECT_EQ(t.row(3), (std::vector<double>{10.0, 200.0}));
    EXPECT_EQ(t.y, (std::vector<double>{0.0, 5.0, 1.0}));  // (10, 200) is a known point
    EXPECT_EQ(script.screen_lines()[1],
              " At iteration        4 the lowest value is     0.000000 as opposed to before, .1000000E+22");
  }
}

TEST_F(Simplex, StalledShrinksBringTheRandomContraction) {
  // One parameter: vertex 0 (value 0) and vertex 1 (value 1); every other
  // point 5. By hand: each pass reflects (5), contracts (5) and shrinks the
  // worst vertex halfway to 0, so it stands at 0.5, then 0.25. The worst value
  // before the second shrink (5) is not below the one before the first (1):
  // the third contraction uses the random factor for the count 8 (seed 17;
  // python: 1 - 2 float32(48271*17 / 2^31) = 0.9992357501760125), which puts
  // the trial point at 0.25 times the factor.
  std::vector<double> points;
  auto f = [&](const double* x, int, int) {
    points.push_back(x[0]);
    if (x[0] == 0.0) return 0.0;
    if (x[0] == 1.0) return 1.0;
    return 5.0;
  };
  for (bool posonly : {false, true}) {
    SCOPED_TRACE(posonly);
    ScriptConsole script("n\n");
    points.clear();
    Table t(2, 1);
    t.at(1, 1) = 0.0, t.at(2, 1) = 1.0;
    t.y = {0.0, 1.0};
    int iter = 0;
    bool ierr = false;
    double paramv[2];
    AMOEBA(t.p.data(), t.y.data(), 2, 1, 1, 1e-6, f, iter, ierr, 9, 0, 0, paramv, false, true, false, posonly);
    ASSERT_GE(points.size(), 8u);
    if (!posonly) {
      EXPECT_EQ(points[0], -1.0);  // reflection
      EXPECT_EQ(points[1], 0.5);   // contraction by 0.5
      EXPECT_EQ(points[2], 0.5);   // the shrunk vertex
      EXPECT_EQ(points[5], 0.25);
      EXPECT_TRUE(near(points[7], 0.25 * 0.9992357501760125, 1e-15));
      EXPECT_EQ(iter, 12);  // 4 passes of 2 and 4 shrinks of 1, past the limit 9
      EXPECT_FALSE(ierr);
    } else {
      EXPECT_EQ(points[1], -1.0);  // the contraction is a second reflection
    }
  }
}

TEST_F(Simplex, StartingSimplexCanKeepTheCallersRows) {
  // Without perturbing, rows 1..NPAR stay as the caller filled them and the
  // rows after them are built as usual (here the last vertex, the start).
  const double start[2] = {3.0, 4.0};
  Table t(4, 2);
  t.at(1, 1) = 1, t.at(1, 2) = 2, t.at(2, 1) = 5, t.at(2, 2) = 6;
  INITAMOB(start, t.p.data(), t.y.data(), false, true, true, 2, 0, 0, 2, 2,
           [](const double* x, int, int) { return x[0] * x[1]; });
  EXPECT_EQ(t.row(1), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(t.row(2), (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(t.row(3), (std::vector<double>{3.0, 4.0}));
  EXPECT_EQ(t.y[0], 2.0);
  EXPECT_EQ(t.y[1], 30.0);
  EXPECT_EQ(t.y[2], 12.0);
}

TEST_F(Simplex, CheckpointTraceAndFinalListing) {
  // Six parameters and the value: seven numbers, six to a line; the
  // continuation line starts without the blank.
  ScriptConsole script("n\n");
  SIMPFLAGS.SIMPDBG = true;
  SIMPFLAGS.POSCLAMP = true;
  const int n = 6;
  Table t(n + 1, n);
  for (int i = 1; i <= n + 1; ++i)
    for (int j = 1; j <= n; ++j) t.at(i, j) = (i == j) ? 2.0 : 1.0;
  t.y.assign(n + 1, 0.0);
  auto zero = [](const double*, int, int) { return 0.0; };
  int iter = 0;
  bool ierr = false;
  std::vector<double> paramv(n + 1);
  AMOEBA(t.p.data(), t.y.data(), n + 1, n, n, 1e-6, zero, iter, ierr, 10, 0, 0, paramv.data(), false, true, false,
         false);
  const std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 3u + 14u);
  EXPECT_EQ(log[0], " simplex at iteration  20");
  EXPECT_EQ(log[1], " ");
  EXPECT_EQ(log[2], " ");
  EXPECT_EQ(log[3], "       2.0000       1.0000       1.0000       1.0000       1.0000       1.0000 ");
  EXPECT_EQ(log[4], "      0.0000 ");
  EXPECT_EQ(log[15], "       1.0000       1.0000       1.0000       1.0000       1.0000       1.0000 ");
  // Then the dialogue, the stop (the last vertex, all ones, moves to row 1)
  // and the final listing under the positivity switch, which runs on from
  // the answer's open line.
  EXPECT_EQ(log[17], " Still Going Downhill!");
  EXPECT_EQ(log[20], " ? n       1.0000       1.0000       1.0000       1.0000       1.0000       1.0000 ");
  EXPECT_EQ(log[32], "       2.0000       1.0000       1.0000       1.0000       1.0000       1.0000 ");
  EXPECT_EQ(log.size(), 20u + 14u);
}

}  // namespace
}  // namespace kebo
