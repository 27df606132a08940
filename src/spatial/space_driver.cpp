#include "spatial/space_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/questions.h"
#include "describe/mds.h"
#include "fit/nelder_mead.h"
#include "fit/simplex.h"
#include "matrix/printers.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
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

struct FitEnd {
  double FRET = 0.0;
  int ITER = 0;
  bool IERR = false;
};

// One run of the conjugate gradients from D.moving; the iterations add up in E.ITER.
void conjugate_run(const SpaceCall& C, Driver& D, FitEnd& E) {
  int iter = 0;
  PECK_FRPRMN(D.moving.data(), D.n_moving(), SPACE_CG_FTOL, iter, E.FRET, E.IERR, PECKOPTS.CGMAXIT, SIMPOPTS.DS_TOL,
              D.cg, C.BATCH);
  E.ITER += iter;
  con().screen("");  // ends the line of progress marks
}

// Dichotomous data, after either minimiser (D.moving the end point, E.FRET
// its value; the wall up): the strategy goes on from there (START: the
// start values), and the driver logs what it did.
void dichotomous_end(Driver& D, FitEnd& E, bool AFTER_CG, const std::vector<double>& START) {
  Console& c = con();
  const SpaceProblem P = D.glue->problem(D.W.prm);
  std::vector<double> end(D.moving.begin(), D.moving.begin() + P.n), start(START.begin(), START.begin() + P.n);
  const SpaceFitReport r = finish_dichotomous_fit(P, end, E.FRET, E.ITER, AFTER_CG, start);
  std::copy(r.end.begin(), r.end.end(), D.moving.begin());
  E.FRET = r.value;
  E.ITER = r.iterations;
  if (r.handed) {
    c.log(free_form("The conjugate gradients stopped short of a minimum; variable-metric (BFGS) steps went on "
                    "from there and from the start values."));
  }
  if (r.from_null) {
    c.log(free_form("The fit ended above the null model; variable-metric (BFGS) steps went on from the null "
                    "model's values."));
  }
  if (r.moved) {
    c.log(free_form("Persons moved one at a time to other persons' places lowered the value; variable-metric "
                    "(BFGS) steps went on from there."));
  }
  if (r.polished) {
    c.log(free_form("Rounds of the downhill simplex went on from the best end, each followed by variable-metric "
                    "(BFGS) steps."));
  }
  if (r.edged) {
    c.log(free_form("Steps along single parameters, or groups of persons sharing a coordinate, across the "
                    "likelihood's edges lowered the value; variable-metric (BFGS) steps went on from there."));
  }
  if (r.went_on) {
    c.log(free_form("A variable-metric (BFGS) run from the end still lowered the value by more than 0.001; the fit "
                    "went on from there."));
  }
  E.IERR = !r.converged;
  if (E.IERR) {
    c.both(free_form(r.drifting ? "The fit ended short of a minimum: some persons drift ever further out; there is "
                                  "no finite minimum. The estimates are not reliable."
                                : "The fit ended short of a minimum; the estimates are not reliable."));
  }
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
    if (D.glue->overflow_seen) PECKCOM.OVERFLOW = true;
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
    if (pc.OVERFLOW) D.glue->overflow_seen = true;
    if (pc.OVERFLOW && !pc.HANDLOVF) return std::numeric_limits<double>::infinity();
    return v;
  };
  const SimplexKeepGoing keep = C.BATCH ? SimplexKeepGoing(simplex_stop_at_limit) : simplex_keep_going_dialogue;
  double previous = NO_PREVIOUS_BEST;
  bool wentback = false;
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
    SIMPFLAGS.SIMPDBG = true;
    SIMPFLAGS.POSCLAMP = false;
    D.reduce(D.PARAM.data(), D.moving.data());
    INITAMOB(D.moving.data(), D.simplex.data(), D.STARTLLS.data(), /*PERTURB=*/true, /*FIXLAST=*/true, /*QUIET=*/true,
             /*NPAR=*/0, /*FUNKARG2=*/0, /*FUNKARG3=*/0, n, SPACE_SIMPLEX_MAXPAR, funk);
    AMOEBA(D.simplex.data(), D.STARTLLS.data(), SPACE_SIMPLEX_LD, n, n, SIMPOPTS.DS_TOL, funk, E.ITER, E.IERR,
           SIMPOPTS.DS_ITER, /*FUNKARG2=*/0, /*FUNKARG3=*/0, D.PARAMV.data(), /*HOLDLAST=*/false, /*QUIET=*/true,
           /*OVERFLOWCHK=*/true, /*POSONLY=*/false, keep);
    const double best = D.STARTLLS[0];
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
        return;
      }
    }
    if (!C.BATCH) {
      c.screen(free_form("Restart algorithm?"));
      const char ch = read_answer("Restart algorithm? (def=No) ");
      if (ch == 'y' || ch == 'Y') continue;
    }
    E.FRET = best;
    return;
  }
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
    D->glue = std::make_unique<SpaceGlue>(D->W, D->fixp, PFIX);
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
      if (pc.ASYMFLG) {
        d.glue->wall = true;
        d.reduce(d.PARAM.data(), d.moving.data());
        const std::vector<double> simplex_end = d.moving;
        dichotomous_end(d, E, /*AFTER_CG=*/false, simplex_end);
        d.glue->wall = false;
        d.expand(d.moving.data());
        d.PARAM = d.full;
      }
      if (d.glue->overflow_seen) pc.OVERFLOW = true;
    } else {
      conjugate_fit(C, d, E);
    }
    c.log(edit("(1X,'Final likelihood: ',F12.5)", E.FRET));
    if (pc.OVERFLOW) {
      if (pc.HANDLOVF) {
        c.screen(free_form("Handled overflow."));
        c.log(free_form("Handled overflow"));
      } else {
        c.screen(free_form("Stopped due to overflow"));
        c.log(free_form("Stopped due to overflow, probably some perfect fit"));
      }
    }
    if (E.IERR) {
      c.log(free_form("Stopped, at iteration ", E.ITER));
    } else {
      c.log(free_form("Converged at iteration: ", E.ITER));
    }
    SpaceReportIn in;
    in.PARAM = d.PARAM.data();
    in.NETNUM = C.NETNUM;
    in.PECKEGO = C.PECKEGO;
    in.IND = PECKOPTS.INDSCORE ? C.IND : nullptr;
    space_report(in, d.W, PFIX, MISSPCT);
    if (C.BATCH) break;
    c.screen(" Fit same group again? (default no)");
    c.screen_open(" ? ");
    const char again = c.read_char();
    if (again != 'y' && again != 'Y') break;
  }
  pc.SPATIAL = false;
}

}  // namespace kebo
