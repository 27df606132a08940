#include "platform/work_storage.h"

namespace kebo {

namespace {
int failures_wanted = 0;
}  // namespace

void check_work_allocation() {
  if (failures_wanted > 0) {
    --failures_wanted;
    throw std::bad_alloc();
  }
}

void fail_work_allocations(int count) { failures_wanted = count; }

}  // namespace kebo
