// The stack machine of the variable-creation language: one run of a program
// string on the matrices of one group. This is the message-free kernel; the
// caller supplies a RunHost that looks names up (a question may be asked
// there), reads the effects menu, and prints the run's messages and trace.
// RUNPROG (create/runprog.h) is the wrapper that prints.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "create/menu_tables.h"
#include "create/program_text.h"
#include "kebo_limits.h"
#include "matrix/view.h"

namespace kebo {

// A message of a run, in the order it arises; the host prints it.
struct RunMessage {
  enum class Buzz { NONE, BEFORE, AFTER };  // an extra error buzz before or after the line
  int number = 0;                           // a numbered message (ERRMESS) when nonzero
  std::string text;                         // otherwise one line for the screen and the log
  Buzz buzz = Buzz::NONE;
};

// The machine's storage, owned by the caller and kept from run to run: the
// stack MATSTACK of MAXSTACK matrices of STACKDIM by STACKDIM (a run uses N
// by N), and the work storage of the commands. Allocated once; a run
// allocates nothing.
struct StackMachine {
  std::vector<double> MATSTACK;  // matrix k (1..MAXSTACK) at offset (k-1)*STACKDIM*STACKDIM
  int NSTACK = 0;                // matrices on the stack; matrix NSTACK is the top
  int MEMVALUE = 0;              // the stored constant ("M")
  bool HAVEMEM = false;          // a constant is stored
  std::vector<double> WORKMAT;   // work matrix of product, swap, rotation, inverse
  std::vector<double> SPAREMAT;  // receives the loader's unused second matrix
  std::vector<int> PIVOTS;       // pivot list of the inverse
  std::vector<int> INTMAT;       // integer copy of a stack matrix for the trace
  std::vector<double> EARRAY;    // QUANT: pairs (index, value), 2 by STACKDIM
  std::vector<bool> IS_MISS;     // QUANT: row k's value is missing (from 1)
  std::string REFNAME;           // the name of the current load or menu reference (17)
  std::string MISSING;           // the name the last run could not find (trimmed; "" when none)
  MenuTables menu;               // the run's own copy of the effects menu

  StackMachine();
  double* matrix(int k) { return MATSTACK.data() + static_cast<std::ptrdiff_t>(k - 1) * STACKDIM * STACKDIM; }
  MatrixView<double> view(int k) { return MatrixView<double>(matrix(k), STACKDIM, STACKDIM, STACKDIM); }
};

// What a run needs from its caller.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // FINDNAME: looks NAME (17 characters, in/out) up among LIST[0..N-1] and
  // puts its position (from 1) into ICHOICE; true when it was not found (the
  // host has said why; it may have asked the user).
  virtual bool find_name(std::string& NAME, std::span<const std::string> LIST, int N, int& ICHOICE) = 0;
  // Reads the effects menu "kebo.mnu" anew into MENU; true when it cannot be
  // opened or read (the host has said why).
  virtual bool read_menu(MenuTables& MENU) = 0;
  // A message of the run.
  virtual void message(const RunMessage& m) = 0;
  // The debug trace: the command about to run, and the stack after a command
  // that completed (matrices 1..NSTACK, N by N).
  virtual void trace_command(char c) = 0;
  virtual void trace_stack(StackMachine& M, int N) = 0;
};

// The run's inputs that stay fixed for one group.
struct RunInput {
  std::span<const std::string> CAPSNAME;  // upper-case variable names, [0..NVARS-1]
  int NVARS = 0;                          // names searched by "$" loads
  int NPERS = 0;                          // N, the group's persons (at most STACKDIM)
  std::string BASENAME;                   // the variable "$$" loads
  bool DEBUG = false;                     // trace to the host
  double MISSVAL = -99.0;                 // the missing code
  int IGROUP = 0;                         // the group's number ("G")
  bool WARN = false;                      // the inverse's decomposition reports its failure (159)
  bool INVQUIET = false;                  // a failed inverse is not reported (221)
};

// The kernel of RUNPROG: runs PROG (in/out, 255 characters; menu references
// are expanded in it) on the group that DATAOPTS.FIRSTDY..LASTDY hold, from an
// empty stack. IERR (out) is set when the run stopped on an error; M.NSTACK
// tells how many matrices the stack holds at the end. ZEROMISS (in/out) is
// the missing-to-zero switch of the loads, changed by "n" and "z" and given
// back its value at the end of the run, whatever happened.
void run_program(std::string& PROG, bool& IERR, const RunInput& in, bool& ZEROMISS, StackMachine& M, RunHost& host);

}  // namespace kebo
