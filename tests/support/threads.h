// Sets the threads of the process's tasks (platform/parallel_tasks.h) for
// one scope and puts the number back at its end.
#pragma once

#include "platform/parallel_tasks.h"

namespace kebo::testing {

class TaskThreads {
 public:
  explicit TaskThreads(int threads) : before_(task_threads()) { set_task_threads(threads); }
  ~TaskThreads() { set_task_threads(before_); }
  TaskThreads(const TaskThreads&) = delete;
  TaskThreads& operator=(const TaskThreads&) = delete;

 private:
  int before_;
};

}  // namespace kebo::testing
