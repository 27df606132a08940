// ALL_MODS: the refit with the fitters' messages, printed from the report of
// the silent refit (qap/refit.cpp).
#include <memory>
#include <new>
#include <vector>

#include "console/messages.h"
#include "fit/coef_table.h"
#include "numlib/rank_dialogue.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/refit.h"

namespace kebo {

namespace {

constexpr int OLS_COLLINEAR = 159;
constexpr int CANNOT_INVERT = 221;
constexpr int LINEAR_COMBINATION = 166;
constexpr int NO_START_VALUES = 152;

// MULTREG's messages for a collinear design.
void collinear_messages(bool DEBUG, bool WARN, bool& IERR) {
  // WARN and DEBUG act independently, so a collinear design can give either message, both or
  // neither.
  if (WARN) ERRMESS(OLS_COLLINEAR, IERR);
  if (DEBUG) {
    ERRMESS(CANNOT_INVERT, IERR);
    con().log_then_screen(free_form("Error inverting matrix"));
  }
}

// DOSTART's messages after a failed least-squares start on the first NK
// columns: the rank test on a copy of them.
void start_messages(const double* X, int LDX, int NOBS, int NK, bool DEBUG, bool WARN, bool FIRSTFIT, bool& IERR) {
  // A failed least-squares start first gives the same messages as a failed least-squares fit; the
  // rank test and error 152 then add to them.
  collinear_messages(DEBUG, WARN, IERR);
  if (WARN) {
    // X is const and has LDX rows per column, while DGRAM gets a writable array packed to NOBS
    // rows. With NOBS = 10 and LDX = 50, row i = 2 of column j = 3 moves from offset 152 to offset
    // 32.
    std::vector<double> copy(static_cast<std::size_t>(NOBS) * static_cast<std::size_t>(NK));
    for (int j = 0; j < NK; ++j)
      for (int i = 0; i < NOBS; ++i)
        copy[static_cast<std::size_t>(i + j * NOBS)] =
            X[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * LDX];
    // The rank starts at full, so error 166 needs a test that worked and returned fewer than NK
    // independent columns; a failed test stays silent.
    int rank = NK;
    bool rank_failed = false;
    DGRAM(copy.data(), NOBS, NOBS, NK, rank, rank_failed);
    if (!rank_failed && rank < NK) ERRMESS(LINEAR_COMBINATION, IERR);
  }
  // This depends on FIRSTFIT alone, outside the WARN block, so the observed fit reports missing
  // start values even when warnings are off.
  if (FIRSTFIT) ERRMESS(NO_START_VALUES, IERR);
}

// The logistic module's log notes, as LOGISTIC writes them.
void logistic_notes(const LOGISTIC_REGRESSION::LogisticReport& report) {
  for (const LOGISTIC_REGRESSION::LogisticNote& note : report.notes) {
    switch (note.kind) {
      case LOGISTIC_REGRESSION::LogisticNote::PREDICTIONS_TOO_LARGE:
        con().log(free_form("Predictions grew too large."));
        break;
      case LOGISTIC_REGRESSION::LogisticNote::TENDING_TO_INFINITY:
        con().log(edit("(A,I4,A)", " Coefficient for variable no.", note.variable, " tending to infinity"));
        break;
      case LOGISTIC_REGRESSION::LogisticNote::DEPENDENT:
        con().log(
            edit("(A,I6,A)", " Variable number ", note.variable, " is linearly dependent upon earlier variables"));
        break;
    }
  }
}

}  // namespace

void ALL_MODS(const double* X, const double* Y, int MODEL, int NOBS, int& NCOL, int LDX, int MAXCOL, double* B,
              bool DEBUG, bool& IERR, int& NEF, int WTVAR, int OFFVAR, int* NVEF, int* INDEF, int PARMCOL,
              bool COMPRESSDATA, int& NCOLSAVE, bool ALTLOG, int STARTMETHOD, bool FIRSTFIT, bool& NBFLAG1,
              bool /*NBFLAG2*/, double BIGBETA, int MAXIT, double& LL, bool WARN, bool PARMCONV, double* RESID,
              double MISSVAL, const double* OFFSET, AllModsWork* WORK) {
  // Both outputs are set before anything can fail, so the early return on failed storage already
  // leaves the no-residuals marker. RESID needs room for at least one element.
  IERR = false;
  RESID[0] = NO_RESIDUALS;
  // Declared outside the try block because WORK points into it until the function ends, including
  // the failure messages below.
  std::unique_ptr<AllModsWork> own;
  try {
    if (WORK == nullptr) {
      own = std::make_unique<AllModsWork>();
      WORK = own.get();
    }
    // A caller's storage is prepared too; it only grows, so repeating this for the same sizes is
    // cheap.
    WORK->prepare(LDX, MAXCOL);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, "ALL_MODS");
    return;
  }
  AllModsSettings settings;
  settings.WTVAR = WTVAR;
  settings.OFFVAR = OFFVAR;
  settings.PARMCOL = PARMCOL;
  settings.COMPRESSDATA = COMPRESSDATA;
  settings.ALTLOG = ALTLOG;
  settings.STARTMETHOD = STARTMETHOD;
  settings.FIRSTFIT = FIRSTFIT;
  settings.BIGBETA = BIGBETA;
  settings.MAXIT = MAXIT;
  settings.PARMCONV = PARMCONV;
  settings.WARN = WARN;
  settings.DEBUG = DEBUG;
  settings.MISSVAL = MISSVAL;
  settings.OFFSET = OFFSET;
  AllModsReport report;
  const bool ok =
      all_mods_fit(*WORK, X, Y, MODEL, NOBS, NCOL, LDX, MAXCOL, B, NEF, NCOLSAVE, NBFLAG1, LL, RESID, settings, report);
  // The effect description is copied whether or not the fit succeeded. For models 6 and 11 the
  // caller's NVEF and INDEF stay untouched.
  if (MODEL != 6 && MODEL != 11)
    for (int i = 0; i < NEF; ++i) {
      NVEF[i] = WORK->nvef[static_cast<std::size_t>(i)];
      INDEF[i] = WORK->indef[static_cast<std::size_t>(i)];
    }
  // The fitters' messages come before the test of ok, so a fit that succeeded still shows its
  // notes. The report is new in each call, so nothing from an earlier refit is repeated.
  if (DEBUG || FIRSTFIT) logistic_notes(report.logistic);
  for (int number : report.poisson.messages) ERRMESS(number, IERR);
  for (int number : report.negbin.messages) ERRMESS(number, IERR);
  if (report.glm_status != GlmStatus::OK && report.glm_status != GlmStatus::ALLOC_FAILED)
    con().log(free_form(report.glm.failure));
  if (report.glm.infinite_rows > 0)
    con().log(free_form("DCTGLM: rows with an infinite linear predictor left out:", report.glm.infinite_rows));
  if (ok) return;
  switch (report.failure) {
    case AllModsFailure::STORAGE:
      ALLERR(ALLOC_FAILED, IERR, "ALL_MODS");
      break;
    case AllModsFailure::OLS:
      collinear_messages(DEBUG, WARN, IERR);
      break;
    case AllModsFailure::START:
      // The rank test must see the columns the start was computed on, which can differ from NCOL,
      // so the count comes from the report.
      start_messages(X, LDX, NOBS, report.start_columns, DEBUG, WARN, FIRSTFIT, IERR);
      break;
    case AllModsFailure::LOGISTIC: {
      // FIXTORVEL gives the messages of a failed fit and writes nothing else.
      int ncoef = 0, ncoefest = 0;
      // These locals take FIXTORVEL's outputs and are dropped, which keeps the caller's LL and NEF
      // out of this call.
      double ll = 0.0;
      FIXTORVEL(0.0, ll, report.ifault, IERR, ncoef, WORK->coef.data(), WORK->btorvel.data(), WORK->seb.data(),
                ncoefest, WORK->bsave.data(), MODEL, WORK->maxcol, WARN);
      break;
    }
    // Failures of the Poisson, negative binomial and library fitters land here because their
    // messages were printed above.
    default:
      break;
  }
  // Set last and without condition: with WARN, DEBUG and FIRSTFIT off a failure may print nothing,
  // and the caller still has to learn of it.
  IERR = true;
  RESID[0] = NO_RESIDUALS;
}

}  // namespace kebo
