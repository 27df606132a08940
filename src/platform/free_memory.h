// Memory the program has freed, given back to the system.
#pragma once

namespace kebo {

// Gives the pages of the free memory the allocator keeps back to the
// system, so that a large list freed piece by piece while another is made
// does not leave the run holding both. Nothing where the allocator cannot.
void give_back_free_memory() noexcept;

}  // namespace kebo
