#include "app/qap_analysis.h"

#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

// Stand-in until the design build, the fits and the permutation run are
// joined here.
AnalysisEnd run_qap_analysis(QapChoice&) {
  con().both(free_form("QAP analyses are not available yet."));
  return AnalysisEnd::ANALYSIS_MENU;
}

MonteCarloExit run_qap_monte_carlo(MonteCarloState&, const QapChoice&) {
  con().both(free_form("QAP analyses are not available yet."));
  return MonteCarloExit::ANALYSIS_MENU;
}

void forget_qap_design() {}

}  // namespace kebo
