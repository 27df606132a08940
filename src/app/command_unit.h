// A command of the main menu is a unit. Stopped anywhere (Ctrl-C, an error
// the main menu catches, the end of the run), it leaves the data set, the
// names and roles of the variables, the remembered answers, the settings and
// the menus as they were before it, or as they were after the last step it
// finished (platform/finished_step.h).
//
// The main menu's runner holds a CommandUnit while a command runs. It keeps
// the state that a stopped command could leave half made: the store's shape
// (its records, variable count, names and groups), the data set's flags and
// names, every option group, the main program's state, and the remembered
// answers of the commands and the dialogue. What it does not copy is the two
// large arrays of values, the store's VARS (15000 records by 100 variables)
// and the self-pair values DIAGS: a command that is stopped before it made a
// variable whole leaves only columns past the variable count, which the
// count put back hides and the next variable made there writes over; a
// command that changes values in place builds the new values apart and puts
// them in place at one point, after which no interruption point is met (model
// 12's statuses), or keeps the old values in a StoreValuesGuard until it is
// done (IMPORT, whose data check follows the change).
//
// Kept as they are after a stop, since they tell what is on disk: the files
// MAKE made in the run.
#pragma once

#include <memory>
#include <vector>

#include "platform/finished_step.h"

namespace kebo {

class CommandUnit {
 public:
  // Takes the state now; while the unit lives, step_finished() takes it again.
  CommandUnit();
  // Puts the state back unless the command ended whole (kept) or it was put back already.
  ~CommandUnit();
  CommandUnit(const CommandUnit&) = delete;
  CommandUnit& operator=(const CommandUnit&) = delete;

  // The command ended whole: nothing is put back.
  void keep() { done_ = true; }
  // The command was stopped: the state taken last is put back now.
  void put_back();

 private:
  struct Saved;
  void take();
  std::unique_ptr<Saved> saved_;
  static std::unique_ptr<Saved> spare_;
  bool done_ = false;
  StepKeeper keeper_;
};

// The store's values (DYADSTOR's VARS and DATASET's DIAGS) as they are when it
// is made, put back by its destructor unless release() was called: for a
// command that changes values in place and meets a question or an
// interruption point afterwards.
class StoreValuesGuard {
 public:
  StoreValuesGuard();
  ~StoreValuesGuard();
  StoreValuesGuard(const StoreValuesGuard&) = delete;
  StoreValuesGuard& operator=(const StoreValuesGuard&) = delete;
  // The command is done: the values stay as they are now.
  void release();

 private:
  std::vector<double> vars_, diags_;
  bool held_ = true;
};

}  // namespace kebo
