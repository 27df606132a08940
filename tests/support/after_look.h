// A change another program makes right after the next look at a name: a
// test sets it, installs after_look_once with set_after_resolve, and the
// change runs once, at the end of the next look. ChangeAtLook does the same
// at a given look of one name, and takes the stand-in away when it goes.
#pragma once

#include <functional>
#include <string>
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

// While it lives, CHANGE runs once, right after the NTH look at NAME (the
// name as it was looked at); done() says whether it ran.
class ChangeAtLook {
 public:
  ChangeAtLook(std::string name, std::function<void()> change, int nth = 1) {
    state() = State{std::move(name), std::move(change), nth, false};
    was_ = set_after_resolve(at_look);
  }
  ~ChangeAtLook() {
    set_after_resolve(was_);
    state() = State{};
  }
  ChangeAtLook(const ChangeAtLook&) = delete;
  ChangeAtLook& operator=(const ChangeAtLook&) = delete;
  bool done() const { return state().done; }

 private:
  struct State {
    std::string name;
    std::function<void()> change;
    int left = 0;
    bool done = false;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void at_look(const ResolvedName& look) {
    State& s = state();
    if (s.done || !s.change || look.name() != s.name || --s.left > 0) return;
    s.done = true;
    s.change();
  }
  AfterResolve was_ = nullptr;
};

}  // namespace kebo::testing
