// Makes the next work allocations of the numerical routines (and the starts
// of helper threads) fail, for the life of the object, so that the tests can
// check the allocation reports: COUNT of them, after PASSING that succeed.
#pragma once

#include "platform/work_storage.h"

namespace kebo::testing {

class FailingAllocations {
 public:
  explicit FailingAllocations(int count = 1, int passing = 0) { kebo::fail_work_allocations(count, passing); }
  ~FailingAllocations() { kebo::fail_work_allocations(0); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace kebo::testing
