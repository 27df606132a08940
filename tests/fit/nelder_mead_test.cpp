#include "fit/nelder_mead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

// Hooks that answer the limit's question from a list and count the calls.
class Answers : public SimplexHooks {
 public:
  explicit Answers(std::vector<bool> answers) : answers_(std::move(answers)) {}
  bool keep_going(int, double, double) override {
    const bool go = asked_ < static_cast<int>(answers_.size()) && answers_[static_cast<std::size_t>(asked_)];
    ++asked_;
    return go;
  }
  void overflow() override { ++overflows; }
  void uphill(int, double, double) override { ++uphills; }
  int asked() const { return asked_; }
  int overflows = 0;
  int uphills = 0;

 private:
  std::vector<bool> answers_;
  int asked_ = 0;
};

TEST(NelderMead, StatusesOnTheReport) {
  const SimplexObjective bowl = [](const double* x, int, int) {
    // Minimum 3 at (1, -2), by hand; the cross term keeps the bowl from
    // being symmetric about its axes.
    return 3.0 + (x[0] - 1) * (x[0] - 1) + 2.0 * (x[1] + 2) * (x[1] + 2) + 0.3 * (x[0] - 1) * (x[1] + 2);
  };
  const SimplexObjective flat = [](const double*, int, int) { return 0.0; };
  // Best (0, 100), then (10, 200), (20, 300); every other point 5: the
  // simplex shrinks towards the best, and the shrunk coordinate 150 is above
  // 80 (as in the AMOEBA test of the same fixture).
  const SimplexObjective steps = [](const double* x, int, int) {
    if (x[0] == 0 && x[1] == 100) return 0.0;
    if (x[0] == 10 && x[1] == 200) return 1.0;
    if (x[0] == 20 && x[1] == 300) return 2.0;
    return 5.0;
  };
  struct Case {
    const char* name;
    SimplexObjective f;
    std::vector<double> vertices;  // rows of a 3 x 2 table, by rows
    int itmax;
    bool overflowchk;
    std::vector<bool> answers;
    SimplexStatus status;
    int iterations;  // -1: not checked
    int asked;
  };
  const Case cases[] = {
      {"converged", bowl, {0, 0, 0.7, 0.2, 0.1, -1.3}, 3000, false, {}, SimplexStatus::CONVERGED, -1, 0},
      // Values all 0 never converge (0/0); at the checkpoint at 20 the limit
      // 10 is passed with the lowest still "falling" from 1e21.
      {"a refit loop's no at the limit", flat, {0, 0, 1, 0, 0, 1}, 10, false, {}, SimplexStatus::STOPPED, 20, 1},
      {"going on, then no improvement", flat, {0, 0, 1, 0, 0, 1}, 10, false, {true}, SimplexStatus::UPHILL, 40, 1},
      {"overflow", steps, {0, 100, 10, 200, 20, 300}, 1000, true, {}, SimplexStatus::OVERFLOW, 2, 0},
  };
  ScriptConsole script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> p(6);
    for (int i = 0; i < 3; ++i) {
      p[static_cast<std::size_t>(i)] = c.vertices[static_cast<std::size_t>(2 * i)];
      p[static_cast<std::size_t>(i + 3)] = c.vertices[static_cast<std::size_t>(2 * i + 1)];
    }
    std::vector<double> y(3);
    for (int i = 0; i < 3; ++i) {
      const double v[2] = {p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i + 3)]};
      y[static_cast<std::size_t>(i)] = c.f(v, 0, 0);
    }
    double paramv[3];
    Answers hooks(c.answers);
    SimplexReport report;
    EXPECT_EQ(nelder_mead(p.data(), y.data(), 3, 2, 1e-10, c.f, c.itmax, 0, 0, paramv, false, c.overflowchk, false,
                          false, hooks, report),
              c.status);
    EXPECT_EQ(report.status, c.status);
    if (c.iterations >= 0) {
      EXPECT_EQ(report.iterations, c.iterations);
    }
    EXPECT_EQ(hooks.asked(), c.asked);
    EXPECT_EQ(hooks.uphills, c.status == SimplexStatus::UPHILL ? 1 : 0);
    EXPECT_EQ(hooks.overflows, c.status == SimplexStatus::OVERFLOW ? 1 : 0);
    if (c.status == SimplexStatus::CONVERGED) {
      EXPECT_NEAR(p[0], 1.0, 1e-4);
      EXPECT_NEAR(p[3], -2.0, 1e-4);
    }
  }
  EXPECT_EQ(script.screen_text(), "");  // the kernel shows nothing itself
  EXPECT_EQ(script.log_text(), "");
}

// A count that turns odd (here a first trial that is not a number) and then
// steps by 2 (every later trial expands on a flat objective) skips every
// multiple of the checkpoint interval; the limit still ends the run, by the
// hand count: 2 per step, 1 back for the NaN, so the count is odd from then
// on and the first check at or past 10 + 2000 (100 checkpoint intervals) is
// 2011.
TEST(NelderMead, TheLimitEndsARunWhoseCountSkipsTheCheckpoints) {
  ScriptConsole script;
  int calls = 0;
  const SimplexObjective nan_then_flat = [&calls](const double*, int, int) {
    if (++calls > 100000) throw std::runtime_error("the simplex did not stop");
    return calls == 1 ? std::nan("") : 0.0;
  };
  std::vector<double> p = {0, 1, 0, 0, 0, 1};
  std::vector<double> y = {0, 0, 0};
  double paramv[3];
  SimplexHooks silent;
  SimplexReport report;
  EXPECT_EQ(nelder_mead(p.data(), y.data(), 3, 2, 1e-6, nan_then_flat, 10, 0, 0, paramv, false, false, false, false,
                        silent, report),
            SimplexStatus::STOPPED);
  EXPECT_EQ(report.iterations, 2011);
}

// A limit near the largest int: the bound past which a run whose count skips
// the checkpoints is checked anyway (the limit + 2000) must not wrap, or every
// step checks (a progress dot each). Runs that converge long before any limit
// check as often whatever the limit: the count of checkpoints is the same.
TEST(NelderMead, ALimitNearTheLargestIntChecksAsOftenAsANormalOne) {
  class Checkpoints : public SimplexHooks {
   public:
    void checkpoint(int) override { ++count; }
    int count = 0;
  };
  const SimplexObjective bowl = [](const double* x, int, int) {
    return 3.0 + (x[0] - 1) * (x[0] - 1) + 2.0 * (x[1] + 2) * (x[1] + 2) + 0.3 * (x[0] - 1) * (x[1] + 2);
  };
  // A start whose count steps through odd values too (a trial between the
  // best and the second worst takes one back).
  const std::vector<double> start = {0, 0.7, 0.1, 0, 0.2, -1.3};
  auto run = [&](int itmax, SimplexReport& report) {
    std::vector<double> p = start;
    std::vector<double> y(3);
    for (int i = 0; i < 3; ++i) {
      const double v[2] = {p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i + 3)]};
      y[static_cast<std::size_t>(i)] = bowl(v, 0, 0);
    }
    double paramv[3];
    Checkpoints hooks;
    EXPECT_EQ(nelder_mead(p.data(), y.data(), 3, 2, 1e-10, bowl, itmax, 0, 0, paramv, false, false, false, false,
                          hooks, report),
              SimplexStatus::CONVERGED);
    return hooks.count;
  };
  SimplexReport normal;
  const int expected = run(3000, normal);
  ASSERT_GT(expected, 0);
  ASSERT_LT(normal.iterations, 3000);
  for (int itmax : {2147483647, 2147483647 - 1999, 2147483647 - 2000, 2147483647 - 2001, MAXRUNCOUNT}) {
    SCOPED_TRACE(itmax);
    SimplexReport report;
    EXPECT_EQ(run(itmax, report), expected);
    EXPECT_EQ(report.iterations, normal.iterations);
  }
}

// "Keep going?" answered yes at every limit: the count of the whole call
// would pass the int range after enough rounds. At the limit where one more
// round could take it past the ceiling, the run stops without asking
// (COUNT_FULL, best vertex in row 1). The objective falls at every
// evaluation and POSONLY reflects only, so the simplex keeps its size, every
// step counts 2 and each round ends at the first checkpoint (a multiple of
// 20) past the limit. By hand, with round_most = limit + 2000 + 20 + 2 + 2:
// limit 100 ends rounds at 120, and 120k + 2124 > 10000 first for k = 66
// (7920) after 65 questions; limit 20 ends rounds at 40, and 40k + 2044 >
// 5000 first for k = 74 (2960) after 73.
TEST(NelderMead, TheCountOfManyRoundsStopsBeforeItsCeiling) {
  class Yes : public SimplexHooks {
   public:
    bool keep_going(int iter, double, double) override {
      asked.push_back(iter);
      return true;
    }
    void count_full(int iter) override { full.push_back(iter); }
    std::vector<int> asked, full;
  };
  struct Case {
    int itmax, ceiling;
    int asked, stopped_at;
  };
  const Case cases[] = {{100, 10000, 65, 7920}, {20, 5000, 73, 2960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itmax);
    long long calls = 0;
    const SimplexObjective falling = [&calls](const double*, int, int) {
      ++calls;
      return -1e-3 * static_cast<double>(calls);
    };
    std::vector<double> p = {0, 1, 0, 0, 0, 1};
    std::vector<double> y = {falling(nullptr, 0, 0), falling(nullptr, 0, 0), falling(nullptr, 0, 0)};
    double paramv[3];
    Yes hooks;
    SimplexReport report;
    EXPECT_EQ(nelder_mead(p.data(), y.data(), 3, 2, 1e-10, falling, c.itmax, 0, 0, paramv, false, false,
                          /*POSONLY=*/true, false, hooks, report, c.ceiling),
              SimplexStatus::COUNT_FULL);
    EXPECT_EQ(report.status, SimplexStatus::COUNT_FULL);
    EXPECT_EQ(static_cast<int>(hooks.asked.size()), c.asked);
    ASSERT_EQ(hooks.full.size(), 1u);
    EXPECT_EQ(hooks.full[0], c.stopped_at);
    EXPECT_EQ(report.iterations, c.stopped_at);
    // Stopped neither late nor early: the last question left room for one
    // more round, the stop did not.
    EXPECT_LE(hooks.asked.back() + simplex_round_most(c.itmax, 2), c.ceiling);
    EXPECT_GT(report.iterations + simplex_round_most(c.itmax, 2), c.ceiling);
    EXPECT_LE(y[0], y[1]);
    EXPECT_LE(y[0], y[2]);
  }
}

TEST(NelderMead, DefaultHooksStopAtTheLimitWithoutAsking) {
  // The hooks' defaults are those of a refit loop: say no, show nothing.
  ScriptConsole script;
  const SimplexObjective flat = [](const double*, int, int) { return 0.0; };
  std::vector<double> p = {0, 1, 0, 0, 0, 1};
  std::vector<double> y = {0, 0, 0};
  double paramv[3];
  SimplexHooks silent;
  SimplexReport report;
  EXPECT_EQ(
      nelder_mead(p.data(), y.data(), 3, 2, 1e-6, flat, 10, 0, 0, paramv, false, false, false, false, silent, report),
      SimplexStatus::STOPPED);
  EXPECT_EQ(report.iterations, 20);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
