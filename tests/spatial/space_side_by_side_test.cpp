// The tasks of a dichotomous spatial fit side by side: each works on a
// problem of its own whose values are the caller's bit for bit, with the
// likelihood's switches of its own starting as the caller's; an overflow met
// behind a task's wall is noted where the caller's glue notes it; with
// overflows handled, or one thread, the tasks run in order on the caller's
// problem itself. The progress of a long fit counts every task's values
// and says its line every ten seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "spatial/space_likelihood.h"
#include "spatial/space_moving.h"
#include "spatial/space_problem.h"
#include "spatial/space_progress.h"
#include "spatial/space_search.h"
#include "status/stores.h"
#include "support/threads.h"

namespace kebo::testing {
namespace {

// A dichotomous network of N persons in NDIM dimensions, the diagonal left
// out, vertical positions too unless HORIZONTAL_ONLY; TIE(i, j) gives each
// cell's code.
template <class Tie>
void set_network(int N, int NDIM, bool HORIZONTAL_ONLY, bool HANDLE, Tie TIE) {
  PeckCom& pc = PECKCOM;
  pc.reset();
  pc.NPERS = N;
  pc.NDIM = NDIM;
  pc.PMISS = -99;
  pc.ASYMFLG = true;
  pc.BFIXFLG = true;
  pc.GSLPFLG = HORIZONTAL_ONLY;
  pc.WBGPBFLG = true;
  pc.HANDLOVF = HANDLE;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) pc.matrix(i, j) = TIE(i, j);
  pc.NFREE = space_layout(pc).NFREE;
}

// Six persons, item 14 (vertical positions too), one dimension, p held at 2:
// ties from lower to higher numbers, most of them.
void set_network(bool HANDLE) {
  set_network(6, 1, /*HORIZONTAL_ONLY=*/false, HANDLE, [](int i, int j) { return i < j && (i + j) % 4 != 0 ? 1 : 0; });
}

struct Fixture {
  Fixture() : glue(W, /*FIXP=*/true, 2.0), P(glue.problem(W.prm)) {}
  SpaceWork W;
  SpaceGlue glue;
  SpaceProblem P;
  // A point of the moving vector: the positions spread by T, the alphas 0.3;
  // FAR puts person 6's vertical position 100 above the others (an overflow).
  std::vector<double> point(int T, bool FAR = false) const {
    SpaceParams prm = P.base;
    for (int i = 1; i <= 6; ++i) {
      prm.a(i) = i == 1 ? 1.0 : 1.0 + 0.1 * T * i;
      prm.b(i, 1) = i == 1 ? 1.0 : 1.0 - 0.05 * T * i;
      prm.alpha(i) = 0.3;
    }
    if (FAR) prm.a(6) = 101.0;
    prm.P = 2.0;
    return strategy::moving_of(P, prm);
  }
};

TEST(SpaceSideBySide, TasksGetProblemsOfTheirOwnWithTheCallersValues) {
  set_network(/*HANDLE=*/false);
  TaskThreads tasks(4);
  Fixture F;
  constexpr int TASKS = 6;
  std::vector<double> expected(TASKS);
  for (int t = 0; t < TASKS; ++t) expected[static_cast<std::size_t>(t)] = F.P.value(F.point(t + 1).data());
  EXPECT_FALSE(F.glue.overflow_seen());
  space_infunk() = true;
  space_overflow() = false;
  std::vector<double> got(TASKS), far(TASKS);
  std::vector<int> own(TASKS), infunk(TASKS), overflow_after(TASKS);
  strategy::side_by_side(F.P, TASKS, [&](const SpaceProblem& Q, int t) {
    const auto k = static_cast<std::size_t>(t);
    own[k] = &Q != &F.P;
    infunk[k] = space_infunk();
    got[k] = Q.value(F.point(t + 1).data());
    if (t == 4) far[k] = Q.value(F.point(t + 1, /*FAR=*/true).data());
    overflow_after[k] = space_overflow();
  });
  for (int t = 0; t < TASKS; ++t) {
    const auto k = static_cast<std::size_t>(t);
    EXPECT_TRUE(own[k]) << "task " << t;
    EXPECT_TRUE(infunk[k]) << "task " << t << " starts with the caller's switches";
    EXPECT_EQ(got[k], expected[k]) << "task " << t;  // the same bits
    EXPECT_FALSE(overflow_after[k]) << "the wall clears the switch";
  }
  EXPECT_EQ(far[4], SPACE_OVERFLOW_WALL);
  EXPECT_TRUE(F.glue.overflow_seen()) << "the task's overflow is noted in the caller's glue";
  EXPECT_FALSE(space_overflow());
  PECKCOM.reset();
}

TEST(SpaceSideBySide, TasksRunInOrderOnTheCallersProblemWhereTheyCannotStandApart) {
  for (const bool handle : {true, false}) {
    SCOPED_TRACE(handle ? "overflows handled, 4 threads" : "one thread");
    set_network(handle);
    TaskThreads tasks(handle ? 4 : 1);
    Fixture F;
    std::vector<int> order;
    std::vector<int> same;
    strategy::side_by_side(F.P, 5, [&](const SpaceProblem& Q, int t) {
      order.push_back(t);
      same.push_back(&Q == &F.P);
    });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(same, (std::vector<int>{1, 1, 1, 1, 1}));
  }
  PECKCOM.reset();
}

TEST(SpaceSideBySide, ProgressCountsEveryTasksValuesAndSpeaksEveryTenSeconds) {
  set_network(/*HANDLE=*/false);
  TaskThreads tasks(4);
  Fixture F;
  std::mutex m;
  std::vector<std::string> lines;
  auto clock = std::chrono::steady_clock::time_point{};
  std::mutex clock_m;
  auto now = [&] {
    std::lock_guard<std::mutex> lock(clock_m);
    return clock;
  };
  auto advance = [&](int seconds) {
    std::lock_guard<std::mutex> lock(clock_m);
    clock += std::chrono::seconds(seconds);
  };
  auto progress = std::make_shared<FitProgress>(
      [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(line);
      },
      now);
  const SpaceProblem P = with_progress(F.P, progress);
  const std::vector<double> x = F.point(1);
  // 255 values: the clock is not read yet, whatever its time.
  advance(11);
  for (int k = 0; k < 255; ++k) P.value(x.data());
  EXPECT_TRUE(lines.empty());
  // The 256th, counted in a task's fresh copy, reads it: 11 s, a line.
  strategy::side_by_side(P, 2, [&](const SpaceProblem& Q, int t) {
    if (t == 1) Q.value(x.data());
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            " Still fitting: 11 s since the fit began (time stopped by Ctrl-Z included), 256 values of the likelihood "
            "computed.");
  // 4 tasks of 256 values each, 5 s on: no line before 21 s.
  advance(5);
  strategy::side_by_side(P, 4, [&](const SpaceProblem& Q, int) {
    for (int k = 0; k < 256; ++k) Q.value(x.data());
  });
  EXPECT_EQ(lines.size(), 1u);
  advance(6);
  for (int k = 0; k < 256; ++k) P.value(x.data());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            " Still fitting: 22 s since the fit began (time stopped by Ctrl-Z included), 1536 values of the likelihood "
            "computed.");
  PECKCOM.reset();
}

// A probe of many moves on a large network goes to tasks side by side (a
// task a thread, each on a likelihood work of its own) and gives what it
// gives on one thread, bit for bit: the fall, the lowest trial point and the
// move and step that led there.
// 40 persons in two dimensions, p 2, positions on a spiral, every alpha
// fitted to its row but the last person's, 1.6 times that: every gradient entry
// is above the bound, and the move of the last parameter, the last of the
// moves, falls the most.
TEST(SpaceSideBySide, AProbeOfManyMovesSplitsAndGivesWhatOneThreadGives) {
  constexpr int N = 40;
  set_network(N, 2, /*HORIZONTAL_ONLY=*/true, /*HANDLE=*/false,
              [](int i, int j) { return i != j && ((i * 7 + j * 3) % 5 < 2 || std::abs(i - j) == 1) ? 1 : 0; });
  const PeckCom& pc = PECKCOM;
  SpaceWork W;
  SpaceGlue glue(W, /*FIXP=*/true, 2.0);
  const SpaceProblem plain = glue.problem(W.prm);
  SpaceParams prm = plain.base;
  prm.P = 2.0;
  for (int i = 1; i <= N; ++i) {
    prm.b(i, 1) = 1.0 + 0.1 * i * std::cos(0.7 * i);
    prm.b(i, 2) = 1.0 + 0.1 * i * std::sin(0.7 * i);
  }
  // Each row's alpha such that its probabilities add up to its ties.
  for (int i = 1; i <= N; ++i) {
    double ties = 0.0, scale = 0.0;
    for (int j = 1; j <= N; ++j) {
      if (j == i) continue;
      const double s = std::pow(prm.b(i, 1) - prm.b(j, 1), 2) + std::pow(prm.b(i, 2) - prm.b(j, 2), 2);
      scale += 1.0 / (1.0 + std::pow(1.0 + s, 0.25));
      ties += pc.matrix(i, j);
    }
    prm.alpha(i) = ties / scale;
  }
  prm.alpha(N) *= 1.6;
  const std::vector<double> x = strategy::moving_of(plain, prm);
  // The likelihood works of their own that the probe's tasks took.
  std::atomic<int> copies{0};
  SpaceProblem P = plain;
  P.fresh = [fresh = plain.fresh, &copies] {
    copies.fetch_add(1);
    return fresh();
  };
  strategy::EdgeProbe one, four;
  {
    TaskThreads tasks(1);
    one = strategy::probe_edges(P, x.data());
  }
  EXPECT_EQ(copies.load(), 0);
  {
    TaskThreads tasks(4);
    four = strategy::probe_edges(P, x.data());
  }
  EXPECT_EQ(copies.load(), 4) << "the moves went to a task a thread";
  ASSERT_GT(one.fall, 1.0);
  ASSERT_EQ(one.along.size(), x.size());
  EXPECT_EQ(one.along.back(), 1.0) << "the last move leads lowest";
  EXPECT_EQ(four.fall, one.fall);
  EXPECT_EQ(four.best, one.best);
  EXPECT_EQ(four.at, one.at);
  EXPECT_EQ(four.along, one.along);
  EXPECT_EQ(four.step, one.step);
  PECKCOM.reset();
}

}  // namespace
}  // namespace kebo::testing
