/*
 * Holds the one QapState shared by the commands, and keeps its variable marks in step when the
 * data are replaced or a variable is dropped.
 */
#include "app/qap_state.h"

namespace kebo {

QapState QAP;

void forget_qap_choice() {
  QAP.HAVEPREV = false;
  QAP.HAVEGROUPS = false;
  // The marks name variables of the old data.
  QAP.IVDO.fill(false);
  QAP.REVERSE.fill(false);
  QAP.ADDERRDO.fill(false);
  QAP.MASKVAR = 0;
}

void renumber_qap_after_drop(int k) {
  if (k < 1 || k > MAXVARS) return;
  // Dropping 3 moves the mark of 4 to 3.
  for (auto* marks : {&QAP.IVDO, &QAP.REVERSE, &QAP.ADDERRDO}) {
    for (int v = k; v < MAXVARS; ++v) (*marks)[v] = (*marks)[v + 1];
    (*marks)[MAXVARS] = false;
  }
  if (QAP.MASKVAR == k) {
    QAP.MASKVAR = 0;
  } else if (QAP.MASKVAR > k) {
    --QAP.MASKVAR;
  }
}

}  // namespace kebo
