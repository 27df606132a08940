// The deterministic parallel map: every block runs exactly once whatever the
// number of threads and blocks; results written block by block are the same
// bit for bit for any number of threads; runs follow one another without a
// block of one run leaking into the next; the pool stops and starts again
// when its threads change.
#include "platform/parallel_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace kebo::testing {
namespace {

// Per block a few transcendental steps, so that the threads overlap.
double block_value(int b, int run) {
  double v = 1.0 + b * 0.001 + run;
  for (int k = 0; k < 50; ++k) v = std::pow(std::log(v + 2.0) + 1.0, 1.3);
  return v;
}

TEST(ParallelMap, EveryBlockRunsOnceForAnyThreadsAndBlocks) {
  for (int threads : {1, 2, 3, 8}) {
    ParallelMap pool(threads);
    for (int blocks : {0, 1, 2, 7, 64, 1000}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << blocks << " blocks");
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(blocks));
      const std::function<void(int)> body = [&](int b) { runs[static_cast<std::size_t>(b)].fetch_add(1); };
      pool.run(blocks, body);
      for (int b = 0; b < blocks; ++b) EXPECT_EQ(runs[static_cast<std::size_t>(b)].load(), 1) << "block " << b;
    }
  }
}

TEST(ParallelMap, ResultsAreTheSameBitForBitForAnyThreads) {
  constexpr int BLOCKS = 257, RUNS = 40;
  // The reference: every block in order on the calling thread.
  std::vector<double> plain(static_cast<std::size_t>(BLOCKS * RUNS));
  for (int r = 0; r < RUNS; ++r)
    for (int b = 0; b < BLOCKS; ++b) plain[static_cast<std::size_t>(r * BLOCKS + b)] = block_value(b, r);
  for (int threads : {1, 2, 3, 5, 8, 16}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    ParallelMap pool(threads);
    std::vector<double> out(plain.size(), -1.0);
    // Many runs in a row: a late worker of one run must not take a block of the next.
    for (int r = 0; r < RUNS; ++r) {
      const std::function<void(int)> body = [&](int b) {
        out[static_cast<std::size_t>(r * BLOCKS + b)] = block_value(b, r);
      };
      pool.run(BLOCKS, body);
    }
    EXPECT_EQ(std::memcmp(out.data(), plain.data(), plain.size() * sizeof(double)), 0);
  }
}

TEST(ParallelMap, ThreadsCanChangeBetweenRuns) {
  ParallelMap pool(4);
  std::vector<int> seen(16, 0);
  const std::function<void(int)> body = [&](int b) { seen[static_cast<std::size_t>(b)] += 1; };
  pool.run(16, body);
  pool.set_threads(2);
  EXPECT_EQ(pool.threads(), 2);
  pool.run(16, body);
  pool.set_threads(1);
  pool.run(16, body);
  pool.set_threads(0);  // below 1: one thread
  EXPECT_EQ(pool.threads(), 1);
  pool.run(16, body);
  for (int v : seen) EXPECT_EQ(v, 4);
}

}  // namespace
}  // namespace kebo::testing
