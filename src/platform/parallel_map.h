// A deterministic parallel map: a loop of BLOCKS independent blocks run by a
// pool of worker threads and the calling thread together. Each block is run
// exactly once, by whichever thread claims it first; a body that writes only
// the results of its own block (and reads nothing another block writes)
// therefore gives the same results, bit for bit, for any number of threads.
// Sums over blocks are for the caller to form afterwards, in block order.
//
// The pool is a run-time service like the clock: one per process
// (parallel_pool()), its workers started at the first run that can use them
// and asleep between runs. One thread runs everything inline.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kebo {

class ParallelMap {
 public:
  // THREADS: the threads that share a run, the caller included (at least 1).
  explicit ParallelMap(int THREADS = 1);
  ~ParallelMap();
  ParallelMap(const ParallelMap&) = delete;
  ParallelMap& operator=(const ParallelMap&) = delete;

  // The threads that share a run. Setting them stops the workers; the next
  // run starts as many as it needs. Not to be called during a run.
  int threads() const { return threads_; }
  void set_threads(int THREADS);

  // Runs BODY(b) for b = 0..BLOCKS-1, each once, and returns when all are
  // done. With one thread, or one block, the blocks run in order on the
  // calling thread. Not reentrant: a body must not call run.
  void run(int BLOCKS, const std::function<void(int)>& BODY);

  // The most blocks one run takes.
  static constexpr int MOST_BLOCKS = 0xFFFF;

 private:
  void start_workers();
  void stop_workers();
  void worker();
  // Claims and runs blocks of the current run until none is left.
  void take_blocks();

  int threads_ = 1;
  std::vector<std::thread> workers_;
  // The current run in one word, so that a claim sees the run it belongs to:
  // run number (bits 32..63), its blocks (16..31), the next block (0..15).
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<const std::function<void(int)>*> body_{nullptr};
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
};

// The process's pool. Its threads: KEBO_PAIR_THREADS from the environment
// when it holds a number from 1 to 64, otherwise one.
ParallelMap& parallel_pool();

// The line saying that KEBO_PAIR_THREADS holds something other than a number
// from 1 to 64 and that the default (one thread) is used; empty where it is
// unset or holds such a number. For the program to say once at start-up.
std::string pair_threads_note();

}  // namespace kebo
