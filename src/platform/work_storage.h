// Work storage of the numerical routines. Each work allocation passes through
// here, so that tests can make allocations fail and check the reports.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kebo {

// Throws std::bad_alloc when a test has asked for allocation failures.
void check_work_allocation();

// Work storage of `n` zeroed elements (a negative count is taken as 0).
// Throws std::bad_alloc when the storage cannot be had.
template <class T>
std::vector<T> work_array(long long n) {
  check_work_allocation();
  return std::vector<T>(n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Makes V hold `n` zeroed elements (a negative count is taken as 0), reusing
// its storage when it is large enough: only growth allocates (and only growth
// passes through the test hook). Throws std::bad_alloc when it cannot grow.
template <class T>
void work_assign(std::vector<T>& v, long long n) {
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (size > v.capacity()) check_work_allocation();
  v.assign(size, T{});
}

// For tests: after `passing` more work allocations that succeed, the next
// `count` fail with std::bad_alloc. A helper thread's start (run_tasks) is a
// work allocation too.
void fail_work_allocations(int count, int passing = 0);

}  // namespace kebo
