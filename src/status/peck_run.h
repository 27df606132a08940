// One status-model run over one network (PECK): the network copied into
// PECKCOM (model 12 leaving its ego out), the group check, the run's own
// dialogue, starting statuses, the optional partition into lines of power,
// the model switches, the fit or the typed trial parameters, the tables, the
// results step, and the continued reduction of the partial-order model.
#pragma once

#include <functional>
#include <iosfwd>

namespace kebo {

struct RowPattern;
struct ThreeRows;
struct PeckRowTables;

// What a fit hands to the results step that follows it.
struct PeckFitOutcome {
  int NETNUM = 0;
  int MODEL = 0;                 // the model fitted (0 to 9)
  int MENU = 0;                  // the PECK MENU number the fit stands for (the record's field 10)
  int NLPOW = 0;                 // lines of power of the partitioning (PARTNOW)
  bool DERIVROWS = true;         // the derivative listing in rows (three per pair), not per cell
  int NOBS = 0;                  // probability rows: two per counted pair
  const double* PROB = nullptr;  // (NOBS) the rows' probabilities
  const double* GRAD = nullptr;  // (NFREE) the gradient at the solution
  double* DERIV2 = nullptr;      // (LD, NFREE) the rows' derivatives; the rank test may overwrite them
  int LD = 0;
  const double* PROB3 = nullptr;   // (NOBS/2) the third outcome of each counted pair
  const double* DERIV3 = nullptr;  // (LD3, NFREE) its derivatives
  int LD3 = 0;
  // The entries of DERIV2 and DERIV3 the fit wrote (null: not recorded); the
  // results step marks it not clean when it overwrites DERIV2.
  RowPattern* PATTERN = nullptr;
  ThreeRows* THREE = nullptr;  // room for the results step's three rows per pair, or null (its own)
  bool IERR = false;           // the fit failed: compute and print nothing, write the record
  bool GPRESULTS = false;
  double MISSPCT = 0.0;
  bool PARTNOW = false;
  bool GPKNOWN = false;  // group codes took part in this fit
  double LLNULL = 0.0;
  double FRET = 0.0;                // the objective at the solution
  std::ostream* RESULTS = nullptr;  // the group results file, or null
};

// The results step; part of the results subsystem. Empty: nothing follows.
using PeckResultsStep = std::function<void(const PeckFitOutcome&)>;

// One call of the run.
struct PeckCall {
  const int* INMATRIX = nullptr;    // (100, 100) column-major: 1 row above, 2 equal, 3 column above, else missing
  const int* INGROUP = nullptr;     // (N) group code of each person (read when GPKNOWN)
  int N = 0;                        // persons of the network
  int MODEL = 0;                    // PECK MENU number (0 to 10, 12); the run never changes the caller's
  int NETNUM = 0;                   // the network's number
  bool GPRESULTS = false;           // write group level results
  bool HANDLE = false;              // handle overflows
  bool BATCH = false;               // run all networks at once
  double MISSVAL = 0.0;             // the missing-value code
  bool UNUSUAL = false;             // first network of the command: ask the once-per-command questions
  bool GPKNOWN = false;             // INGROUP holds group codes
  const int* PECKEGO = nullptr;     // (N) overall id of each person
  int EGOPOS = 0;                   // model 12: the person left out
  double MISSPCT = 0.0;             // percentage of missing observations, for the results step
  std::ostream* IND = nullptr;      // the individual scores file (INDSCORE), or null
  std::ostream* RESULTS = nullptr;  // the group results file, or null
  PeckResultsStep RESULTS_STEP;     // the results step after each fit
  bool DERIVROWS = true;            // the derivative listing's form: long (three rows per pair) or short (per cell)
  PeckRowTables* TABLES = nullptr;  // row tables kept across the command's fits, or null (the run's own)
};

// PECK: the run. APARAM (in/out, 200): the statuses; on return the fitted
// (or typed) statuses centred (model 4: within each group), in the order of
// the analysed persons (model 12: the N-1 persons other than the ego).
// Returns true when parameters were fitted or typed (APARAM then holds
// them); false when the network was passed over (fewer than two persons, no
// counted pair, a failed group check without FITBASIC), APARAM unchanged.
bool PECK(const PeckCall& CALL, double* APARAM);

}  // namespace kebo
