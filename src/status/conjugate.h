// Minimisation of the status models (and, through a hook, of the spatial
// influence model) by Polak-Ribiere conjugate gradients with a line search
// that brackets a minimum by golden-section expansion with parabolic
// extrapolation and locates it by Brent's method with derivatives (Press et
// al., Numerical Recipes, 2nd ed., sec. 10.2, 10.3, 10.6).
//
// The routines print nothing: progress marks, notes and errors reach the
// caller through CgEvents (conjugate_dialogue.h writes them to the console).
#pragma once

#include <functional>
#include <vector>

#include "status/odds.h"

namespace kebo {

// The stopping test's relative tolerance that the status-model fit passes.
inline constexpr double CG_FTOL = 1.0E-10;
// The line search's tolerance, a single-precision 1.0E-4 widened.
inline constexpr double LINMIN_TOL = static_cast<double>(1.0E-4f);
// Brent's guard against a zero tolerance at the origin (single-precision 1.0E-10).
inline constexpr double DBRENT_ZEPS = static_cast<double>(1.0E-10f);
// Iterations of one Brent search.
inline constexpr int DBRENT_ITMAX = 100;
// The golden ratio of the bracketing's expansions (single precision), its
// largest parabolic step, and its guard against a zero denominator.
inline constexpr double MNBRAK_GOLD = static_cast<double>(1.618034f);
inline constexpr double MNBRAK_GLIMIT = 100.0;
inline constexpr double MNBRAK_TINY = static_cast<double>(1.0E-20f);
// Bounds of the bracketing: halvings of an overflowing first step, and expansions.
inline constexpr int MNBRAK_MAX_HALVINGS = 60;
inline constexpr int MNBRAK_MAX_EXPANSIONS = 100;
// The first trial step along a line goes at most this far in any coordinate.
inline constexpr double LINMIN_FIRST_REACH = 40.0;

// The spatial influence model's objective and gradient, evaluated instead of
// FUNK1 and DFUNC while PECKCOM.SPATIAL is set (the spatial model fills it).
struct SpatialPair {
  std::function<double(double* PARAM)> SPACEFUNK;           // value; may set OVERFLOW
  std::function<void(double* PARAM, double* GRAD)> SDFUNC;  // GRAD(1..NFREE)
};

// What the minimiser tells its caller as it goes.
class CgEvents {
 public:
  virtual ~CgEvents() = default;
  virtual void iteration_done() {}                             // a conjugate-gradient iteration completed
  virtual void brent_step() {}                                 // an iteration of a Brent search completed
  virtual void first_handled_overflow(int ITS) { (void)ITS; }  // the first handled overflow of the fit
  virtual void bracket_overflow() {}                           // an unhandled overflow spoilt a line search
  virtual void closing_line() {}                               // the progress marks end
  virtual void iteration_limit() {}                            // the iteration limit was reached
  virtual void brent_limit() {}                                // a Brent search ran out of iterations
  virtual void no_bracket() {}                                 // no minimum could be bracketed on a line
};

// What a minimisation of a status model keeps of its latest evaluations (the
// status shortcut REUSE_EVALUATIONS): the point whose odds the objective's
// odds work holds, and the last few points with their values and with their
// gradients. Only evaluations where no exponent passed the overflow guard are
// kept, so that taking one again changes nothing but what it gives. Kept for
// one call of conjugate_gradients only.
struct CgMemo {
  static constexpr int VALUES = 8;     // points kept with their values
  static constexpr int GRADIENTS = 4;  // points kept with their gradients
  bool ON = false;                     // conjugate_gradients is running with the shortcut
  int N = 0;                           // entries of each point
  std::vector<double> TRIAL;           // the point of the evaluation in progress
  std::vector<double> ODDS_AT;         // the point of the objective's odds
  bool ODDS_VALID = false;             // ODDS_AT is set
  std::vector<double> VPOINT, VALUE;   // (N, VALUES) points and their values
  int VCOUNT = 0, VNEXT = 0;           // values kept, next slot
  std::vector<double> GPOINT, GVEC;    // (N, GRADIENTS) points and their gradients
  int GCOUNT = 0, GNEXT = 0;           // gradients kept, next slot
  // Empties the memo for points of N entries.
  void start(int N);
};

// The minimiser's work storage, owned by its caller and reused by every fit:
// the objective's and the gradient's own pair odds and the work vectors,
// which grow to the parameter count and are never allocated per evaluation.
// (With REUSE_EVALUATIONS the gradient computes its odds into the
// objective's odds work, and the gradient's own is never made.)
struct CgWork {
  PairOdds funk;                 // FUNK1's odds
  PairOdds dfunc;                // DFUNC's odds
  CgMemo memo;                   // the latest evaluations
  std::vector<double> XI, G, H;  // direction (and each gradient), -previous gradient, previous direction
  std::vector<double> XT;        // the trial point of PECK_F1DIM
  std::vector<double> XTD, DF;   // the trial point and gradient of PECK_DF1DIM
  SpatialPair spatial;           // the spatial model's pair (the spatial model fills it)
  // Makes room for N parameters.
  void size_for(int N);
};

// The objective and the gradient that the minimiser evaluates: FUNK1 and
// DFUNC, or the spatial pair when `spatial` is true.
double cg_objective(double* PARAM, CgWork& work, bool spatial);
void cg_gradient(double* PARAM, double* GRAD, CgWork& work, bool spatial);

// conjugate_gradients(PARAM, N, FTOL, ITER, FRET, IERR, ITMAX, EPS, WORK, EVENTS)
// Minimises from PARAM(1..N) (in/out: the result; a handled overflow may
// shrink it) with at most ITMAX iterations. After each line search it stops
// when 2|FRET - FP| <= FTOL (|FRET| + |FP| + EPS), or when the gradient at the
// line's start was exactly 0; otherwise FP is evaluated afresh at PARAM.
// FRET (out): the value at the result (set to the start point's value before
// the first line search). ITER (out): the iteration of the stop.
// IERR (in/out): set at the iteration limit and when a line search finds no
// bracket; otherwise left as it was. An overflow without handling ends the
// minimisation with PECKCOM.OVERFLOW set (a spoilt line search leaves PARAM and
// FRET as before it). N is at most PARAM_DIM.
void conjugate_gradients(double* PARAM, int N, double FTOL, int& ITER, double& FRET, bool& IERR, int ITMAX, double EPS,
                         CgWork& WORK, CgEvents& EVENTS);

// PECK_LINMIN(P, XI, N, FRET, WORK, EVENTS)
// One line search from P(1..N) along XI(1..N): brackets, then Brent's search
// with tolerance LINMIN_TOL from the trial step 1 (or 40/BIG when the largest
// |P(j) + XI(j)| = BIG passes 40). On return P is the new point, XI the step
// taken and FRET the value there; a zero direction leaves P where it is with
// its value. After an unhandled overflow P, XI and FRET are left as they were
// (EVENTS.bracket_overflow). Returns false when no bracket was found (P, XI,
// FRET unchanged).
bool PECK_LINMIN(double* P, double* XI, int N, double& FRET, CgWork& WORK, CgEvents& EVENTS);

// PECK_MNBRAK(AX, BX, CX, FA, FB, FC, FUNC)
// From AX, BX (in/out) finds a triple AX, BX, CX with FB at most FA and FC
// (values out). An overflowing BX is halved (OVERFLOW cleared each time) at
// most MNBRAK_MAX_HALVINGS times; an unhandled overflow during the expansion
// returns the triple reached. Returns false when the halvings run out, an
// abscissa or value is not finite, or MNBRAK_MAX_EXPANSIONS expansions pass.
bool PECK_MNBRAK(double& AX, double& BX, double& CX, double& FA, double& FB, double& FC,
                 const std::function<double(double)>& FUNC);

// PECK_DBRENT(AX, BX, CX, FUNC, DERFUNC, TOL, XMIN, EVENTS)
// Brent's search with derivatives for the minimum in the bracket AX, BX, CX
// to the relative tolerance TOL; returns the minimum value and its abscissa
// in XMIN. Each iteration is told by EVENTS.brent_step; after DBRENT_ITMAX
// iterations EVENTS.brent_limit, then the best point found is returned.
double PECK_DBRENT(double AX, double BX, double CX, const std::function<double(double)>& FUNC,
                   const std::function<double(double)>& DERFUNC, double TOL, double& XMIN, CgEvents& EVENTS);

// The objective along the current line of LINECOM at PCOM + XLINE XICOM, and
// its derivative along the line (the gradient there times XICOM).
double PECK_F1DIM(double XLINE, CgWork& WORK);
double PECK_DF1DIM(double XLINE, CgWork& WORK);

}  // namespace kebo
