#include "app/qap_monte_carlo.h"

#include <algorithm>

#include "console/questions.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/interrupt_note.h"

namespace kebo {

namespace {

// The four answers into MC. Counts out of their range are refused with SET's
// line and asked again: the coefficients the counts are kept for (at most
// the model's NCOEF, the constant included, so that no line reports a
// coefficient the model lacks; an answer kept from an earlier use above that
// is offered as NCOEF), trials that end, and the persons a group holds.
void ask_answers(MonteCarloState& MC, int NCOEF) {
  const int limit = std::clamp(NCOEF, 0, MAXCOEF);
  MC.MCNIV = std::min(MC.MCNIV, limit);
  CHANGEINTDEF("Current number of independent variables: ", MC.MCNIV, NumberRange{0.0, static_cast<double>(limit)});
  CHANGEINTDEF("Current number of simulations to do: ", MC.MCNSIM, RUN_COUNT);
  CHANGEINTDEF("Current network size: ", MC.MCNETSIZE, GROUP_PERSONS);
  CHANGEREALDEF("Current error generation parameter: ", MC.MCERRPARM);
}

}  // namespace

MonteCarloExit monte_carlo(MonteCarloState& MC, bool DVMODEL, bool HAVE_DESIGN, std::span<double> B,
                           PValueCounts& COUNTS, const std::function<RunResult(PValueCounts&)>& RUN_TRIAL) {
  if (!DVMODEL) {
    con().both(free_form("Monte Carlo not supported for this routine"));
    return MonteCarloExit::ANALYSIS_MENU;
  }
  if (!HAVE_DESIGN) {
    con().both(free_form("Monte Carlo needs an earlier analysis of this model with a dependent variable."));
    return MonteCarloExit::ANALYSIS_MENU;
  }
  ask_answers(MC, static_cast<int>(B.size()));
  for (int k = 1; k <= MC.MCNIV; ++k) B[static_cast<std::size_t>(k - 1)] = 0.0;

  MC.PCOUNT.fill(0);
  int trials = 0;
  for (int t = 1; t <= MC.MCNSIM; ++t) {
    interruption_point();  // Ctrl-C stops the simulation before the next data set
    COUNTS.reset();
    if (RUN_TRIAL(COUNTS).failed) break;
    ++trials;
    for (int k = 1; k <= MC.MCNIV; ++k) {
      // A coefficient without counts has no p-value and is not counted.
      if (COUNTS.PDEN(1, k) > 0.0 && COUNTS.PNUM(1, k) / COUNTS.PDEN(1, k) < MONTE_CARLO_LEVEL) {
        ++MC.PCOUNT[static_cast<std::size_t>(k)];
      }
    }
  }

  // The report starts on a line of its own: the progress marks of the
  // permutation run end their line first (screen only), as in the results.
  con().screen("");
  con().both(free_form("*** MONTE CARLO RESULTS ***"));
  if (trials == 0) {
    // A proportion of no trials would be a number that was never measured.
    con().log_then_screen(free_form("No trial was run, so there is no proportion to report."));
    return MonteCarloExit::MAIN_MENU;
  }
  for (int k = 1; k <= MC.MCNIV; ++k) {
    const double share = static_cast<double>(MC.PCOUNT[static_cast<std::size_t>(k)]) / trials;
    con().log_then_screen(edit("(1X,'Proportion p<.05 was ',F8.6,' of ',I9,' trials.')", share, trials));
  }
  return MonteCarloExit::MAIN_MENU;
}

}  // namespace kebo
