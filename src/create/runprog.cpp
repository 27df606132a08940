/*
 * Connects the stack machine to the console. A host object answers the machine's requests for name
 * lookups, the effects menu, messages and traces, and two entry points start runs with that host.
 * RUNPROG packs its arguments into a RunInput for one group and works on the caller's machine;
 * EXECUTE allocates a machine, runs the selected groups and turns the reported fault into printed
 * lines. Both read INVOPTS.WARN at the time of the call.
 */
#include "create/runprog.h"

#include <memory>
#include <new>
#include <string>

#include "console/messages.h"
#include "create/findname.h"
#include "create/group_run.h"
#include "create/menu_files.h"
#include "data/filenames.h"
#include "kebo_limits.h"
#include "matrix/printers.h"
#include "matrix/storage.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int NOT_CREATED = 165;  // "This variable could not be created."

}  // namespace

bool PrintingRunHost::find_name(std::string& NAME, std::span<const std::string> LIST, int N, int& ICHOICE) {
  bool ierr = false, retry = false;
  FINDNAME(NAME, LIST, N, ICHOICE, ierr, retry, NAMELEN);
  return ierr;
}

// True means failure, from the open or from the read; MENUIN is not reached when the open failed.
bool PrintingRunHost::read_menu(MenuTables& MENU) {
  const ResolvedName look = menu_file_look(EFFECTS_MENU);
  const std::string& name = look.name();
  ReadFile unit{ReadHolds::Choices};
  bool ierr = false;
  OPENFILE(unit, look, ierr);
  if (ierr) return true;
  MENUIN(MENU, unit, ierr, /*QUIET=*/true, name);
  return ierr;
}

void PrintingRunHost::message(const RunMessage& m) {
  if (m.buzz == RunMessage::Buzz::BEFORE) ERRBEEP();
  // Number 0 marks a message that carries its own text. The flag ERRMESS sets is dropped, since
  // printing a message does not decide whether the run failed.
  if (m.number != 0) {
    bool ierr = false;
    ERRMESS(m.number, ierr);
  } else {
    // The line may quote a program's text, which a menu file holds:
    // control characters are escaped.
    con().both(free_form(shown_escaped(m.text)));
  }
  if (m.buzz == RunMessage::Buzz::AFTER) ERRBEEP();
}

void PrintingRunHost::trace_command(char c) { con().log(free_form("==> Current Command: " + std::string(1, c))); }

void PrintingRunHost::trace_stack(StackMachine& M, int N) {
  for (int k = 1; k <= M.NSTACK; ++k) {
    con().log(free_form("Matrix stack position", k));
    // INTMAT is scratch space here: each stack position overwrites it, and the log shows the
    // integer form of the matrix, not its real values.
    REAL2INT(M.matrix(k), M.INTMAT.data(), STACKDIM, N, N);
    INTMATDUMP(M.INTMAT.data(), STACKDIM, N, N, /*SHOWGRP=*/false, nullptr, /*CONSOLE=*/false);
  }
}

void RUNPROG(std::string& PROG, bool& IERR, std::span<const std::string> CAPSNAME, int NVARS, int NPERS, int& NSTACK,
             StackMachine& M, const std::string& BASENAME, bool DEBUG, double MISSVAL, bool& ZEROMISS, int IGROUP) {
  PrintingRunHost host;
  RunInput in;
  in.CAPSNAME = CAPSNAME;
  in.NVARS = NVARS;
  in.NPERS = NPERS;
  in.BASENAME = BASENAME;
  in.DEBUG = DEBUG;
  in.MISSVAL = MISSVAL;
  in.IGROUP = IGROUP;
  in.WARN = INVOPTS.WARN;
  run_program(PROG, IERR, in, ZEROMISS, M, host);
  // Copied whatever IERR says, so after a failed run it still tells how many matrices remain.
  NSTACK = M.NSTACK;
}

void EXECUTE(std::string& PROG, bool& IERR, const std::string& BASENAME, const bool* GROUPSEL, bool DEBUG,
             bool ZEROMISS, std::string* MISSING) {
  // Cleared before the allocation, so the early return below also leaves it empty.
  if (MISSING) MISSING->clear();
  std::unique_ptr<StackMachine> machine;
  try {
    machine = std::make_unique<StackMachine>();
  } catch (const std::bad_alloc&) {
    // No group has run at this point, and this return skips the NOT_SAVED line.
    ALLERR(ALLOC_FAILED, IERR, "execute stack");
    return;
  }
  PrintingRunHost host;
  GroupRunReport report;
  run_over_groups(PROG, IERR, BASENAME, GROUPSEL, DEBUG, ZEROMISS, INVOPTS.WARN, *machine, host, report);
  // Handed over before the switch because several of its cases return.
  if (MISSING) *MISSING = report.missing;
  switch (report.fault) {
    case GroupRunFault::NONE:
      return;
    // This case sets IERR through ERRMESS and returns; the faults that break out of the switch end
    // with the NOT_SAVED line instead.
    case GroupRunFault::STORE_FULL: {
      con().both(free_form("The store already holds", MAXVARS, "variables, the most it can."));
      ERRMESS(NOT_CREATED, IERR);
      return;
    }
    case GroupRunFault::EMPTY_STACK:
      con().both(free_form("The program left no matrix on the stack for group " + std::to_string(report.group) + "."));
      break;
    case GroupRunFault::RECORD_ORDER:
      con().both(free_form("Group " + std::to_string(report.group) +
                           "'s records are not the pairs of its persons ego by ego, alters ascending; no matrix is "
                           "built from them."));
      break;
    case GroupRunFault::RUN_STOPPED:
      break;
  }
  con().both(free_form(NOT_SAVED));
}

}  // namespace kebo
