#include "platform/parallel_tasks.h"

#include "platform/interrupt_note.h"
#include "platform/work_storage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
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

// The budget: THREADS threads, the callers' included, of which HELD are
// helpers' places taken now. A helper's place is counted from the moment it
// is taken until it is given back, so a change of THREADS between calls
// (tests, the benchmark) counts a helper that has not yet given its place
// back (it may still be on its way out).
struct Budget {
  std::atomic<int> threads{threads_by_default()};
  std::atomic<int> held{0};
};

Budget& budget() {
  static Budget b;
  return b;
}

// Takes up to WANTED helpers' places from the budget: how many it got.
int take_helpers(int WANTED) {
  Budget& b = budget();
  int have = b.held.load(std::memory_order_relaxed);
  for (;;) {
    const int take = std::min(b.threads.load(std::memory_order_relaxed) - 1 - have, WANTED);
    if (take <= 0) return 0;
    if (b.held.compare_exchange_weak(have, have + take, std::memory_order_acq_rel)) return take;
  }
}

void give_back(int HELPERS) {
  if (HELPERS > 0) budget().held.fetch_sub(HELPERS, std::memory_order_acq_rel);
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

int task_threads() { return budget().threads.load(std::memory_order_relaxed); }

int free_task_helpers() {
  const Budget& b = budget();
  return std::max(0, b.threads.load(std::memory_order_relaxed) - 1 - b.held.load(std::memory_order_relaxed));
}

void set_task_threads(int THREADS) { budget().threads.store(std::clamp(THREADS, 1, MOST_THREADS), std::memory_order_release); }

namespace {

// One call of run_tasks: its tasks are claimed in order (next), each by one
// thread; the caller waits until every claimed task has ended (done). A
// call with tasks not yet claimed is open: helpers that have run out of
// tasks of their own take part in it (open_calls). The helpers hold the
// call while they may touch it, so it outlives its caller's frame; it owns
// the body it runs (a copy), so that nothing it holds lives in that frame.
struct Call {
  Call(int TASKS, const std::function<void(int)>& BODY) : tasks(TASKS), body(BODY), errors(static_cast<std::size_t>(TASKS)) {}
  const int tasks;
  const std::function<void(int)> body;  // run only for a claimed task, while the caller waits
  std::vector<std::exception_ptr> errors;
  std::atomic<int> next{0};
  std::mutex lock;
  std::condition_variable ended;
  int done = 0;  // under lock

  bool open() const { return next.load(std::memory_order_relaxed) < tasks; }

  // Claims and runs tasks until none is left unclaimed.
  void work() {
    InTask mark;
    for (int t = next.fetch_add(1, std::memory_order_relaxed); t < tasks; t = next.fetch_add(1, std::memory_order_relaxed)) {
      try {
        body(t);
      } catch (...) {
        errors[static_cast<std::size_t>(t)] = std::current_exception();
      }
      std::lock_guard<std::mutex> hold(lock);
      if (++done == tasks) ended.notify_all();
    }
  }

  void wait() {
    std::unique_lock<std::mutex> hold(lock);
    ended.wait(hold, [this] { return done == tasks; });
  }
};

// The open calls, the latest last: a helper takes part in the latest, whose
// caller is the most deeply nested and the soonest done. Never destroyed, so
// that a helper still looking for work as the process ends finds it whole.
struct OpenCalls {
  std::mutex lock;
  std::vector<std::shared_ptr<Call>> calls;

  void add(const std::shared_ptr<Call>& CALL) {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back(CALL);
  }
  // The latest open call (calls found closed are dropped), or none.
  std::shared_ptr<Call> latest() {
    std::lock_guard<std::mutex> hold(lock);
    while (!calls.empty()) {
      if (calls.back()->open()) return calls.back();
      calls.pop_back();
    }
    return nullptr;
  }
  void drop(const Call* CALL) {
    std::lock_guard<std::mutex> hold(lock);
    calls.erase(std::remove_if(calls.begin(), calls.end(), [CALL](const auto& c) { return c.get() == CALL || !c->open(); }),
                calls.end());
  }
};

OpenCalls& open_calls() {
  static OpenCalls* calls = new OpenCalls;
  return *calls;
}

// A helper: the tasks of its own call, then, while its place in the budget
// can be had again, those of the latest open call. It gives its place back
// whenever it has run out of tasks, so that a call starting then can take it.
void help(std::shared_ptr<Call> OWN) {
  OWN->work();
  OWN.reset();
  give_back(1);
  for (;;) {
    std::shared_ptr<Call> call = open_calls().latest();
    if (call == nullptr || take_helpers(1) == 0) return;
    call->work();
    give_back(1);
  }
}

}  // namespace

void run_tasks(int TASKS, const std::function<void(int)>& BODY) {
  if (TASKS <= 0) return;
  const auto call = std::make_shared<Call>(TASKS, BODY);
  // A call that may wait for threads is open to helpers that free up later.
  // (Listed before the places are taken: a listing short of memory takes none.)
  const bool shared = TASKS > 1 && task_threads() > 1;
  if (shared) open_calls().add(call);
  const int helpers = take_helpers(TASKS - 1);
  int started = 0;
  if (helpers > 0) {
    // The helpers leave the dialogue's signals to the calling thread.
    SignalsHeldBack held;
    for (; started < helpers; ++started) {
      // No thread to be had (the system's refusal, or no memory for the
      // thread's state or stack): the places not used go back to the budget,
      // and the tasks left run on the threads there are, the caller's
      // included, which waits below for every task begun.
      try {
        check_work_allocation();  // a helper's start allocates; tests make it fail here
        std::thread(help, call).detach();
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }
  give_back(helpers - started);
  call->work();
  call->wait();
  if (shared) open_calls().drop(call.get());
  for (const std::exception_ptr& e : call->errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace kebo
