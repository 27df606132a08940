// The form in which a global store is made before main: without storage.
// A store defined `X NAME{NO_STORAGE};` takes no memory before main (with
// GCC it is made at compile time), so no want of memory can stop a run
// before it can say so; the start-up
// gives it its storage with its reset() (app/main_program.cpp,
// make_global_stores), where a failed allocation ends the run with a line.
// Every other X made (a copy, a test's own store) takes its storage as it is
// made, as before.
#pragma once

namespace kebo {

struct NoStorage {
  explicit constexpr NoStorage() = default;
};
inline constexpr NoStorage NO_STORAGE{};

}  // namespace kebo
