#include "platform/work_storage.h"

#include <atomic>

namespace kebo {

namespace {
// Atomic: helper threads start and make work storage while a test arms them.
std::atomic<int> passes_wanted{0};
std::atomic<int> failures_wanted{0};
}  // namespace

void check_work_allocation() {
  if (failures_wanted.load(std::memory_order_relaxed) <= 0) return;
  if (passes_wanted.fetch_sub(1, std::memory_order_relaxed) > 0) return;
  if (failures_wanted.fetch_sub(1, std::memory_order_relaxed) > 0) throw std::bad_alloc();
}

void fail_work_allocations(int count, int passing) {
  failures_wanted.store(0, std::memory_order_relaxed);
  passes_wanted.store(passing, std::memory_order_relaxed);
  failures_wanted.store(count, std::memory_order_relaxed);
}

}  // namespace kebo
