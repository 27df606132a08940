#include "platform/memory_reserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kebo {
namespace {

// Enough for the exception and the lines that end the run.
constexpr std::size_t RESERVE_BYTES = 256 * 1024;

// One reserve for the process, as the allocator's handler is one; taken
// with an exchange so that threads failing at once give it back once.
std::atomic<void*> reserve{nullptr};

// The allocator's handler: the reserve given back, the allocation is tried
// again; without one, the failure is thrown.
void give_back_reserve() {
  void* held = reserve.exchange(nullptr);
  if (held == nullptr) throw std::bad_alloc();
  std::free(held);
}

}  // namespace

bool hold_memory_reserve() noexcept {
  if (reserve.load() == nullptr) {
    void* made = std::malloc(RESERVE_BYTES);
    if (made == nullptr) return false;
    void* expected = nullptr;
    if (!reserve.compare_exchange_strong(expected, made)) std::free(made);
  }
  std::set_new_handler(give_back_reserve);
  return true;
}

}  // namespace kebo
