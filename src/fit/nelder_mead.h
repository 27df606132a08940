// The downhill simplex minimiser of Nelder and Mead without any dialogue: the
// arithmetic of AMOEBA and AMOTRY (fit/simplex.h). It prints nothing and asks
// nothing; what AMOEBA shows along the way (the progress dots, the checkpoint
// trace, the question at the evaluation limit, the final listing) reaches its
// caller through SimplexHooks, at the moment it happens.
//
// The vertex table is stored column by column with a leading dimension LD:
// the entry of vertex i and parameter j (both from 1) lies at position
// (i-1) + (j-1)*LD. Vectors are passed as pointers to their element 1.
#pragma once

#include <functional>
#include <limits>
#include <vector>

namespace kebo {

// The objective: FUNK(PARAM, FUNKARG2, FUNKARG3) returns the value to be
// minimised at PARAM(1..NPAR). PARAM is a scratch vector that the objective
// reads and neither changes nor keeps; FUNKARG2 and FUNKARG3 are the
// caller's values, passed on unchanged. Whatever it returns is compared as a
// number (a value that is not a number is never accepted as an improvement).
using SimplexObjective = std::function<double(const double* PARAM, int FUNKARG2, int FUNKARG3)>;

// A vertex table of ROWS x COLS doubles that a driver owns and hands to the
// minimiser, addressed with the driver's own leading dimension (at most
// ROWS; the status models use 700, the p* module 102). Work storage of one
// minimisation at a time: a refit loop keeps one per analysis.
struct SimplexTable {
  static constexpr int ROWS = 700;
  static constexpr int COLS = 700;
  std::vector<double> cells = std::vector<double>(static_cast<std::size_t>(ROWS) * COLS, 0.0);
  double* data() { return cells.data(); }
  void reset();
};

// What the minimiser tells its caller while it runs. Each hook does nothing
// by default; keep_going's default stops, as a refit loop wants.
class SimplexHooks {
 public:
  virtual ~SimplexHooks() = default;
  // At the evaluation limit while the lowest value still falls: ITER counted
  // evaluations, LOWEST now, PREVIOUS at the last limit (1e21 at the first).
  // True goes on.
  virtual bool keep_going(int /*ITER*/, double /*LOWEST*/, double /*PREVIOUS*/) { return false; }
  // A checkpoint after NFUNK counted evaluations, before its vertices.
  virtual void checkpoint(int /*NFUNK*/) {}
  // One vertex re-evaluated at a checkpoint.
  virtual void checkpoint_vertex(const double* /*PARAM*/, int /*NPAR*/, double /*VALUE*/) {}
  // A shrink that brought the count to a multiple of ten.
  virtual void shrink_progress() {}
  // The limit reached without improvement since the last one.
  virtual void uphill(int /*ITER*/, double /*LOWEST*/, double /*PREVIOUS*/) {}
  // At the evaluation limit while the lowest value still falls, when one more
  // round could take the count of the whole call (ITER, counted so far) past
  // its ceiling: the minimiser stops without asking keep_going.
  virtual void count_full(int /*ITER*/) {}
  // A shrunk coordinate above the overflow bound (OVERFLOWCHK).
  virtual void overflow() {}
  // The final pass begins; then each vertex with its value.
  virtual void final_pass() {}
  virtual void final_vertex(const double* /*PARAM*/, int /*NPAR*/, double /*VALUE*/) {}
};

enum class SimplexStatus {
  CONVERGED = 0,  // the relative spread of the values fell below FTOL
  STOPPED,        // at the limit the caller's keep_going said no (not an error)
  UPHILL,         // at the limit the lowest value had not fallen since the last limit
  OVERFLOW,       // OVERFLOWCHK: a shrunk coordinate above 80
  COUNT_FULL,     // at the limit one more round could take the count past its ceiling
  ALLOC_FAILED,   // the work vectors could not be had
};

struct SimplexReport {
  SimplexStatus status = SimplexStatus::CONVERGED;
  int iterations = 0;   // counted evaluations of the whole call (AMOEBA's ITER)
  double lowest = 0.0;  // the lowest value when the evaluation limit was last reached (0 before)
};

// The additive step that moves a start coordinate of exactly 0 in the
// starting simplex, where a multiplicative step could not move it.
constexpr double ZERO_START_STEP = 0.00025;

// The ceiling of the evaluation count of one call: the count is an int.
constexpr int SIMPLEX_COUNT_CEILING = std::numeric_limits<int>::max();

// The most evaluations one round between two limits may count when the limit
// is ITMAX: the limit is checked at checkpoints, at the latest STUCK_PAST_LIMIT
// past it, and after a shrink of NPAR evaluations.
long long simplex_round_most(int ITMAX, int NPAR);

// The minimisation of AMOEBA (see fit/simplex.h for the method and the
// arguments), with POSCLAMP (in) for SIMPFLAGS.POSCLAMP. The status and the
// evaluation count are also the report's. At a limit where the user would be
// asked whether to go on, a count that one more round could take past
// CEILING (in) ends the call with COUNT_FULL instead, so that the count of
// the whole call never overflows; the default is the int range.
SimplexStatus nelder_mead(double* P, double* Y, int LDP, int NPAR, double FTOL, const SimplexObjective& FUNK, int ITMAX,
                          int FUNKARG2, int FUNKARG3, double* PARAMV, bool HOLDLAST, bool OVERFLOWCHK, bool POSONLY,
                          bool POSCLAMP, SimplexHooks& HOOKS, SimplexReport& report,
                          int CEILING = SIMPLEX_COUNT_CEILING);

// One trial point: AMOTRY with POSCLAMP (in) for SIMPFLAGS.POSCLAMP.
double simplex_trial(double* P, double* Y, double* PSUM, int LDP, int NPAR, const SimplexObjective& FUNK, int IWORST,
                     double FACTOR, int FUNKARG2, int FUNKARG3, bool HOLDLAST, bool POSCLAMP, double* PTRY);

// The factor of a random contraction when NFUNK evaluations have been
// counted: 1 - 2u with u the run time's seeded uniform for the seed
// 2 NFUNK + 1 (a fresh seed each time, so no state carries between draws).
double random_contraction_factor(int NFUNK);

}  // namespace kebo
