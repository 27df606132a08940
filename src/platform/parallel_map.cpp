#include "platform/parallel_map.h"

#include "platform/interrupt_note.h"
#include "platform/parallel_tasks.h"

#include <algorithm>
#include <chrono>

namespace kebo {

namespace {

// A worker that finds no run spins this long for the next before it sleeps
// (runs often follow one another closely: the evaluations of a line search).
constexpr auto SPIN_BEFORE_SLEEP = std::chrono::microseconds(5);
// The calling thread, waiting for blocks that workers still run, spins this
// long before it sleeps until the last block is done.
constexpr auto SPIN_BEFORE_WAIT = std::chrono::microseconds(20);
// The pool's threads when the environment does not say: one. The spatial
// fits run their independent tasks side by side (platform/parallel_tasks.h),
// which keeps the cores busy at no cost in CPU time; spreading the pairs of
// each evaluation over threads as well buys little wall time and costs much
// CPU time (the 55-person fit of the benchmark on an idle machine of 8
// cores: 37 s and 97 s of CPU with the tasks alone, 41 s and 104 s with the
// pool of 8 too), so the pool is the user's choice (KEBO_PAIR_THREADS).
constexpr int DEFAULT_THREADS = 1;

constexpr std::uint64_t FIELD = 0xFFFF;

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

std::uint64_t blocks_of(std::uint64_t t) { return (t >> 16) & FIELD; }
std::uint64_t next_of(std::uint64_t t) { return t & FIELD; }

// Spins while PRED holds, at most LIMIT; true when PRED stopped holding.
template <typename Pred>
bool spin_while(Pred PRED, std::chrono::microseconds LIMIT) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1;; ++k) {
    if (!PRED()) return true;
    cpu_relax();
    if (k % 32 == 0 && std::chrono::steady_clock::now() - start > LIMIT) return false;
  }
}


}  // namespace

ParallelMap::ParallelMap(int THREADS) : threads_(std::max(1, THREADS)) {}

ParallelMap::~ParallelMap() { stop_workers(); }

void ParallelMap::set_threads(int THREADS) {
  stop_workers();
  threads_ = std::max(1, THREADS);
}

void ParallelMap::start_workers() {
  // The workers leave the dialogue's signals to the main thread.
  SignalsHeldBack held;
  for (int k = 1; k < threads_; ++k) workers_.emplace_back([this] { worker(); });
}

void ParallelMap::stop_workers() {
  if (workers_.empty()) return;
  stop_.store(true, std::memory_order_release);
  // A new run of no blocks wakes every worker, which then sees the stop.
  const std::uint64_t t = ticket_.load(std::memory_order_relaxed);
  ticket_.store(((t >> 32) + 1) << 32, std::memory_order_release);
  ticket_.notify_all();
  for (std::thread& w : workers_) w.join();
  workers_.clear();
  stop_.store(false, std::memory_order_relaxed);
}

void ParallelMap::take_blocks() {
  for (;;) {
    std::uint64_t t = ticket_.load(std::memory_order_acquire);
    if (next_of(t) >= blocks_of(t)) return;
    // The claim holds only while the word is unchanged, so the block belongs
    // to the run the word names, and that run waits for it.
    if (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    const std::function<void(int)>* body = body_.load(std::memory_order_acquire);
    (*body)(static_cast<int>(next_of(t)));
    // The last block wakes the calling thread if it sleeps.
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(blocks_of(t))) done_.notify_one();
  }
}

void ParallelMap::worker() {
  for (;;) {
    take_blocks();
    if (stop_.load(std::memory_order_acquire)) return;
    const std::uint64_t t = ticket_.load(std::memory_order_acquire);
    if (next_of(t) < blocks_of(t)) continue;
    // Every block of the present run is taken: wait for the next run.
    const bool changed = spin_while(
        [&] { return ticket_.load(std::memory_order_acquire) == t && !stop_.load(std::memory_order_relaxed); },
        SPIN_BEFORE_SLEEP);
    if (!changed) ticket_.wait(t, std::memory_order_acquire);
  }
}

void ParallelMap::run(int BLOCKS, const std::function<void(int)>& BODY) {
  if (BLOCKS <= 0) return;
  if (threads_ <= 1 || BLOCKS == 1 || BLOCKS > MOST_BLOCKS) {
    for (int b = 0; b < BLOCKS; ++b) BODY(b);
    return;
  }
  if (workers_.empty()) start_workers();
  body_.store(&BODY, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  const std::uint64_t run_number = (ticket_.load(std::memory_order_relaxed) >> 32) + 1;
  ticket_.store((run_number << 32) | (static_cast<std::uint64_t>(BLOCKS) << 16), std::memory_order_release);
  ticket_.notify_all();
  take_blocks();
  auto unfinished = [&] { return done_.load(std::memory_order_acquire) < BLOCKS; };
  if (!spin_while(unfinished, SPIN_BEFORE_WAIT)) {
    for (int seen = done_.load(std::memory_order_acquire); seen < BLOCKS; seen = done_.load(std::memory_order_acquire))
      done_.wait(seen, std::memory_order_acquire);
  }
}

ParallelMap& parallel_pool() {
  static ParallelMap pool(threads_from_environment("KEBO_PAIR_THREADS", DEFAULT_THREADS));
  return pool;
}

std::string pair_threads_note() {
  return threads_setting_note("KEBO_PAIR_THREADS", std::to_string(DEFAULT_THREADS) + (DEFAULT_THREADS == 1 ? " thread" : " threads"));
}

}  // namespace kebo
