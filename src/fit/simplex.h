// The downhill simplex minimiser of Nelder and Mead with its dialogue and
// traces (the arithmetic is fit/nelder_mead.h), in the form of
// Numerical Recipes (Press et al., 2nd ed., sec. 10.4), with checkpoints
// every 20 counted evaluations, a dialogue at the evaluation limit, a
// contraction by a pseudo-random factor once the worst value stalls across
// shrinks, and switches for positivity, a held last parameter and an
// overflow stop.
//
// The vertex table is stored column by column with a leading dimension LD:
// the entry of vertex i and parameter j (both from 1) lies at position
// (i-1) + (j-1)*LD. Rows 1..NPAR+1 hold the vertices, columns 1..NPAR the
// parameters. Vectors are passed as pointers to their element 1.
#pragma once

#include <functional>

#include "fit/nelder_mead.h"

namespace kebo {

// Switches of the minimisers, set by each driver before it minimises.
struct SimpFlags {
  bool SIMPDBG = false;   // the simplex's checkpoint trace in the log
  bool POSCLAMP = false;  // simplex: non-positive trial coordinates become 1E-100; final listing
  bool SETRACE = false;   // trace of the forming of the status models' standard errors
  bool LSDEBUG = false;   // trace of the conjugate-gradient line search
  void reset() { *this = SimpFlags{}; }
};
extern SimpFlags SIMPFLAGS;

// The question AMOEBA puts at the evaluation limit while the lowest value
// still falls: ITER counted evaluations, LOWEST now, PREVIOUS at the last
// limit. True goes on.
using SimplexKeepGoing = std::function<bool(int ITER, double LOWEST, double PREVIOUS)>;

// The dialogue's question: "Still Going Downhill!", the line
// (1X,'At iteration ',I8,' the lowest value is ',F12.6,' as opposed to
// before, ',F12.6) and "Keep going?" on the screen, the answer read, then
// the same three lines and " ? " with the answer in the log. N or n stops.
bool simplex_keep_going_dialogue(int ITER, double LOWEST, double PREVIOUS);

// The answer of a refit loop: always stop at the limit, asking nothing.
bool simplex_stop_at_limit(int ITER, double LOWEST, double PREVIOUS);

// INITAMOB(KPARAM, SIMPLEX, STARTLLS, PERTURB, FIXLAST, QUIET, NPAR, FUNKARG2,
//          FUNKARG3, NPV, MAXPAR, FUNK)
// Builds the starting simplex of NPV+1 vertices around the start vector
// KPARAM(1..NPV) (in) in rows 1..NPV+1 of SIMPLEX (out; leading dimension
// MAXPAR+2, at least NPV+1) and evaluates FUNK at each vertex into
// STARTLLS(1..NPV+1) (out).
// - PERTURB (in) true: vertex j (1..NPV) is KPARAM with parameter j times
//   1 + 0.5(-1)^j (halved for odd j, increased by half for even j); a start
//   parameter of exactly 0 is moved by (-1)^j * ZERO_START_STEP instead.
//   Vertex NPV+1 is KPARAM itself when FIXLAST (in) is true, otherwise
//   KPARAM with every parameter i moved in the same way.
// - PERTURB false: rows 1..NPAR (in; at most NPV+1) of SIMPLEX are kept as
//   the caller filled them, and the rows after them are built as above.
// - QUIET (in) false: the log gets "starting simplex", a blank line, per
//   vertex its parameters and value, (8(F8.4,1X)), and a closing blank line.
// A failed allocation is reported by ALLERR; the table is then left alone.
void INITAMOB(const double* KPARAM, double* SIMPLEX, double* STARTLLS, bool PERTURB, bool FIXLAST, bool QUIET, int NPAR,
              int FUNKARG2, int FUNKARG3, int NPV, int MAXPAR, const SimplexObjective& FUNK);

// AMOEBA(P, Y, LDP, NPCOL, NPAR, FTOL, FUNK, ITER, IERR, ITMAX, FUNKARG2,
//        FUNKARG3, PARAMV, HOLDLAST, QUIET, OVERFLOWCHK, POSONLY)
// Minimises FUNK over NPAR (>= 1) parameters from the simplex in rows
// 1..NPAR+1 of P (in/out; leading dimension LDP >= NPAR+1, NPCOL >= NPAR
// columns) whose values are Y(1..NPAR+1) (in/out), as INITAMOB left them.
// It stops when 2|Y(worst) - Y(best)| / (|Y(worst)| + |Y(best)|) < FTOL (no
// small constant in the denominator: two values of 0 never converge) and
// then moves the best vertex to row 1 and its value to Y(1).
// ITER (out): the counted evaluations of the whole call. ITMAX (in): the
// limit on the evaluations counted since the start or since the user last
// chose to go on; it is tested at the checkpoints (every 20 counted
// evaluations) and after shrinks. At the limit, while the lowest value is
// still falling, the user is asked "Keep going?": N or n stops with IERR
// false and the best vertex moved to row 1; any other answer goes on.
// Otherwise ("Going uphill") IERR is set. The question is KEEP_GOING (in),
// the dialogue's unless the caller supplies another. When one more round
// could take ITER past the int range, the question is not put: the line
// "The simplex stops at iteration <ITER>: one more round could take its count
// past 2147483647" goes to the screen and the log, the best vertex to row 1,
// and IERR is set. CEILING (in) lowers that bound (for tests).
// IERR (in/out): the caller clears it; set by "Going uphill" and, when
// OVERFLOWCHK (in) is true, by a shrunk coordinate above 80.0.
// PARAMV (out, LDP): work vector; holds vertex NPAR+1 on return.
// HOLDLAST (in): every trial point takes its last parameter from vertex 1.
// QUIET (in): no "Final Simplex:" line in the log.
// POSONLY (in): expansions and contractions use the factor -1.0.
// SIMPFLAGS.SIMPDBG traces the checkpoints in the log; SIMPFLAGS.POSCLAMP
// clamps non-positive trial coordinates to 1E-100 and lists the final simplex.
// A failed allocation is reported by ALLERR and sets IERR.
void AMOEBA(double* P, double* Y, int LDP, int NPCOL, int NPAR, double FTOL, const SimplexObjective& FUNK, int& ITER,
            bool& IERR, int ITMAX, int FUNKARG2, int FUNKARG3, double* PARAMV, bool HOLDLAST, bool QUIET,
            bool OVERFLOWCHK, bool POSONLY, const SimplexKeepGoing& KEEP_GOING = simplex_keep_going_dialogue,
            int CEILING = SIMPLEX_COUNT_CEILING);

// AMOTRY(P, Y, PSUM, LDP, NPCOL, NPAR, FUNK, IWORST, FACTOR, FUNKARG2,
//        FUNKARG3, HOLDLAST, PTRY)
// One trial point of AMOEBA: PTRY(1..NPAR) (out, work vector) =
// (1 - FACTOR) m + FACTOR P(IWORST), m the centroid of the vertices other than
// IWORST, formed from the coordinate sums PSUM(1..NPAR) (in/out) of all
// NPAR+1 vertices; under SIMPFLAGS.POSCLAMP a coordinate <= 0 becomes 1E-100;
// under HOLDLAST the last one is P(1, NPAR). Returns FUNK at PTRY. When the
// value is below Y(IWORST), the point replaces vertex IWORST in P and Y and
// PSUM is brought up to date.
double AMOTRY(double* P, double* Y, double* PSUM, int LDP, int NPCOL, int NPAR, const SimplexObjective& FUNK,
              int IWORST, double FACTOR, int FUNKARG2, int FUNKARG3, bool HOLDLAST, double* PTRY);

}  // namespace kebo
