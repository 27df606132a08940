// A command of the main menu is a unit. Stopped anywhere (Ctrl-C, an error
// the main menu catches, the end of the run), it leaves the data set, the
// names and roles of the variables, the remembered answers, the settings and
// the menus as they were before it, or as they were after the last step it
// finished (platform/finished_step.h); after a settings file written as a
// step, its settings as written and the rest as before.
//
// The main menu's runner holds a CommandUnit while a command runs. It keeps
// copies of the global stores listed in command_unit.cpp, each entry saying
// how its store is taken and put back, and whether it is a setting: the
// store's shape (its records, variable count, names and groups), the data
// set's flags and names, every option group, the main program's state, QAP's
// last analysis, and the remembered answers of the commands and the
// dialogue. A step's copies are made apart and take the place of the
// earlier ones whole, so that a copy that fails (no memory) leaves those as
// they were. What it does not
// copy is the two large arrays of values, the store's VARS (15000 records by
// 100 variables) and the self-pair values DIAGS: a command that is stopped
// before it made a variable whole leaves only columns past the variable
// count, which the count put back hides and the next variable made there
// writes over; a command that changes values in place builds the new values
// apart and puts them in place at one point, after which no interruption
// point is met (model 12's statuses), or keeps the old values in a
// StoreValuesGuard until it is done (IMPORT, whose data check follows the
// change; DROP, which shifts the columns after the one dropped).
//
// Kept as they are after a stop, since they tell what is on disk: the files
// MAKE made in the run.
//
// Where the settings file cannot be written (the last reading of it could
// not read it), the settings a command changed are kept for the rest of the
// run (data/settings.h keep_for_the_run) at the points where they stay: a
// finished step, and the command's end. A command stopped keeps none of
// what it changed after its last finished step, since that is put back.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/finished_step.h"

namespace kebo {

// A copy of one store of the unit.
class StoreCopy {
 public:
  virtual ~StoreCopy() = default;
  // The store copied in (the store itself unchanged).
  virtual void take() = 0;
  // The copy put in place of the store.
  virtual void put_back() const = 0;
  // A settings step, for a store that is not a setting as a whole: the
  // settings it holds in the run's own form copied in alone (never failing).
  virtual void take_settings() {}
  // The copy is no longer one to put back, only storage for a later take:
  // what it holds that is not its own storage is let go (most: nothing).
  virtual void let_go() {}
  // The settings of the settings file it holds that the store has changed
  // since the take kept for the run (data/settings.h keep_for_the_run), all
  // or none (most: nothing to keep).
  virtual void keep_changed_for_the_run() const {}
};

class CommandUnit {
 public:
  // Takes the state now; while the unit lives, step_finished() takes it again.
  CommandUnit();
  // Puts the state back unless the command ended whole (kept) or it was put back already.
  ~CommandUnit();
  CommandUnit(const CommandUnit&) = delete;
  CommandUnit& operator=(const CommandUnit&) = delete;

  // The command ended whole: nothing is put back. Where the settings file
  // cannot take what the command set (the last reading could not read it),
  // the settings it changed are kept for the run first, so that a later
  // reading of the file does not undo them; a failed allocation there
  // leaves the command to be put back.
  void keep();
  // The command was stopped: the state taken last is put back now.
  void put_back();
  // A data file was saved since the state was last taken whole: put_back
  // keeps its facts, and what failed after it is said as after a save.
  bool saved_since() const;

  // One copy per store of the list, in its order.
  using Copies = std::vector<std::unique_ptr<StoreCopy>>;

 private:
  void take(FinishedStep STEP);
  // The settings changed since the state was last taken kept for the run,
  // where the settings file cannot take them.
  void keep_settings_set() const;
  Copies saved_;
  // The copies the last step gave up, kept for the next one: copied into,
  // they need no new storage.
  static Copies spare_;
  bool done_ = false;
  int saves_ = 0;  // DATASET.SAVES when the state was last taken whole: a save since keeps its facts
  StepKeeper keeper_;
};

// The global stores the unit keeps, by the names the code gives them
// (DYADSTOR, MAKEMEM, "structure_module()"), in the order of its list.
std::vector<std::string_view> unit_store_names();
// The global stores it leaves alone, each rebuilt by every command that uses
// it or holding nothing a command remembers (work storage, caches, the
// screen's size); command_unit.cpp says why for each.
std::vector<std::string_view> stores_left_alone();

// The store's values (DYADSTOR's VARS and DATASET's DIAGS) as they are when it
// is made, put back by its destructor unless release() was called: for a
// command that changes values in place and meets a question, an interruption
// point or a possible error afterwards.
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
