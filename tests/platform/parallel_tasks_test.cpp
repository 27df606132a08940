// Tasks side by side: every task runs exactly once for any budget of threads
// and any number of tasks, nested calls included; no more threads run tasks
// at once than the budget allows; the lowest failing task's exception comes
// back once every task has ended; results written task by task are the same
// for any number of threads.
#include "platform/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/failing_allocations.h"
#include "support/threads.h"

namespace kebo::testing {
namespace {

// Counts the threads inside tasks at once and remembers the most.
struct Crowd {
  std::atomic<int> now{0}, most{0};
  void enter() {
    const int n = now.fetch_add(1) + 1;
    for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {
    }
  }
  void leave() { now.fetch_sub(1); }
};

TEST(ParallelTasks, EveryTaskRunsOnceWithinTheBudget) {
  for (int threads : {1, 2, 3, 8}) {
    TaskThreads scope(threads);
    for (int tasks : {0, 1, 2, 5, 40}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << tasks << " tasks");
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
      Crowd crowd;
      EXPECT_FALSE(in_task());
      run_tasks(tasks, [&](int t) {
        EXPECT_TRUE(in_task());
        crowd.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        runs[static_cast<std::size_t>(t)].fetch_add(1);
        crowd.leave();
      });
      EXPECT_FALSE(in_task());
      for (int t = 0; t < tasks; ++t) EXPECT_EQ(runs[static_cast<std::size_t>(t)].load(), 1) << "task " << t;
      EXPECT_LE(crowd.most.load(), threads);
      if (threads > 1 && tasks == 40) {
        EXPECT_GT(crowd.most.load(), 1) << "the helpers took part";
      }
    }
  }
}

TEST(ParallelTasks, NestedCallsShareTheBudgetAndAllFinish) {
  for (int threads : {1, 2, 4, 8}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    TaskThreads scope(threads);
    constexpr int OUTER = 6, INNER = 7;
    std::vector<std::atomic<int>> runs(OUTER * INNER);
    Crowd crowd;
    run_tasks(OUTER, [&](int o) {
      run_tasks(INNER, [&](int i) {
        crowd.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runs[static_cast<std::size_t>(o * INNER + i)].fetch_add(1);
        crowd.leave();
      });
    });
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
    EXPECT_LE(crowd.most.load(), threads);
    // Every helper went back to the budget: a later call has them all again.
    Crowd again;
    run_tasks(2 * threads, [&](int) {
      again.enter();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      again.leave();
    });
    EXPECT_LE(again.most.load(), threads);
    if (threads > 1) {
      EXPECT_GT(again.most.load(), 1);
    }
  }
}

// A nested call that starts while every helper is busy gets the threads that
// free up later: the outer call's other tasks last until the inner call has
// begun, then end, and their threads take part in the inner call's tasks,
// which all run once, within the budget.
TEST(ParallelTasks, ANestedCallGetsTheHelpersThatFreeUpLater) {
  TaskThreads scope(4);
  constexpr int INNER = 48;
  std::vector<std::atomic<int>> runs(INNER);
  Crowd crowd;
  std::atomic<bool> inner_begun{false};
  run_tasks(4, [&](int o) {
    if (o != 0) {
      while (!inner_begun.load()) std::this_thread::yield();
      return;
    }
    run_tasks(INNER, [&](int i) {
      inner_begun.store(true);
      crowd.enter();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      runs[static_cast<std::size_t>(i)].fetch_add(1);
      crowd.leave();
    });
  });
  for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
  EXPECT_GT(crowd.most.load(), 1) << "threads freed by the outer call took part";
  EXPECT_LE(crowd.most.load(), 4);
}

// A helper whose start finds no memory (its thread's state cannot be
// allocated): the call goes on with the threads there are, every task runs
// once, the call returns only once they all ended (the helpers already
// started run the body the call owns), and every place taken goes back to
// the budget, so that later calls have all their threads again.
TEST(ParallelTasks, AHelperThatCannotStartLeavesEveryTaskRunOnceAndThePlacesBack) {
  constexpr int THREADS = 4, TASKS = 12;
  TaskThreads scope(THREADS);
  for (int failing : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "the start of helper " << failing << " fails");
    std::vector<std::atomic<int>> runs(TASKS);
    {
      FailingAllocations fail(/*count=*/1, /*passing=*/failing - 1);
      // The body made here, for this call only: a helper that ran it after
      // the call returned would use this frame's memory (the sanitizers say so).
      EXPECT_NO_THROW(run_tasks(TASKS, [&runs](int t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        runs[static_cast<std::size_t>(t)].fetch_add(1);
      }));
    }
    for (int t = 0; t < TASKS; ++t) EXPECT_EQ(runs[static_cast<std::size_t>(t)].load(), 1) << "task " << t;
    // The helpers that started give their places back as they leave (a
    // generous guard against a hang, never a measure).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (free_task_helpers() != THREADS - 1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(free_task_helpers(), THREADS - 1);
    // A later call has its helpers again.
    Crowd crowd;
    run_tasks(2 * THREADS, [&](int) {
      crowd.enter();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      crowd.leave();
    });
    EXPECT_GT(crowd.most.load(), 1);
  }
}

TEST(ParallelTasks, TheLowestFailingTaskIsThrownAfterEveryTaskEnded) {
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    TaskThreads scope(threads);
    std::vector<std::atomic<int>> runs(12);
    try {
      run_tasks(12, [&](int t) {
        runs[static_cast<std::size_t>(t)].fetch_add(1);
        if (t == 9 || t == 4) throw std::runtime_error("task " + std::to_string(t));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 4");
    }
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
    EXPECT_FALSE(in_task());
  }
}

TEST(ParallelTasks, ResultsAreTheSameForAnyThreads) {
  auto results = [](int threads) {
    TaskThreads scope(threads);
    std::vector<double> out(64);
    run_tasks(64, [&](int t) {
      double v = 1.0 + t;
      for (int k = 0; k < 2000; ++k) v = std::pow(std::log(v + 2.0) + 1.0, 1.3);
      out[static_cast<std::size_t>(t)] = v;
    });
    return out;
  };
  const std::vector<double> one = results(1);
  for (int threads : {2, 3, 8}) EXPECT_EQ(results(threads), one) << threads << " threads";
}

TEST(ParallelTasks, ThreadsFromTheEnvironmentAreANumberFromOneTo64) {
  const struct {
    const char* text;  // nullptr: unset
    int threads;
  } cases[] = {{"8", 8}, {"1", 1}, {"64", 64}, {"0", 5}, {"65", 5}, {"-2", 5}, {"3x", 5}, {"", 5}, {" 4", 4},
               {nullptr, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
    if (c.text == nullptr) {
      unsetenv("KEBO_TEST_THREADS");
    } else {
      setenv("KEBO_TEST_THREADS", c.text, 1);
    }
    EXPECT_EQ(threads_from_environment("KEBO_TEST_THREADS", 5), c.threads);
  }
  unsetenv("KEBO_TEST_THREADS");
}

TEST(ParallelTasks, ASettingThatIsNotANumberOfThreadsIsSaidWithTheDefault) {
  const std::string tail = " is not a number of threads from 1 to 64; the default is used: 5 threads.";
  const struct {
    const char* text;  // nullptr: unset
    bool said;
  } cases[] = {{"0", true},  {"65", true},  {"-1", true},   {"many", true}, {"", true},        {"3x", true},
               {"1", false}, {"64", false}, {" 4", false},  {nullptr, false}, {"99999999999999999999", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
    if (c.text == nullptr) {
      unsetenv("KEBO_TEST_THREADS");
    } else {
      setenv("KEBO_TEST_THREADS", c.text, 1);
    }
    const std::string note = threads_setting_note("KEBO_TEST_THREADS", "5 threads");
    EXPECT_EQ(note, c.said ? " KEBO_TEST_THREADS=" + std::string(c.text) + tail : "");
    // The note and the number used agree.
    EXPECT_EQ(threads_from_environment("KEBO_TEST_THREADS", 5) == 5, c.said || c.text == nullptr);
  }
  unsetenv("KEBO_TEST_THREADS");
}

}  // namespace
}  // namespace kebo::testing
