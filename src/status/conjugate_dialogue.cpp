/*
 * Turns the minimiser's events into screen marks, log lines and a prompt. PECK_FRPRMN builds a
 * ConsoleCgEvents for one fit and hands it to conjugate_gradients, which calls back into it as it
 * runs. The fit's results travel through the reference arguments, not through the events.
 */
#include "status/conjugate_dialogue.h"

#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr const char* OVERFLOW_NOTE = "(1X,'First handled overflow in iteration: ',I5)";
constexpr int BRACKET_OVERFLOW_ERROR = 151;

}  // namespace

void ConsoleCgEvents::iteration_done() { con().screen_open("-"); }

void ConsoleCgEvents::brent_step() { con().screen_open("."); }

void ConsoleCgEvents::first_handled_overflow(int ITS) { con().both(edit(OVERFLOW_NOTE, ITS)); }

// The fit's IERR is not touched here; the caller learns of the overflow from PECKCOM.OVERFLOW.
void ConsoleCgEvents::bracket_overflow() {
  bool line_search_error = false;  // the line search's own flag; it goes no further
  ERRMESS(BRACKET_OVERFLOW_ERROR, line_search_error);
}

void ConsoleCgEvents::closing_line() { con().screen(" "); }

void ConsoleCgEvents::iteration_limit() {
  con().log(free_form("Maximum iterations exceeded"));
  con().screen(free_form("Maximum iterations exceeded."));
}

void ConsoleCgEvents::brent_limit() {
  // Returning here keeps a batch run from stopping at the pause below.
  if (batch_) {
    con().log(free_form("dbrent exceeded maximum iterations"));
    return;
  }
  con().screen("");  // ends the line of progress marks
  con().screen(free_form("dbrent exceeded maximum iterations"));
  con().pause(" Press <CR> to continue");
}

// Goes to the log alone; the fit's caller sees the stop through IERR.
void ConsoleCgEvents::no_bracket() {
  con().log(free_form("No minimum could be bracketed along the search line; minimisation stopped."));
}

void PECK_FRPRMN(double* PARAM, int N, double FTOL, int& ITER, double& FRET, bool& IERR, int ITMAX, double EPS,
                 CgWork& WORK, bool BATCH) {
  ConsoleCgEvents events(BATCH);
  conjugate_gradients(PARAM, N, FTOL, ITER, FRET, IERR, ITMAX, EPS, WORK, events);
}

}  // namespace kebo
