// The kernel of EXECUTE: a program run once for every selected group, each
// group's top matrix stored as a new variable of the dyad store.
#pragma once

#include <string>

#include "create/machine.h"

namespace kebo {

// Why a run over the groups created no variable.
enum class GroupRunFault {
  NONE,             // the variable was stored
  STORE_FULL,       // the store already held MAXVARS variables; nothing was run
  RUN_STOPPED,      // a group's run stopped on an error (its messages went to the host)
  EMPTY_STACK,      // a group's run ended with no matrix on the stack
  RECORD_ORDER,     // a group's records are not its pairs ego by ego, alters ascending; nothing was run on it
};

struct GroupRunReport {
  GroupRunFault fault = GroupRunFault::NONE;
  int group = 0;        // the group at which it failed
  int npers = 0;        // that group's persons
  std::string missing;  // RUN_STOPPED: the name the program named and the run could not find ("" when none)
};

// run_over_groups(PROG, IERR, BASENAME, GROUPSEL, DEBUG, ZEROMISS, WARN, M,
// host, report): raises DYADSTOR.NVARS and runs PROG (in/out: menu
// references are expanded in it by the first run that meets them) on every
// group selected in GROUPSEL (by group number 1..MAXGROUPS), writing each
// group's top matrix into the new variable record by record in the store's
// ego-major order (the diagonal is never stored); a group whose records are
// not its pairs in that order (in_standard_order: too many, too few, or
// another order) stops the run before its program runs. The new variable
// starts as
// the missing code on every record, so records of groups not run hold the
// missing code. DATAOPTS.DIAGMISS is false during the runs (loaded diagonals
// are 0) and restored on every path. Each run starts with ZEROMISS (in). WARN
// lets a failed inverse report its decomposition too. On failure NVARS is
// back as it was, IERR (out) is set and `report` tells why; otherwise IERR
// keeps the value the caller gave it.
void run_over_groups(std::string& PROG, bool& IERR, const std::string& BASENAME, const bool* GROUPSEL, bool DEBUG,
                     bool ZEROMISS, bool WARN, StackMachine& M, RunHost& host, GroupRunReport& report);

}  // namespace kebo
