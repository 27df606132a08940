// A command of the main menu is a unit: stopped anywhere (Ctrl-C, an error
// the main menu catches, the end of the run), it leaves the data, names,
// roles, remembered answers, settings and menus as they were before it, or as
// they were after the last step it finished. The main menu's runner keeps
// the state to come back to; a command (in whatever subsystem it lives) says
// that a step is finished, and that what it did so far stays, by calling
// step_finished(): after a variable is made and named in its line, after the
// data file or the settings file is written, when a command's own menu
// comes back after one of its choices. A settings file written is a step
// of the settings alone: step_finished(FinishedStep::Settings) keeps the
// settings as written, and a later stop puts back everything else (the
// remembered answers and roles among it) as the last whole step left it.
#pragma once

#include <functional>

namespace kebo {

// What a finished step keeps.
enum class FinishedStep {
  Whole,     // everything the command did so far
  Settings,  // the settings (what the settings file holds) alone
};

// A step of the running command is finished: the state now (all of it, or
// its settings) is the state a later stop of the command comes back to.
// Nothing when no command runs.
void step_finished(FinishedStep STEP = FinishedStep::Whole);

// While one lives, step_finished() calls KEEP (the main menu's runner, which
// takes the state now). One at a time: a keeper made while another lives
// takes its place, and gives it back when it ends.
class StepKeeper {
 public:
  explicit StepKeeper(std::function<void(FinishedStep)> KEEP);
  ~StepKeeper();
  StepKeeper(const StepKeeper&) = delete;
  StepKeeper& operator=(const StepKeeper&) = delete;
  // What step_finished() does while this keeper is the current one.
  void keep(FinishedStep STEP) const {
    if (keep_) keep_(STEP);
  }

 private:
  std::function<void(FinishedStep)> keep_;
  StepKeeper* before_;
};

}  // namespace kebo
