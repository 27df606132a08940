#include "platform/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kebo {

void give_back_free_memory() noexcept {
#if defined(__GLIBC__)
  // A freed block below the allocator's threshold for pages of its own
  // stays in its heap, resident, until trimmed.
  malloc_trim(0);
#endif
}

}  // namespace kebo
