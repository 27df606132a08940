// The Monte Carlo mode of the QAP command: its four questions, the trials
// (each one permutation run from cleared counts on the design of the last
// analysis, with the first coefficients' observed estimates set to zero) and
// the report of how often each coefficient's p-value fell below 0.05.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "app/qap_run.h"
#include "kebo_limits.h"
#include "qap/pvalue_counts.h"

namespace kebo {

// The answers of the mode, kept from one use to the next until the program
// ends (0 before the first answer), and the per-coefficient count of trials
// with a p-value below 0.05 (restarted with each use).
struct MonteCarloState {
  int MCNIV = 0;                          // "Current number of independent variables: " (at most the model's
                                          // coefficients, and 100)
  int MCNSIM = 0;                         // "Current number of simulations to do: ": the trials
  int MCNETSIZE = 0;                      // "Current network size: " (asked and kept; nothing uses it)
  double MCERRPARM = 0.0;                 // "Current error generation parameter: " (asked and kept; nothing uses it)
  std::array<int, MAXCOEF + 1> PCOUNT{};  // by coefficient, from 1
  void reset() { *this = MonteCarloState{}; }
};

// Where the QAP command goes after the mode.
enum class MonteCarloExit { ANALYSIS_MENU, MAIN_MENU };

// The p-value a trial must stay below: the single-precision 0.05.
inline constexpr double MONTE_CARLO_LEVEL = static_cast<double>(0.05F);

// Runs the mode. DVMODEL: the model just chosen has a dependent variable;
// HAVE_DESIGN: an earlier analysis with a dependent variable fitted that
// model, so its design, B and the trial's run are ready. Without either the
// mode says so and the analysis menu returns. Otherwise: the four questions
// (the first refuses a number above B's size, the model's coefficients with
// the constant, and asks again; an earlier answer above it is offered as that
// size), B(1..MCNIV) set to zero, MCNSIM trials of RUN_TRIAL on COUNTS cleared
// before each (a failed trial ends the trials), the count of each trial whose
// pooled p-value PNUM(1,k)/PDEN(1,k) is below MONTE_CARLO_LEVEL, and the
// report; then the main menu.
MonteCarloExit monte_carlo(MonteCarloState& MC, bool DVMODEL, bool HAVE_DESIGN, std::span<double> B,
                           PValueCounts& COUNTS, const std::function<RunResult(PValueCounts&)>& RUN_TRIAL);

}  // namespace kebo
