// Independent tasks run side by side. run_tasks(TASKS, BODY) runs BODY(t)
// for t = 0..TASKS-1, each exactly once, on the calling thread and on as
// many helper threads as the budget has free, and returns when all are done.
// A body that writes only its own task's results, and reads nothing another
// task writes, gives the same results for any number of threads; the caller
// folds them afterwards in task order.
//
// The budget (task_threads(), the caller included) is shared by nested
// calls: a task may run tasks of its own and takes the helpers that are free
// at that moment (none: its tasks start on its own thread, in order).
// Helpers are threads started for a call; one that has run out of tasks of
// its call gives its place back and, while a place can be had again, takes
// part in the latest call that still has tasks not begun (a nested call
// that found no helper free gets the threads that free up later); it ends
// when no call has, so nothing spins or waits between calls. Tasks are meant
// to be long (a descent or more): starting a helper costs some tens of
// microseconds.
//
// A run-time service like the clock: the budget is one per process.
#pragma once

#include <functional>
#include <string>

namespace kebo {

// Runs BODY(t) for t = 0..TASKS-1 and returns when all are done. Where bodies
// throw, the exception of the lowest such task is thrown again once every
// task has ended.
void run_tasks(int TASKS, const std::function<void(int)>& BODY);

// Whether the calling thread is running a task of some call of run_tasks.
bool in_task();

// How many helpers the budget has free at this moment (a call made now
// would take at most that many). Others may take them meanwhile: a hint for
// sizing work, never a promise.
int free_task_helpers();

// The threads the tasks may use at once, the callers' included: KEBO_THREADS
// from the environment when it holds a number from 1 to 64, otherwise the
// machine's cores (at most 64). set_task_threads changes it (tests, the
// benchmark); not while tasks run.
int task_threads();
void set_task_threads(int THREADS);

// A number of threads from the environment variable NAME where it holds a
// number from 1 to MOST_THREADS, otherwise FALLBACK.
inline constexpr int MOST_THREADS = 64;
int threads_from_environment(const char* NAME, int FALLBACK);

// The line saying that the environment variable NAME holds something other
// than a number of threads from 1 to MOST_THREADS (0, 65, -1, a word, an
// empty value), so that DEFAULT_WORDS ("8 threads, one a core") are used:
// " KEBO_THREADS=65 is not a number of threads from 1 to 64; the default is
// used: 8 threads, one a core." Empty where NAME is unset or holds such a
// number.
std::string threads_setting_note(const char* NAME, const std::string& DEFAULT_WORDS);

// The note of KEBO_THREADS (the default: the machine's cores, at most
// MOST_THREADS), for the program to say once at start-up.
std::string task_threads_note();

}  // namespace kebo
