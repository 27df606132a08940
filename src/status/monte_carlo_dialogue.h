// The Monte Carlo tests of a status-model run as the user meets them: the
// dialogue, the data sets with their progress bars or listings, the score of
// each partitioning, the records of "MONTE.SAV" and the closing summary.
#pragma once

#include <memory>

#include "data/result_file.h"

#include "status/monte_carlo.h"
#include "status/peck_results_print.h"

namespace kebo {

// One Monte Carlo run: its settings, counters and results file.
struct MonteRun {
  MonteSettings SET;
  MonteState STATE;
  double S_ASKED = 1.0;                 // S as typed (field 3 of the records)
  std::unique_ptr<ResultFile> FILE;     // "MONTE.SAV": its records as they are made; named when the run ends
};

// The dialogue after Y to "Monte Carlo Simulation?": starts the records of
// "MONTE.SAV" (named after the last data set, or, when the run is cut short,
// with a line naming the data sets it holds; refused at once by
// protected_name when it is a file of the data in use, and with error 176
// and a line that says why when it cannot be made (a folder, a FIFO, a link
// that leads nowhere, a file that may not be written): the run goes on
// without it), asks the lines of power (1 to
// MONTE_MAX_LINES and at most the people), the people (at most 100), S, b,
// the data sets, the cut-off x (T = 1 - x), the partitioning options
// (GETBINFO) and whether and how to fit (METHODCH of PECKRUN).
void monte_dialogue(MonteRun& RUN);

// The start of a data set: counts it; after the last one writes the summary
// to the screen and the log, then "MONTE.SAV" (named in a line, or error 181
// and its name; a run without a record leaves an earlier file as it was), and
// returns false. Otherwise
// draws the set into PECKCOM (NPERS, MATRIX, PORDFLG; LASTGP holds the true
// line codes), sets MSLOPE of PECKRUN to 1.0 and returns true. PARAM (out,
// NPERS) receives the true statuses of unit length.
bool monte_next(MonteRun& RUN, double* PARAM);

// The score of the partitioning now in PECKCOM.CMAT, with its log line; the
// counters take it.
MonteScore monte_evaluate(MonteRun& RUN);

// The data set's record in "MONTE.SAV": D, m, S, b, the percentage, NPERS,
// T, L; after a fit FIT adds DFSAT, PSAT, BICTEST, BICNULL (the missing code
// for what was not computed).
void monte_record(MonteRun& RUN, const MonteScore& SCORE, const PeckResultsSummary* FIT);

}  // namespace kebo
