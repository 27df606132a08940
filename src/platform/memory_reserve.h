// A reserve of memory the run holds from its start and gives back when an
// allocation fails.
//
// The C++ library makes its room for thrown exceptions when the program is
// loaded. Where the address space is so short that it could not (a run
// under a tight `ulimit -v`), the first failed allocation could not even be
// thrown, and the run would end by terminate instead of with its line and
// status. The reserve is given back to the system at the first failure, so
// that the failure can be thrown, caught and said. A failure small enough
// for the reserve to meet is absorbed with nothing thrown; either way the
// reserve is gone until it is held anew, which the run does at points every
// path passes (the top of each start-up step and of each main-menu round,
// the end of each command's work), never at the sites that catch a failure.
#pragma once

namespace kebo {

// Takes the reserve (when it is not held) and makes every failed allocation
// give it back before the failure is thrown. False where even the reserve
// cannot be had: the run is too short of memory to go on. Safe to call at
// any time: a reserve held stays as it is, one given back is taken anew.
bool hold_memory_reserve() noexcept;

}  // namespace kebo
