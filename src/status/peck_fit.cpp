#include "status/peck_fit.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "status/objective.h"
#include "status/stores.h"

namespace kebo {

int switch_model(int MODEL) { return MODEL >= 0 && MODEL <= 9 ? MODEL : 0; }

void set_model_switch(int MODEL) {
  PeckCom& pc = PECKCOM;
  pc.clear_model_switches();
  switch (switch_model(MODEL)) {
    case 1:
      pc.ASYMFLG = true;
      break;
    case 2:
      pc.INDBFLG = true;
      break;
    case 3:
      pc.BFIXFLG = true;
      break;
    case 4:
      pc.WBFLG = true;
      break;
    case 5:
      pc.PORDFLG = true;
      break;
    case 6:
      pc.GSLPFLG = true;
      break;
    case 7:
      pc.GPBFLG = true;
      break;
    case 8:
      pc.GPBCFLG = true;
      break;
    case 9:
      pc.WBGPBFLG = true;
      break;
    default:
      break;
  }
}

void start_vector(StatusParams& P, double* PARAM, FoldDialogue* DIALOGUE) {
  P.BINT = START_B;
  // Model 2's individual b start where the global b does; model 8's c where
  // model 1's c does (the packing copies CASYM into every group's c).
  P.BPARAM.fill(START_B);
  P.CASYM = START_C;
  PARAMFOLD(P, PARAM, /*FIRSTCALL=*/true, DIALOGUE);
}

void pack_typed(StatusParams& P, double* PARAM) {
  StatusParams scratch = P;
  PARAMFOLD(scratch, PARAM, /*FIRSTCALL=*/true, nullptr);
  PARAMFOLD(P, PARAM, /*FIRSTCALL=*/false, nullptr);
}

double simplex_objective(const double* PARAM, PeckFitWork& W) {
  const int n = PECKCOM.NFREE;
  if (W.scratch.size() < static_cast<std::size_t>(n)) W.scratch.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) W.scratch[static_cast<std::size_t>(k)] = PARAM[k];
  if (!W.funk) W.funk = std::make_unique<PairOdds>();
  const double value = FUNK1(W.scratch.data(), *W.funk);
  if (PECKCOM.OVERFLOW && !PECKCOM.HANDLOVF) return std::numeric_limits<double>::infinity();
  return value;
}

SimplexPass simplex_pass(double* PARAM, int NFREE, bool HOLD_B, int DS_ITER, double DS_TOL,
                         const SimplexKeepGoing& KEEP_GOING, PeckFitWork& W) {
  SimplexPass out;
  if (!W.simplex) W.simplex = std::make_unique<SimplexTable>();
  double* table = W.simplex->data();
  double* values = PECKWORK.STARTLLS.data();
  const SimplexObjective funk = [&W](const double* p, int, int) { return simplex_objective(p, W); };
  INITAMOB(PARAM, table, values, /*PERTURB=*/true, /*FIXLAST=*/true, /*QUIET=*/true, /*NPAR=*/0, /*FUNKARG2=*/0,
           /*FUNKARG3=*/0, NFREE, SIMPLEX_MAXPAR, funk);
  auto cell = [&](int vertex, int k) -> double& {
    return table[static_cast<std::size_t>(vertex - 1) + static_cast<std::size_t>(k - 1) * SIMPLEX_LD];
  };
  if (HOLD_B) {
    // The b of model 3 is fixed: the vertex that perturbed it keeps the typed value.
    cell(NFREE, NFREE) = PARAM[NFREE - 1];
    values[NFREE - 1] = funk(&PARAM[0], 0, 0);
  }
  // The simplex ends without an error when told to stop at its limit: the answer is kept.
  const SimplexKeepGoing keep = [&KEEP_GOING, &out](int iter, double lowest, double previous) {
    const bool go_on = KEEP_GOING(iter, lowest, previous);
    if (!go_on) out.STOPPED = true;
    return go_on;
  };
  AMOEBA(table, values, SIMPLEX_LD, NFREE, NFREE, DS_TOL, funk, out.ITER, out.IERR, DS_ITER, /*FUNKARG2=*/0,
         /*FUNKARG3=*/0, PECKWORK.PARAMV.data(), /*HOLDLAST=*/HOLD_B, /*QUIET=*/true, /*OVERFLOWCHK=*/true,
         /*POSONLY=*/false, keep);
  for (int k = 1; k <= NFREE; ++k) PARAM[k - 1] = cell(1, k);
  out.VALUE = values[0];
  return out;
}

bool hold_rows(PeckFitWork& W, int N, int NFREE) {
  PeckRowTables& T = W.tables();
  const int ld = 2 * N * (N - 1);
  const int ld3 = N * (N - 1);
  if (T.LD >= ld && T.NCOLD >= NFREE && !T.DERIV2.empty()) return true;
  // The old tables go before the new ones are had, so the two are never held at once.
  T.DERIV2 = std::vector<double>();
  T.PROB3 = std::vector<double>();
  T.DERIV3 = std::vector<double>();
  T.PATTERN = RowPattern{};
  try {
    T.DERIV2.assign(static_cast<std::size_t>(ld) * static_cast<std::size_t>(NFREE), 0.0);
    T.PROB3.assign(static_cast<std::size_t>(ld3), 0.0);
    T.DERIV3.assign(static_cast<std::size_t>(ld3) * static_cast<std::size_t>(NFREE), 0.0);
  } catch (const std::bad_alloc&) {
    T.DERIV2.clear();
    T.PROB3.clear();
    T.DERIV3.clear();
    T.LD = T.LD3 = T.NCOLD = 0;
    return false;
  }
  T.LD = ld;
  T.LD3 = ld3;
  T.NCOLD = NFREE;
  T.PATTERN.CLEAN = true;
  return true;
}

MissingPairs missing_pairs(int N, int NOBS) {
  MissingPairs m;
  const int t = 2 * N * (N - 1);
  m.count = (t - NOBS) / 2;
  m.percent = t > 0 ? 100.0 * (t - NOBS) / t : 0.0;
  return m;
}

bool any_counted_pair() {
  const PeckCom& pc = PECKCOM;
  for (int i = 1; i <= pc.NPERS; ++i) {
    for (int j = 1; j <= pc.NPERS; ++j) {
      if (counted_pair(pc, i, j)) return true;
    }
  }
  return false;
}

}  // namespace kebo
