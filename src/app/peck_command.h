// The PECK command: the dialogue that chooses the variable holding the
// networks, an optional group variable, the groups, a model of the PECK MENU
// with its defaults and options, and then runs the status-model run over
// each chosen network, with the result files named after the variable.
#pragma once

#include <string>

#include "qap/group_arrays.h"

namespace kebo {

// What the command keeps from one PECK to the next.
struct PeckCommandState {
  bool GPKNOWN = false;    // "Split into groups ?" (no at program start)
  bool STOPUSER = true;    // "Stop for user input (Y) or run all groups at once (N)?" (yes at start)
  bool GPRESULTS = true;   // "Write group level results to file?"
  double PFIX = 2.0;       // the spatial model's power
  int NDIM = 2;            // the spatial model's horizontal dimensions
  bool HIERPRINT = false;  // "Should KEBO print complete information for hierarchy routine?"
  bool BTDEBUG = false;    // "Debug Bradley-Terry Routine?"
  bool LONGFORM = false;   // "In short form (S) or long form (L)?" (short at start)
  bool SOMEGPS = false;    // the group chooser's "Do only some groups?"
  GroupFlags DOGROUP{};
  GroupList GPSTACK{};
  int NGPDO = 0;
  // The variable model 12 made in the data set in the store, which its next
  // run fills again: its place (0: none) and its name, which it must still
  // have. DROP moves the place along and forgets it with the variable; a
  // user's variable of that name is never model 12's.
  int M12VAR = 0;
  std::string M12NAME;
  void reset() { *this = PeckCommandState{}; }
};
extern PeckCommandState PECK_STATE;

// The menu numbers the PECK MENU accepts.
constexpr int PECK_MENU_LAST = 15;
// Categories the hierarchy test holds.
constexpr int HIERARCHY_CATEGORIES = 120;
// Horizontal dimensions the spatial model holds.
constexpr int SPATIAL_MAX_DIM = 5;
// The variable model 12 leaves its statuses in.
constexpr const char* M12_NAME = "M12Aparm";

// The main menu's PECK. A result file ("-Results.Dat", ".Ind") that is a file
// of the data in use is refused by protected_name, and the fit goes on
// without it.
void peck_command();

// Variable K (from 1) was dropped from the store: model 12's variable is
// forgotten when it was K and moves down one place when it came after K.
void peck_after_drop(int K);

// The data set was given up or replaced: no variable is model 12's.
void forget_m12_variable();

// The result files' names for the main variable's upper-case name: the name
// without trailing blanks, made safe for a file name, then "-Results.Dat"
// and ".Ind".
std::string peck_results_name(const std::string& CAPSNAME);
std::string peck_scores_name(const std::string& CAPSNAME);

}  // namespace kebo
