// The arithmetic of a status-model fit, free of dialogue: the start vector,
// one pass of the simplex, the room of the probability rows and the count of
// missing pairs. The run (status/peck_run.h) asks its questions and prints the
// outcome lines around these.
#pragma once

#include <memory>
#include <vector>

#include "fit/simplex.h"
#include "status/conjugate.h"
#include "status/odds.h"
#include "status/paramvec.h"
#include "status/peck_results.h"
#include "status/prob_rows.h"
#include "status/shortcuts.h"

namespace kebo {

// The b parameter every fit starts from (model 2: every individual b).
inline constexpr double START_B = 0.5;
// The c parameter models 1 and 8 start from.
inline constexpr double START_C = 1.0;
// The row extent the simplex set-up takes (the vertex table's less 2) and the
// table's own.
inline constexpr int SIMPLEX_MAXPAR = 698;
inline constexpr int SIMPLEX_LD = 700;

// The probability rows with their derivatives and the results step's three
// rows per pair, held from their first allocation (a fit needing more rows or
// columns makes them anew) for as long as their owner: a run, or a command
// that keeps them across its fits.
struct PeckRowTables {
  std::vector<double> DERIV2;  // (LD, NCOLD): derivatives of the probability rows
  std::vector<double> PROB3;   // (LD3): third outcome of each counted pair
  std::vector<double> DERIV3;  // (LD3, NCOLD): its derivatives
  int LD = 0;                  // rows of DERIV2: two per ordered pair
  int LD3 = 0;                 // rows of PROB3 and DERIV3: one per ordered pair
  int NCOLD = 0;               // columns of DERIV2 and DERIV3
  RowPattern PATTERN;          // the entries of DERIV2 and DERIV3 the last fill wrote
  ThreeRows THREE;             // the results step's rows of all three outcomes
};

// Work storage of the fits of one run, owned by the run: the minimisers'
// pair odds and vectors, the simplex's vertex table, and the row tables (the
// run's own, or those its command keeps across its fits).
struct PeckFitWork {
  CgWork cg;
  // The simplex's vertex table and its objective's odds, made at the first
  // simplex pass (a fit by conjugate gradients never needs them).
  std::unique_ptr<SimplexTable> simplex;
  std::unique_ptr<PairOdds> funk;
  // The odds of the gradient at the result, the probability rows and the
  // tables: the minimiser's objective odds, which the fit no longer needs.
  PairOdds& odds() { return cg.funk; }
  std::vector<double> scratch;    // the simplex objective's copy of a vertex
  PeckRowTables own;              // the run's own row tables
  PeckRowTables* kept = nullptr;  // the command's row tables, or null

  PeckRowTables& tables() { return kept != nullptr ? *kept : own; }
};

// The status model whose switch a menu number sets (0 to 9); 10, 12 and any
// other number set none and fit as model 0.
int switch_model(int MODEL);

// Sets the model switch of `MODEL` in PECKCOM after clearing all nine.
void set_model_switch(int MODEL);

// The start of a fit: P.BINT = START_B, the individual b of model 2 at
// START_B, the c of models 1 and 8 at START_C, then the first-call packing of
// P into PARAM (NFREE set; DIALOGUE gives model 3 its fixed b and logs the
// model's opening line; may be null).
void start_vector(StatusParams& P, double* PARAM, FoldDialogue* DIALOGUE);

// Packs typed parameters P into PARAM as they are: NFREE is set by a
// first-call packing of a copy (whose start values are thrown away).
void pack_typed(StatusParams& P, double* PARAM);

// The objective the simplex minimises: FUNK1 at a copy of PARAM(1..NFREE)
// (a handled overflow shrinks only the copy); +infinity after an overflow
// without handling, so such a vertex is never taken as an improvement.
double simplex_objective(const double* PARAM, PeckFitWork& W);

struct SimplexPass {
  int ITER = 0;          // counted evaluations
  bool IERR = false;     // the simplex failed or stopped at its limit going uphill
  bool STOPPED = false;  // at the evaluation limit the answer was to stop: the tolerance was not met
  double VALUE = 0.0;    // the objective at the best vertex (STARTLLS(1))
};

// One simplex pass from PARAM(1..NFREE) (in/out: the best vertex on return):
// the starting simplex perturbs each coordinate in turn (quiet), in model 3
// (HOLD_B) the vertex that would perturb b keeps it, then the minimisation
// with tolerance DS_TOL and at most DS_ITER evaluations, the last coordinate
// held under HOLD_B, the overflow check on, no positivity. KEEP_GOING answers
// the question at the evaluation limit (an answer to stop sets STOPPED).
// STARTLLS of PECKWORK gets the vertex values.
SimplexPass simplex_pass(double* PARAM, int NFREE, bool HOLD_B, int DS_ITER, double DS_TOL,
                         const SimplexKeepGoing& KEEP_GOING, PeckFitWork& W);

// Makes room in W.tables() for the probability rows of N persons and NFREE
// parameters (kept when already large enough; new room is zeros, with no
// entry recorded in its pattern). False when the memory cannot be had.
bool hold_rows(PeckFitWork& W, int N, int NFREE);

// The missing ordered pairs of N persons when NOBS probability rows were
// made: (2N(N-1) - NOBS)/2 (integer division), and their share of the
// 2N(N-1) rows in per cent.
struct MissingPairs {
  int count = 0;
  double percent = 0.0;
};
MissingPairs missing_pairs(int N, int NOBS);

// Whether the network in PECKCOM has a pair the likelihood counts under the
// model switches now set.
bool any_counted_pair();

}  // namespace kebo
