/*
 * Puts console dialogue, log traces and error reporting around simplex arithmetic that nelder_mead
 * and simplex_trial carry out. INITAMOB fills the vertex table and its values, and AMOEBA then
 * takes both, runs the minimiser with an AmoebaHooks object and turns the status of the report
 * into ITER and IERR. The hooks and AMOTRY read the global SIMPFLAGS as they run, so the flags
 * must be set before a minimisation starts.
 */
#include "fit/simplex.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/questions.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

SimpFlags SIMPFLAGS;

namespace {

constexpr const char* START_LAYOUT = "(8(F8.4,1X))";
constexpr const char* VERTEX_LAYOUT = "(1X,6(F12.4,1X))";
constexpr const char* DOWNHILL_LAYOUT =
    "(1X,'At iteration ',I8,' the lowest value is ',F12.6,' as opposed to before, ',F12.6)";
constexpr const char* UPHILL_LAYOUT = "(1X,'At iteration ',I8,' the lowest value is ',F12.6,' above previous ',F12.6)";

// The move of start parameter k in the vertex (or coordinate) of index j:
// +-50% of it, or an additive step when it is exactly 0.
double start_step(double k, int j) {
  const double sign = (j % 2 == 0) ? 1.0 : -1.0;
  // A step proportional to 0 would leave the vertex on the start point and flatten the simplex
  // along this parameter.
  if (k == 0.0) return sign * ZERO_START_STEP;
  // The step carries the sign of k, so odd j halves the magnitude and even j raises it: for k =
  // -4, j = 1 gives +2 and lands on -2, j = 2 gives -2 and lands on -6.
  return sign * k * 0.5;
}

// A vertex and its value as one record of `layout`.
EditOutput vertex_record(const char* layout, const double* param, int npar, double value) {
  std::vector<EditValue> values;
  values.reserve(static_cast<std::size_t>(npar) + 1);
  for (int j = 0; j < npar; ++j) values.emplace_back(param[j]);
  // The value goes last, so a layout meets npar + 1 numbers in one record.
  values.emplace_back(value);
  return edit(layout, values);
}

// What AMOEBA shows while the minimiser runs.
class AmoebaHooks : public SimplexHooks {
 public:
  AmoebaHooks(bool quiet, const SimplexKeepGoing& keep_going, int ceiling)
      : quiet_(quiet), keep_going_(keep_going), ceiling_(ceiling) {}

  bool keep_going(int iter, double lowest, double previous) override { return keep_going_(iter, lowest, previous); }
  void checkpoint(int nfunk) override {
    con().screen_open(".");
    // The flag is sampled here and kept, so that checkpoint_vertex follows the same choice as the
    // heading of its checkpoint.
    trace_ = SIMPFLAGS.SIMPDBG;
    if (trace_) {
      con().log(free_form("simplex at iteration ", nfunk));
      con().log(free_form());
      con().log(free_form());
    }
  }
  void checkpoint_vertex(const double* param, int npar, double value) override {
    if (trace_) con().log(vertex_record(VERTEX_LAYOUT, param, npar, value));
  }
  void shrink_progress() override { con().screen_open("."); }
  void uphill(int iter, double lowest, double previous) override {
    con().screen(free_form("Going uphill"));
    con().log(free_form("going uphill"));
    con().log(edit_widened(UPHILL_LAYOUT, iter, lowest, previous));
  }
  void count_full(int iter) override {
    con().both(free_form("The simplex stops at iteration " + std::to_string(iter) +
                         ": one more round could take its count past " + std::to_string(ceiling_)));
  }
  void overflow() override { con().log(free_form("Psum(j)>80...about to overflow...")); }
  void final_pass() override {
    if (!quiet_) con().log(free_form("Final Simplex:"));
  }
  void final_vertex(const double* param, int npar, double value) override {
    // The listing depends on POSCLAMP alone and the heading on quiet_ alone, so either can appear
    // in the log without the other.
    if (SIMPFLAGS.POSCLAMP) con().log(vertex_record(VERTEX_LAYOUT, param, npar, value));
  }

 private:
  bool quiet_;
  // Held by reference: the callable must outlive the hooks, which AMOEBA ensures by keeping them
  // local to its own call.
  const SimplexKeepGoing& keep_going_;
  int ceiling_;
  bool trace_ = false;
};

}  // namespace

bool simplex_keep_going_dialogue(int ITER, double LOWEST, double PREVIOUS) {
  // Formatted once, so that the screen and the log show the same line.
  const EditOutput line = edit_widened(DOWNHILL_LAYOUT, ITER, LOWEST, PREVIOUS);
  con().screen(free_form("Still Going Downhill!"));
  con().screen(line);
  con().screen(free_form("Keep going?"));
  const YesNo answer = YESNO([&](const std::string& typed) {
    con().log(free_form("Still Going Downhill!"));
    con().log(line);
    con().log(free_form("Keep going?"));
    con().log_open(" ? " + typed);
  });
  // Only an explicit NO stops; whatever else YESNO returns counts as going on.
  return answer != YesNo::NO;
}

bool simplex_stop_at_limit(int /*ITER*/, double /*LOWEST*/, double /*PREVIOUS*/) { return false; }

void INITAMOB(const double* KPARAM, double* SIMPLEX, double* STARTLLS, bool PERTURB, bool FIXLAST, bool QUIET, int NPAR,
              int FUNKARG2, int FUNKARG3, int NPV, int MAXPAR, const SimplexObjective& FUNK) {
  std::vector<double> paramv;
  try {
    // A vertex is a row of a table stored by columns, so its coordinates lie MAXPAR + 2 apart;
    // paramv gathers them side by side for FUNK.
    paramv.resize(static_cast<std::size_t>(NPV));
  } catch (const std::bad_alloc&) {
    bool failed = false;
    ALLERR(ALLOC_FAILED, failed, "INITAMOB");
    return;
  }
  const MatrixView<double> s(SIMPLEX, MAXPAR + 2, NPV + 1, NPV);
  const int mpts = NPV + 1;

  // Rows kept as the caller filled them, then the rows built here.
  const int first_built = PERTURB ? 1 : std::clamp(NPAR, 0, mpts) + 1;
  // With PERTURB false, NPV = 3 and NPAR = 2, first_built is 3: rows 1 and 2 stay, row 3 is built
  // here and row 4 below. NPAR = 4 gives 5, past mpts, and nothing is built.
  for (int j = first_built; j <= NPV; ++j) {
    for (int i = 1; i <= NPV; ++i) s(j, i) = KPARAM[i - 1];
    s(j, j) = KPARAM[j - 1] + start_step(KPARAM[j - 1], j);
  }
  if (first_built <= mpts) {
    for (int i = 1; i <= NPV; ++i) {
      // Here the sign follows the parameter index i, not the row: a start of (4, 4) gives (2, 6).
      s(mpts, i) = FIXLAST ? KPARAM[i - 1] : KPARAM[i - 1] + start_step(KPARAM[i - 1], i);
    }
  }

  if (!QUIET) {
    con().log(free_form("starting simplex"));
    con().log(free_form());
  }
  // Rows kept from the caller are evaluated too, so STARTLLS matches the whole table.
  for (int j = 1; j <= mpts; ++j) {
    for (int i = 1; i <= NPV; ++i) paramv[i - 1] = s(j, i);
    STARTLLS[j - 1] = FUNK(paramv.data(), FUNKARG2, FUNKARG3);
    if (!QUIET) con().log(vertex_record(START_LAYOUT, paramv.data(), NPV, STARTLLS[j - 1]));
  }
  if (!QUIET) con().log(free_form());
}

double AMOTRY(double* P, double* Y, double* PSUM, int LDP, int /*NPCOL*/, int NPAR, const SimplexObjective& FUNK,
              int IWORST, double FACTOR, int FUNKARG2, int FUNKARG3, bool HOLDLAST, double* PTRY) {
  return simplex_trial(P, Y, PSUM, LDP, NPAR, FUNK, IWORST, FACTOR, FUNKARG2, FUNKARG3, HOLDLAST, SIMPFLAGS.POSCLAMP,
                       PTRY);
}

void AMOEBA(double* P, double* Y, int LDP, int /*NPCOL*/, int NPAR, double FTOL, const SimplexObjective& FUNK,
            int& ITER, bool& IERR, int ITMAX, int FUNKARG2, int FUNKARG3, double* PARAMV, bool HOLDLAST, bool QUIET,
            bool OVERFLOWCHK, bool POSONLY, const SimplexKeepGoing& KEEP_GOING, int CEILING) {
  AmoebaHooks hooks(QUIET, KEEP_GOING, CEILING);
  SimplexReport report;
  nelder_mead(P, Y, LDP, NPAR, FTOL, FUNK, ITMAX, FUNKARG2, FUNKARG3, PARAMV, HOLDLAST, OVERFLOWCHK, POSONLY,
              SIMPFLAGS.POSCLAMP, hooks, report, CEILING);
  switch (report.status) {
    case SimplexStatus::ALLOC_FAILED:
      ALLERR(ALLOC_FAILED, IERR, "AMOEBA");
      // Returns before ITER is written, so the caller's count keeps its old value.
      return;
    // Convergence leaves IERR as the caller passed it, whereas STOPPED clears it.
    case SimplexStatus::CONVERGED:
      break;
    case SimplexStatus::STOPPED:
      IERR = false;
      break;
    case SimplexStatus::UPHILL:
    case SimplexStatus::OVERFLOW:
    case SimplexStatus::COUNT_FULL:
      IERR = true;
      break;
  }
  ITER = report.iterations;
}

}  // namespace kebo
