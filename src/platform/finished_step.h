// A command of the main menu is a unit: stopped anywhere (Ctrl-C, an error
// the main menu catches, the end of the run), it leaves the data, names,
// roles, remembered answers, settings and menus as they were before it, or as
// they were after the last step it finished. The main menu's runner keeps
// the state to come back to; a command (in whatever subsystem it lives) says
// that a step is finished, and that what it did so far stays, by calling
// step_finished(): after a variable is made and named in its line, after the
// data file or the settings file is written, when a command's own menu
// comes back after one of its choices.
#pragma once

#include <functional>

namespace kebo {

// A step of the running command is finished: the state now is the state a
// later stop of the command comes back to. Nothing when no command runs.
void step_finished();

// While one lives, step_finished() calls KEEP (the main menu's runner, which
// takes the state now). One at a time: a keeper made while another lives
// takes its place, and gives it back when it ends.
class StepKeeper {
 public:
  explicit StepKeeper(std::function<void()> KEEP);
  ~StepKeeper();
  StepKeeper(const StepKeeper&) = delete;
  StepKeeper& operator=(const StepKeeper&) = delete;
  // What step_finished() does while this keeper is the current one.
  void keep() const {
    if (keep_) keep_();
  }

 private:
  std::function<void()> keep_;
  StepKeeper* before_;
};

}  // namespace kebo
