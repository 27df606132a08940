// Start values of the program's own iterative fitters, without messages: the
// arithmetic of DOSTART and DOSTART1 (fit/start_values.h).
#pragma once

#include <vector>

#include "fit/ols_fit.h"
#include "numlib/rank.h"

namespace kebo {

enum class StartStatus {
  OK = 0,
  FIT_FAILED,    // method 1: the least-squares fit failed (BSTART keeps its values)
  ALLOC_FAILED,  // start_values_copy_fit: the work copy of the design could not be had
};

// What a start did, for the messages of DOSTART.
struct StartReport {
  StartStatus status = StartStatus::OK;
  OlsStatus ols = OlsStatus::OK;            // method 1: the least-squares fit's status
  RankStatus rank_status = RankStatus::OK;  // after a failed fit: the rank test's status
  int rank = 0;                             // after a failed fit: the rank it found (on OK)
  std::vector<int> messages;                // numbered messages after a failed fit, in order (166, 152)
};

// start_values_fit: DOSTART's arithmetic (fit/start_values.h gives the
// methods and the arguments' roles) with the least squares of ols_fit in
// WORK (the caller's). IERR is not taken: the status says whether method 1
// failed. Prints nothing.
StartStatus start_values_fit(QrWork& WORK, int METHOD, double* X, const double* Y, int LDX, int NOBS, int NCOL,
                             double* BSTART, int& STARTSTATE, double* COEF, const double* BSAVE, bool FIRSTFIT,
                             bool NBFLAG1, bool WARN, StartReport& report);

// start_values_failed_fit: what follows a failed least-squares start: the
// rank test gram_rank over all NCOL columns of X (overwritten), and the
// messages that apply: 166 when it finds a rank below NCOL and WARN is set,
// 152 when FIRSTFIT is set. Sets report.status to FIT_FAILED.
void start_values_failed_fit(double* X, int LDX, int NOBS, int NCOL, bool FIRSTFIT, bool WARN, StartReport& report);

// start_values_copy_fit: DOSTART1's arithmetic: start_values_fit on a
// NOBS x NCOL work copy of X (not changed), then BTORVEL as DOSTART1 lays it
// out. ALLOC_FAILED when the copy cannot be had (nothing else done).
StartStatus start_values_copy_fit(QrWork& WORK, int STARTMETHOD, const double* X, const double* Y, int LDX, int NOBS,
                                  int NCOL, double* BSTART, int& STARTSTATE, double* COEF, const double* BSAVE,
                                  bool FIRSTFIT, bool NBFLAG1, int NSTART, double* BTORVEL, bool WARN,
                                  StartReport& report);

}  // namespace kebo
