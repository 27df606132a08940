// RUNPROG and EXECUTE as the dialogue sees them: the stack machine's kernels
// (create/machine.h, create/group_run.h) with a host that prints their
// messages and trace, looks names up with FINDNAME and reads "kebo.mnu".
#pragma once

#include <span>
#include <string>

#include "create/machine.h"

namespace kebo {

// The printing host: messages to the screen and the log (numbered ones
// through ERRMESS, with the error buzz where a command asks for it), the
// trace to the log, lookups by FINDNAME (names of at most 8 characters), and
// the effects menu read quietly by MENUIN.
class PrintingRunHost : public RunHost {
 public:
  bool find_name(std::string& NAME, std::span<const std::string> LIST, int N, int& ICHOICE) override;
  bool read_menu(MenuTables& MENU) override;
  void message(const RunMessage& m) override;
  void trace_command(char c) override;
  void trace_stack(StackMachine& M, int N) override;
};

// RUNPROG(PROG, IERR, CAPSNAME, NVARS, NPERS, NSTACK, M, BASENAME, DEBUG,
// MISSVAL, ZEROMISS, IGROUP): one run of PROG on the current group (see
// run_program), with the printing host; the machine M is the caller's.
// NSTACK (out) is the number of matrices left on the stack.
void RUNPROG(std::string& PROG, bool& IERR, std::span<const std::string> CAPSNAME, int NVARS, int NPERS, int& NSTACK,
             StackMachine& M, const std::string& BASENAME, bool DEBUG, double MISSVAL, bool& ZEROMISS, int IGROUP);

// The last line of a failed EXECUTE.
inline constexpr const char* NOT_SAVED = "Because of error, new variable not saved.";

// EXECUTE(PROG, IERR, BASENAME, GROUPSEL, DEBUG, ZEROMISS, MISSING): computes a new
// variable (number NVARS+1; the caller has named it) by running PROG on every
// group selected in GROUPSEL (see run_over_groups). On failure it says why
// and "Because of error, new variable not saved.", NVARS is as before and
// IERR (out) is set; a full store is refused before any run. Otherwise IERR
// keeps the caller's value. MISSING (out, when given): the name the program
// named that could not be found, "" when the failure had another cause.
void EXECUTE(std::string& PROG, bool& IERR, const std::string& BASENAME, const bool* GROUPSEL, bool DEBUG,
             bool ZEROMISS, std::string* MISSING = nullptr);

}  // namespace kebo
