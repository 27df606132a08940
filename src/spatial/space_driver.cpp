#include "spatial/space_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/questions.h"
#include "describe/mds.h"
#include "fit/nelder_mead.h"
#include "fit/simplex.h"
#include "matrix/printers.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "spatial/space_end_line.h"
#include "spatial/space_ind_check.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "spatial/space_progress.h"
#include "spatial/space_report.h"
#include "spatial/space_strategy.h"
#include "status/conjugate_dialogue.h"
#include "status/person_scores.h"
#include "status/stores.h"

namespace kebo {

namespace {

// A vertical start value nearer 0 than this (single-precision 0.001) is moved to +-0.01.
constexpr double NEAR_ZERO_START = static_cast<double>(0.001f);
constexpr double MOVED_START = 0.01;
// The conjugate gradients' stopping tolerance, that of the status models.
constexpr double SPACE_CG_FTOL = 1.0E-10;
// The simplex's "previous best" before its first run.
constexpr double NO_PREVIOUS_BEST = 99999999.0;
// The simplex's row extent and its vertex table's leading dimension.
constexpr int SPACE_SIMPLEX_MAXPAR = 698;
constexpr int SPACE_SIMPLEX_LD = 700;
// The work of one call: the likelihood's arrays, the minimisers' storage and
// the vectors; p held fixed is left out of the vector the minimisers move.
// (the glue between the moving vector and the likelihood: spatial/space_problem.h).
struct Driver {
  SpaceWork W;
  CgWork cg;
  SimplexTable simplex;
  std::vector<double> PARAM, SAVEPARAM, moving, full, PARAMV, STARTLLS;
  SpaceLayout L;
  bool fixp = false;
  std::unique_ptr<SpaceGlue> glue;

  int n_moving() const { return glue->n_moving(); }
  void expand(const double* x) { glue->expand(x, full.data()); }
  void reduce(const double* f, double* x) const { glue->reduce(f, x); }
};

// Row i's total over the cells that do not hold the missing code (the diagonal included).
double row_total(const PeckCom& pc, int i, double missval) {
  double sum = 0.0;
  for (int j = 1; j <= pc.NPERS; ++j) {
    const int m = pc.matrix(i, j);
    if (static_cast<double>(m) != missval) sum += m;
  }
  return sum;
}

char read_answer(std::string_view log_text) {
  Console& c = con();
  c.screen_open(" ? ");
  const char ch = c.read_char();
  c.log(free_form(log_text, std::string(1, ch)));
  return ch;
}

// The start values of a pass: vertical positions from wins and losses, horizontal ones by
// scaling, the diagonal parameter 1, alphas from the row totals, and the same-mass test.
void start_values(const SpaceCall& C, SpaceParams& prm, double PFIX) {
  PeckCom& pc = PECKCOM;
  const int N = C.N;
  std::vector<int> rawscr(NETDIM, 0);
  RANKEM(prm.A.data(), rawscr.data());
  for (int i = 2; i <= N; ++i) {
    if (std::fabs(prm.a(i)) < NEAR_ZERO_START) prm.a(i) = prm.a(i) >= 0.0 ? MOVED_START : -MOVED_START;
  }
  double stress = 0.0;
  MDSCAGE(pc.MATRIX.data(), NETDIM, N, prm.B.data(), NETDIM, pc.NDIM, stress, C.MISSVAL);
  if (!pc.BFIXFLG) {
    for (int i = 1; i <= N; ++i) prm.delta(i) = 1.0;
  }
  pc.GRANDTOT = 0.0;
  for (int i = 1; i <= N; ++i) {
    prm.alpha(i) = row_total(pc, i, C.MISSVAL);
    pc.GRANDTOT += prm.alpha(i);
  }
  bool same = true;
  for (int i = 2; i <= N; ++i) same = same && prm.alpha(i) == prm.alpha(i - 1);
  pc.INDBFLG = same;
  if (same) con().log(free_form("All rows have same mass; alpha is hence fixed."));
  prm.P = PFIX;
  if (pc.ASYMFLG) dichotomous_alphas(space_network(pc), prm);
}

// The ends of the line that says the individual-scores file does not give
// the printed likelihood.
constexpr const char* IND_FILE_CAUSE =
    "the final likelihood: some persons lie so far out that the file's centred positions do not keep their "
    "distances.";
constexpr const char* IND_FILE_NO_VALUE =
    "The individual-scores file's values give no finite likelihood: some persons lie so far out that the file's "
    "centred positions do not keep their distances.";

// How a fit ended. One stop is told by one reason: the minimiser's own line
// as it stopped ("Maximum iterations exceeded.", the "Keep going?" answer,
// "ERROR with routine") or the overflow line, then "Stopped, at iteration"
// and NOT_RELIABLE. The simplex never stops on an overflowing point (such a
// point is never an improvement); its bound on the coordinates is an error
// of the routine.
struct FitEnd {
  double FRET = 0.0;
  int ITER = 0;
  bool IERR = false;          // the end is not a minimum: "Stopped, at iteration"
  bool USER_ENDED = false;    // "Keep going?" no, or "Restore previous values and end?" yes: nothing goes on
  bool OVERFLOW_END = false;  // the conjugate gradients stopped on an overflow that was not handled
  std::string NOT_RELIABLE;   // the line after "Stopped, at iteration" (none when empty)
  std::string STRETCH;        // the line on the rescaled layout's fall where that line does not tell it (none when empty)
};

// Dichotomous data: the conjugate gradients hand over to the strategy at
// their iteration limit, so the limit is not where the fit ends and is not
// told as its stop; the strategy's log line tells the hand-over.
class HandOverCgEvents : public ConsoleCgEvents {
 public:
  using ConsoleCgEvents::ConsoleCgEvents;
  void iteration_limit() override {}
};

// One run of the conjugate gradients from D.moving; the iterations add up in E.ITER.
void conjugate_run(const SpaceCall& C, Driver& D, FitEnd& E) {
  int iter = 0;
  if (PECKCOM.ASYMFLG) {
    HandOverCgEvents events(C.BATCH);
    conjugate_gradients(D.moving.data(), D.n_moving(), SPACE_CG_FTOL, iter, E.FRET, E.IERR, PECKOPTS.CGMAXIT,
                        SIMPOPTS.DS_TOL, D.cg, events);
  } else {
    PECK_FRPRMN(D.moving.data(), D.n_moving(), SPACE_CG_FTOL, iter, E.FRET, E.IERR, PECKOPTS.CGMAXIT,
                SIMPOPTS.DS_TOL, D.cg, C.BATCH);
  }
  E.ITER += iter;
  con().screen("");  // ends the line of progress marks
}

// Dichotomous data, after either minimiser (D.moving the end point, E.FRET
// its value; the wall up): the strategy goes on from there (START: the
// start values), and the driver logs what it did.
void dichotomous_end(Driver& D, FitEnd& E, bool AFTER_CG, const std::vector<double>& START) {
  Console& c = con();
  SpaceProblem P = D.glue->problem(D.W.prm);
  // On a terminal a long fit shows progress (the evaluations pass through
  // unchanged); each value is a safe point for Ctrl-C.
  P = with_progress(std::move(P), c.is_terminal() ? std::make_shared<FitProgress>(
                                                        [](const std::string& line) { con().screen(line); })
                                                  : nullptr);
  std::vector<double> end(D.moving.begin(), D.moving.begin() + P.n), start(START.begin(), START.begin() + P.n);
  const SpaceFitReport r = finish_dichotomous_fit(P, end, E.FRET, E.ITER, AFTER_CG, start);
  std::copy(r.end.begin(), r.end.end(), D.moving.begin());
  E.FRET = r.value;
  E.ITER = r.iterations;
  // One log line for each stage that lowered the value, in the order they ran.
  const std::pair<bool, const char*> stages[] = {
      {r.handed,
       "The conjugate gradients stopped short of a minimum; variable-metric (BFGS) steps went on from there and from "
       "the start values."},
      {r.from_null,
       "The fit ended above the null model; variable-metric (BFGS) steps went on from the null model's values."},
      {r.moved,
       "Persons moved one at a time to other persons' places lowered the value; variable-metric (BFGS) steps went on "
       "from there."},
      {r.polished,
       "Rounds of the downhill simplex went on from the best end, each followed by variable-metric (BFGS) steps."},
      {r.edged,
       "Steps along single parameters, or groups of persons sharing a coordinate, across the likelihood's edges "
       "lowered the value; variable-metric (BFGS) steps went on from there."},
      {r.regrouped,
       "Moves of many persons at once (mirrored through a cut, a run reversed, two swapped) lowered the value; "
       "variable-metric (BFGS) steps went on from there."},
      {r.runners_up,
       "Variable-metric (BFGS) steps from the next best ends of the extra starts, in other valleys, lowered the value; "
       "the fit went on from there."},
      {r.kicked,
       "Kicks from the best end (persons moved at random), each followed by variable-metric (BFGS) steps, lowered the "
       "value."},
      {r.stretched,
       "The whole end stretched out, followed by variable-metric (BFGS) steps and persons moved one at a time, lowered "
       "the value."},
      {r.went_on,
       "A variable-metric (BFGS) run from the end still lowered the value by more than 0.001; the fit went on from "
       "there."},
      {r.closed,
       "Descents from the end that do not stop where the valley is flat (BFGS to a tight rule, the downhill simplex, "
       "single persons moved outward, near pairs merged, the whole end stretched; the same with each alpha as its "
       "logarithm; single persons moved with their alphas refitted; BFGS off a saddle) lowered the value by more "
       "than 0.001; the fit went on from there."},
      {r.rescaled,
       "The whole horizontal layout scaled by one factor (all dimensions together, or one alone), every alpha and any "
       "diagonal factor refitted, lowered the value by more than 0.001; the fit went on from there."},
      {r.walled,
       "The vertical positions alone moved, their spread held within 70, lowered the value by more than 0.001; the "
       "fit went on from there."},
  };
  for (const auto& [did, line] : stages) {
    if (did) c.log(free_form(line));
  }
  E.IERR = !r.converged;
  E.NOT_RELIABLE = dichotomous_stop_line(r);
  E.STRETCH = dichotomous_stretch_line(r);
}

void conjugate_fit(const SpaceCall& C, Driver& D, FitEnd& E) {
  con().log(free_form("Using Conjugate Gradient Technique...."));
  D.reduce(D.PARAM.data(), D.moving.data());
  const std::vector<double> start = D.moving;
  const bool dichot = PECKCOM.ASYMFLG;
  D.glue->wall = dichot;
  conjugate_run(C, D, E);
  if (dichot) {
    dichotomous_end(D, E, /*AFTER_CG=*/true, start);
    D.glue->wall = false;
  } else {
    // Count data: the conjugate gradients stop at an overflow that is not handled.
    if (PECKCOM.OVERFLOW && !PECKCOM.HANDLOVF) {
      E.IERR = true;
      E.OVERFLOW_END = true;
    }
    E.NOT_RELIABLE = E.IERR ? FIT_NOT_RELIABLE : "";
  }
  D.expand(D.moving.data());
  D.PARAM = D.full;
}

void simplex_fit(const SpaceCall& C, Driver& D, FitEnd& E) {
  Console& c = con();
  PeckCom& pc = PECKCOM;
  const int n = D.n_moving();
  const int NFREE = D.L.NFREE;
  // An overflowing trial point is never an improvement; the switch is
  // cleared before each evaluation so that one bad point does not spoil the rest.
  const SimplexObjective funk = [&D, &pc](const double* x, int, int) {
    pc.OVERFLOW = false;
    D.expand(x);
    const double v = SPACEFUNK(D.full.data(), D.W);
    if (pc.OVERFLOW) D.glue->note_overflow();
    if (pc.OVERFLOW && !pc.HANDLOVF) return std::numeric_limits<double>::infinity();
    return v;
  };
  // A run told to stop at its limit ends without an error, short of the tolerance: the answer is kept.
  bool told_stop = false;
  const SimplexKeepGoing ask = C.BATCH ? SimplexKeepGoing(simplex_stop_at_limit) : simplex_keep_going_dialogue;
  const SimplexKeepGoing keep = [&ask, &told_stop](int iter, double lowest, double previous) {
    const bool go_on = ask(iter, lowest, previous);
    if (!go_on) told_stop = true;
    return go_on;
  };
  double previous = NO_PREVIOUS_BEST;
  bool wentback = false;
  bool saved_short = false;  // the run whose values SAVEPARAM keeps ended short of the tolerance
  auto cell = [&D](int vertex, int k) {
    return D.simplex.cells[static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * SPACE_SIMPLEX_LD];
  };
  // Every spatial simplex run traces its checkpoints; the switch is given back afterwards.
  struct KeepTrace {
    bool saved = SIMPFLAGS.SIMPDBG;
    ~KeepTrace() { SIMPFLAGS.SIMPDBG = saved; }
  } keep_trace;
  for (;;) {
    E.IERR = false;
    told_stop = false;
    SIMPFLAGS.SIMPDBG = true;
    SIMPFLAGS.POSCLAMP = false;
    D.reduce(D.PARAM.data(), D.moving.data());
    INITAMOB(D.moving.data(), D.simplex.data(), D.STARTLLS.data(), /*PERTURB=*/true, /*FIXLAST=*/true, /*QUIET=*/true,
             /*NPAR=*/0, /*FUNKARG2=*/0, /*FUNKARG3=*/0, n, SPACE_SIMPLEX_MAXPAR, funk);
    AMOEBA(D.simplex.data(), D.STARTLLS.data(), SPACE_SIMPLEX_LD, n, n, SIMPOPTS.DS_TOL, funk, E.ITER, E.IERR,
           SIMPOPTS.DS_ITER, /*FUNKARG2=*/0, /*FUNKARG3=*/0, D.PARAMV.data(), /*HOLDLAST=*/false, /*QUIET=*/true,
           /*OVERFLOWCHK=*/true, /*POSONLY=*/false, keep);
    const double best = D.STARTLLS[0];
    const bool run_short = E.IERR || told_stop;
    if (previous < best) {
      wentback = true;
      c.both(free_form("Actually, we we're better off before!"));
    }
    for (int k = 1; k <= n; ++k) D.moving[static_cast<std::size_t>(k - 1)] = cell(1, k);
    D.expand(D.moving.data());
    D.PARAM = D.full;
    c.screen(" ");
    for (int k = 1; k <= NFREE; ++k) {
      c.screen(edit_result("(1X,'Parameter #',I2,':',5X,F7.3)", k, D.PARAM[static_cast<std::size_t>(k - 1)]));
    }
    if (!wentback) {
      D.SAVEPARAM = D.PARAM;
      previous = best;
      saved_short = run_short;
    }
    c.screen(edit("(1X,'Log-likelihood: ',F10.4)", best));
    if (E.IERR) {
      c.screen(free_form("ERROR with routine"));
      c.log(free_form("ERROR with simplex routine"));
    }
    if (wentback) {
      CHGDFLT(std::vector<std::string>{"Restore previous values and end?"}, 1, E.IERR);
      if (E.IERR) {
        D.PARAM = D.SAVEPARAM;
        E.FRET = previous;
        E.USER_ENDED = true;
        E.NOT_RELIABLE = saved_short ? FIT_NOT_RELIABLE : "";
        return;
      }
    }
    if (!C.BATCH) {
      c.screen(free_form("Restart algorithm?"));
      const char ch = read_answer("Restart algorithm? (def=No) ");
      if (ch == 'y' || ch == 'Y') continue;
    }
    E.FRET = best;
    E.IERR = run_short;
    E.USER_ENDED = told_stop && !C.BATCH;
    E.NOT_RELIABLE = run_short ? FIT_NOT_RELIABLE : "";
    return;
  }
}

// The fit's end: its value, the overflow (told as the stop only where the
// minimiser stopped on it; a handled one is told as handled), then
// "Converged" or "Stopped" with the line saying the estimates are not reliable,
// then the line on the rescaled layout's fall where that line does not tell it.
void fit_end_lines(const FitEnd& E) {
  Console& c = con();
  const PeckCom& pc = PECKCOM;
  c.log(edit("(1X,'Final likelihood: ',F12.5)", E.FRET));
  if (E.OVERFLOW_END) {
    c.screen(free_form("Stopped due to overflow"));
    c.log(free_form("Stopped due to overflow, probably some perfect fit"));
  } else if (pc.OVERFLOW && pc.HANDLOVF) {
    c.screen(free_form("Handled overflow."));
    c.log(free_form("Handled overflow"));
  }
  if (E.IERR) {
    c.log(free_form("Stopped, at iteration ", E.ITER));
    if (!E.NOT_RELIABLE.empty()) c.both(free_form(E.NOT_RELIABLE));
  } else {
    c.log(free_form("Converged at iteration: ", E.ITER));
  }
  if (!E.STRETCH.empty()) c.both(free_form(E.STRETCH));
}

// The line where the individual-scores records do not give the printed
// likelihood (screen and log); nothing where they do.
void ind_file_line(const IndFileCheck& K) {
  if (!K.evaluated || !K.differs) return;
  Console& c = con();
  if (!std::isfinite(K.value)) {
    c.both(free_form(IND_FILE_NO_VALUE));
    return;
  }
  c.both(" The individual-scores file's values give a likelihood of " + free_number(K.value) + ", " +
         free_number(std::fabs(K.gap)) + (K.gap > 0.0 ? " above " : " below ") + IND_FILE_CAUSE);
}

// True when some pair i != j of the N persons holds a scored cell: for
// dichotomous data a code 0, 1 or 2, for counts any value but the missing
// code (truncated to an integer, as the likelihood compares it).
bool some_pair_scored(const PeckCom& pc, int N, double missval) {
  const int missing = static_cast<int>(std::trunc(missval));
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      const int m = pc.matrix(i, j);
      if (pc.ASYMFLG ? (m == 0 || m == 1 || m == 2) : m != missing) return true;
    }
  return false;
}

}  // namespace

void SPACE1(const SpaceCall& C, double& PFIX, double& MISSPCT) {
  Console& c = con();
  PeckCom& pc = PECKCOM;
  const int N = C.N;
  pc.SPATIAL = true;
  pc.PMISS = C.MISSVAL;
  pc.NDIM = C.NDIM;
  SIMPFLAGS.POSCLAMP = true;
  SIMPFLAGS.LSDEBUG = false;
  SIMPFLAGS.SETRACE = PECKOPTS.PRTSEFRM;
  pc.HANDLOVF = C.HANDLE;
  pc.BFIXFLG = C.QUASI;
  pc.ASYMFLG = C.DICHOT;
  pc.WBGPBFLG = true;
  pc.GSLPFLG = C.MODEL == 15;
  c.log(free_form(C.DICHOT ? "Fitting version for dichotomous data." : "Fitting version for count data."));
  pc.NPERS = N;
  c.both(edit("(1X,'Analysis of network number ',I2)", C.NETNUM));
  if (N < 2) {
    c.both(free_form("Network", C.NETNUM, "has fewer than two persons; it is not fitted."));
    pc.SPATIAL = false;
    return;
  }
  for (int j = 1; j <= NETDIM; ++j)
    for (int i = 1; i <= NETDIM; ++i) pc.matrix(i, j) = C.INMATRIX[PeckCom::cell(i, j)];
  if (!some_pair_scored(pc, N, C.MISSVAL)) {
    c.both(free_form("Network", C.NETNUM, "has no scored pair (every pair is missing); it is not fitted."));
    pc.SPATIAL = false;
    return;
  }
  // Row totals of the count version leave out the missing-coded cells, as the alpha start values do.
  for (int i = 1; i <= N; ++i) pc.ROWTOT[static_cast<std::size_t>(i - 1)] = row_total(pc, i, C.MISSVAL);

  auto D = std::make_unique<Driver>();
  D->fixp = C.FIXP;
  for (;;) {
    start_values(C, D->W.prm, PFIX);
    D->L = space_layout(pc);
    pc.NFREE = D->L.NFREE;
    const auto nfree = static_cast<std::size_t>(D->L.NFREE);
    D->PARAM.assign(nfree, 0.0);
    D->SAVEPARAM.assign(nfree, 0.0);
    D->full.assign(nfree, 0.0);
    D->moving.assign(nfree, 0.0);
    D->PARAMV.assign(static_cast<std::size_t>(SPACE_SIMPLEX_LD), 0.0);
    D->STARTLLS.assign(static_cast<std::size_t>(SPACE_SIMPLEX_LD), 0.0);
    D->glue = std::make_unique<SpaceGlue>(D->W, D->fixp, PFIX, C.OPTIONS);
    Driver& d = *D;
    // With the wall up (dichotomous data, conjugate gradients) a point whose vertical positions
    // overflow without handling is worse than any other, and the line searches go on.
    d.cg.spatial.SPACEFUNK = [&d](double* x) { return d.glue->value(x); };
    d.cg.spatial.SDFUNC = [&d](double* x, double* g) { d.glue->gradient(x, g); };
    if (PECKOPTS.ECHODATA) {
      c.log(free_form("DATA MATRIX:"));
      c.log(free_form());
      INTMATDUMP(pc.MATRIX.data(), NETDIM, N, N, /*SHOWGRP=*/false, pc.GROUP.data(), /*CONSOLE=*/false);
    }
    pc.OVERFLOW = false;
    pc.OVFNOTED = false;
    PARAMFOLD2(d.W.prm, d.PARAM.data());

    c.screen(free_form("Method to use (C=Conjugate gradient; S=Simplex) ?"));
    const char method = read_answer("Method to use (C=Conjugate gradient;S=Simplex) ");
    FitEnd E;
    if (method == 'S' || method == 's') {
      simplex_fit(C, d, E);
      // A simplex the user stopped (or ended with the restored values) ends there.
      if (pc.ASYMFLG && !E.USER_ENDED) {
        d.glue->wall = true;
        d.reduce(d.PARAM.data(), d.moving.data());
        const std::vector<double> simplex_end = d.moving;
        dichotomous_end(d, E, /*AFTER_CG=*/false, simplex_end);
        d.glue->wall = false;
        d.expand(d.moving.data());
        d.PARAM = d.full;
      }
    } else {
      conjugate_fit(C, d, E);
    }
    // Overflows met on the way: a handled one is told. One not handled that
    // did not stop the fit belonged to trial points only; the end is sound,
    // and the report's evaluation there must not take it for an overflow.
    if (pc.HANDLOVF) {
      if (d.glue->overflow_seen()) pc.OVERFLOW = true;
    } else if (!E.OVERFLOW_END) {
      pc.OVERFLOW = false;
    }
    fit_end_lines(E);
    // The records are made in memory, written to the file whole, and read
    // back as written for the check of their likelihood.
    const bool scores = PECKOPTS.INDSCORE && C.IND != nullptr;
    std::ostringstream records;
    SpaceReportIn in;
    in.PARAM = d.PARAM.data();
    in.NETNUM = C.NETNUM;
    in.PECKEGO = C.PECKEGO;
    in.IND = scores ? &records : nullptr;
    if (C.END != nullptr) {
      *C.END = d.W.prm;
      PARAMUNFOLD2(*C.END, d.PARAM.data());
    }
    space_report(in, d.W, PFIX, MISSPCT);
    if (scores) {
      *C.IND << records.str();
      // An end on an overflow that was not handled has no likelihood to give.
      if (!E.OVERFLOW_END) ind_file_line(check_ind_file(records.str(), d.W.prm, E.FRET));
    }
    if (C.BATCH) break;
    c.screen(" Fit same group again? (default no)");
    if (YESNO([](const std::string&) {}) != YesNo::YES) break;
  }
  pc.SPATIAL = false;
}

}  // namespace kebo
