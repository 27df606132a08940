// A change another program makes right after the next look at a name: a
// test sets it, installs after_look_once with set_after_resolve, and the
// change runs once, at the end of the next look.
#pragma once

#include <functional>
#include <utility>

#include "platform/files/file_names.h"

namespace kebo::testing {

inline std::function<void()>& change_after_look() {
  static std::function<void()> change;
  return change;
}

inline void after_look_once(const ResolvedName&) {
  if (!change_after_look()) return;
  const std::function<void()> once = std::move(change_after_look());
  change_after_look() = nullptr;
  once();
}

}  // namespace kebo::testing
