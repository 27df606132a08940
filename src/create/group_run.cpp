#include "create/group_run.h"

#include <span>

#include "data/dyadstore.h"
#include "data/loader.h"
#include "kebo_limits.h"

namespace kebo {

namespace {

// Writes the top matrix into variable v of the group's records, pair by pair
// in ego-major order: (1,2), (1,3), ..., (1,N), (2,1), (2,3), ...
void store_group(StackMachine& M, int v, int n) {
  const MatrixView<double> top = M.view(M.NSTACK);
  int i = 1, j = 0;
  for (int d = DATAOPTS.FIRSTDY; d <= DATAOPTS.LASTDY; ++d) {
    ++j;
    if (j == i) ++j;
    if (j > n) {
      ++i;
      j = 1;
    }
    DYADSTOR.VARS(v, d) = top(i, j);
  }
}

}  // namespace

void run_over_groups(std::string& PROG, bool& IERR, const std::string& BASENAME, const bool* GROUPSEL, bool DEBUG,
                     bool ZEROMISS, bool WARN, StackMachine& M, RunHost& host, GroupRunReport& report) {
  DyadStor& st = DYADSTOR;
  report = GroupRunReport{};
  if (st.NVARS >= MAXVARS) {
    report.fault = GroupRunFault::STORE_FULL;
    IERR = true;
    return;
  }
  const bool diagmiss = DATAOPTS.DIAGMISS;
  DATAOPTS.DIAGMISS = false;

  int igroup = 0, curego = 0, prevego = 0, saveptr = 0, ncount = 0, iptr = 0, npers = 0;
  bool loopend = false, endstore = false, gpskip = false;
  SETDOMATS(igroup, curego, saveptr, ncount, loopend, iptr);

  ++st.NVARS;
  const int v = st.NVARS;
  for (int d = 1; d <= st.NDYADS; ++d) st.VARS(v, d) = DATAOPTS.MISSVAL;

  RunInput in;
  in.CAPSNAME = std::span<const std::string>(st.CAPSNAME.data() + 1, static_cast<std::size_t>(st.NVARS));
  in.NVARS = st.NVARS;
  in.BASENAME = BASENAME;
  in.DEBUG = DEBUG;
  in.MISSVAL = DATAOPTS.MISSVAL;
  in.WARN = WARN;

  while (!endstore) {
    NEXTMAT(iptr, igroup, GROUPSEL, prevego, curego, ncount, npers, endstore, gpskip);
    if (gpskip) break;
    in.NPERS = npers;
    in.IGROUP = igroup;
    report.group = igroup;
    report.npers = npers;
    // Matrices are loaded and stored by the places of the records: only a
    // group whose records are its pairs in the standard order is run (the
    // count of persons the walk gives is then the group's own).
    if (!in_standard_order(st, GroupRange{DATAOPTS.FIRSTDY, DATAOPTS.LASTDY}, npers)) {
      report.fault = GroupRunFault::RECORD_ORDER;
      break;
    }
    bool ierr = false, zeromiss = ZEROMISS;
    run_program(PROG, ierr, in, zeromiss, M, host);
    if (ierr) {
      report.fault = GroupRunFault::RUN_STOPPED;
      report.missing = M.MISSING;
      break;
    }
    if (M.NSTACK < 1) {
      report.fault = GroupRunFault::EMPTY_STACK;
      break;
    }
    store_group(M, v, npers);
  }

  if (report.fault != GroupRunFault::NONE) {
    IERR = true;
    --st.NVARS;
  }
  DATAOPTS.DIAGMISS = diagmiss;
}

}  // namespace kebo
