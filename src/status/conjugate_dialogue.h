// The conjugate-gradient minimiser of the status models with its screen and
// log output.
#pragma once

#include "status/conjugate.h"

namespace kebo {

// Writes the minimiser's events: "-" after each iteration and "." after each
// Brent step on the screen without line ends; the note on the first handled
// overflow, (1X,'First handled overflow in iteration: ',I5), to the screen
// and then the log; error 151 for a line search spoilt by an overflow; the
// closing line (one blank) on the screen; at the iteration limit
// "Maximum iterations exceeded" to the log and "Maximum iterations exceeded."
// to the screen. When a Brent search runs out of iterations the user is shown
// "dbrent exceeded maximum iterations" and asked to press <CR>, unless the
// run is a batch (or Monte Carlo) run: then the message goes to the log only.
class ConsoleCgEvents : public CgEvents {
 public:
  explicit ConsoleCgEvents(bool batch) : batch_(batch) {}
  void iteration_done() override;
  void brent_step() override;
  void first_handled_overflow(int ITS) override;
  void bracket_overflow() override;
  void closing_line() override;
  void iteration_limit() override;
  void brent_limit() override;
  void no_bracket() override;

 private:
  bool batch_;
};

// PECK_FRPRMN(PARAM, N, FTOL, ITER, FRET, IERR, ITMAX, EPS, WORK, BATCH)
// conjugate_gradients (conjugate.h) with ConsoleCgEvents(BATCH).
void PECK_FRPRMN(double* PARAM, int N, double FTOL, int& ITER, double& FRET, bool& IERR, int ITMAX, double EPS,
                 CgWork& WORK, bool BATCH);

}  // namespace kebo
