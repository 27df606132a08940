#include "platform/parallel_tasks.h"

#include "platform/interrupt_note.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace kebo {

namespace {

// The threads when KEBO_THREADS does not set them: one a core, at most MOST_THREADS.
int default_task_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, MOST_THREADS));
}

int threads_by_default() { return threads_from_environment("KEBO_THREADS", default_task_threads()); }

// Whether TEXT is a number of threads from 1 to MOST_THREADS: N when it is.
bool threads_of(const char* TEXT, int& N) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(TEXT, &end, 10);
  if (end == TEXT || *end != '\0' || errno != 0 || n < 1 || n > MOST_THREADS) return false;
  N = static_cast<int>(n);
  return true;
}

struct Budget {
  int threads = threads_by_default();
  std::atomic<int> free_helpers{threads - 1};
};

Budget& budget() {
  static Budget b;
  return b;
}

// Takes up to WANTED helpers from the budget: how many it got.
int take_helpers(int WANTED) {
  std::atomic<int>& free = budget().free_helpers;
  int have = free.load(std::memory_order_relaxed);
  for (;;) {
    const int take = std::min(have, WANTED);
    if (take <= 0) return 0;
    if (free.compare_exchange_weak(have, have - take, std::memory_order_acq_rel)) return take;
  }
}

void give_back(int HELPERS) {
  if (HELPERS > 0) budget().free_helpers.fetch_add(HELPERS, std::memory_order_acq_rel);
}

thread_local int task_depth = 0;

struct InTask {
  InTask() { ++task_depth; }
  ~InTask() { --task_depth; }
  InTask(const InTask&) = delete;
  InTask& operator=(const InTask&) = delete;
};

}  // namespace

int threads_from_environment(const char* NAME, int FALLBACK) {
  const char* text = std::getenv(NAME);
  int n = 0;
  return text != nullptr && threads_of(text, n) ? n : FALLBACK;
}

std::string threads_setting_note(const char* NAME, const std::string& DEFAULT_WORDS) {
  const char* text = std::getenv(NAME);
  int n = 0;
  if (text == nullptr || threads_of(text, n)) return "";
  return std::string(" ") + NAME + "=" + text + " is not a number of threads from 1 to " +
         std::to_string(MOST_THREADS) + "; the default is used: " + DEFAULT_WORDS + ".";
}

std::string task_threads_note() {
  const int n = default_task_threads();
  const unsigned cores = std::thread::hardware_concurrency();
  std::string words = std::to_string(n) + (n == 1 ? " thread" : " threads");
  if (cores > static_cast<unsigned>(MOST_THREADS)) {
    words += ", the most";
  } else if (cores > 0) {
    words += ", one a core";
  }
  return threads_setting_note("KEBO_THREADS", words);
}

bool in_task() { return task_depth > 0; }

int task_threads() { return budget().threads; }

int free_task_helpers() { return std::max(0, budget().free_helpers.load(std::memory_order_relaxed)); }

void set_task_threads(int THREADS) {
  Budget& b = budget();
  b.threads = std::clamp(THREADS, 1, MOST_THREADS);
  b.free_helpers.store(b.threads - 1, std::memory_order_release);
}

void run_tasks(int TASKS, const std::function<void(int)>& BODY) {
  if (TASKS <= 0) return;
  std::atomic<int> next{0};
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(TASKS));
  auto work = [&] {
    InTask mark;
    for (int t = next.fetch_add(1, std::memory_order_relaxed); t < TASKS;
         t = next.fetch_add(1, std::memory_order_relaxed)) {
      try {
        BODY(t);
      } catch (...) {
        errors[static_cast<std::size_t>(t)] = std::current_exception();
      }
    }
  };
  const int helpers = take_helpers(TASKS - 1);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(helpers));
  int started = 0;
  // The helpers leave the dialogue's signals to the calling thread.
  std::optional<SignalsHeldBack> held;
  if (helpers > 0) held.emplace();
  for (; started < helpers; ++started) {
    try {
      // A helper gives its place in the budget back as soon as its call has
      // no task left, so that other calls can take it.
      threads.emplace_back([&work] {
        work();
        give_back(1);
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the tasks left run on the threads there are
    }
  }
  give_back(helpers - started);
  held.reset();
  work();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace kebo
