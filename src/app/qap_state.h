// What the QAP command keeps from one analysis to the next for the whole run:
// the independent variables chosen last (the choosers start from them), the
// variables chosen to receive random error and the mask variable, whether the
// chooser has an answer to offer again, and the values of the run that the
// defaults dialogue (app/qap_defaults.h) sets without saving them.
#pragma once

#include <array>

#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

struct QapState {
  std::array<bool, MAXVARS + 1> IVDO{};      // variable v is an independent variable of the model
  std::array<bool, MAXVARS + 1> REVERSE{};   // independent variable v is taken from the reverse dyad
  std::array<bool, MAXVARS + 1> ADDERRDO{};  // variable v receives random error
  int MASKVAR = 0;                           // the mask variable of the random error (0: none)
  bool HAVEPREV = false;                     // the chooser of independent variables has an answer to offer

  // The groups chosen by the QAP dialogue's group choice (VIEW lists them too).
  bool HAVEGROUPS = false;  // a group choice was made on the data in use
  bool SOMEGPS = false;     // only the groups marked in DOGROUP
  GroupFlags DOGROUP{};     // group g is chosen
  GroupList GPSTACK{};      // the chosen groups in order (the last is the fixed-effects reference)
  int NGPDO = 0;            // number of chosen groups

  // Values of the run set by the defaults dialogue and not saved.
  bool ROWPCT = false;     // "Here print row percentages?"
  bool COLPCT = false;     // "Here print column percentages?"
  bool SHOWEXP = false;    // "And print expected frequencies?"
  bool DEBUGNB = false;    // "Debug negative binomial routine?"
  bool DEBUGPOIS = false;  // "Debug poisson routine?"
  bool DEBUGPERM = false;  // "Debug permutation routine?"
  bool LISTDYADS = false;  // "List dyadic permutations in addition to person?"
  bool WRITEPERM = false;  // "Write permutations to file?"
  bool DUMPPERM = false;   // "Dump results of each permuted regression?"
  bool PERMPRINT = false;  // "Print results of each permutation to log file?"
  bool DEBUGCORR = false;  // "Debug correlation and association routines?"
  bool DEBUGMAT = false;   // ENTER's *MAKEXY: the design builder traces its work (DEBUGREG unchanged)

  void reset() { *this = QapState{}; }
};
extern QapState QAP;

// NEW and IMPORT: the chooser of independent variables forgets its answer, the
// variable marks (independent, reversed, random error, mask) are cleared, and
// the group choice belongs to the old data (VIEW no longer lists it; the
// answer to "Do only some groups?" goes with every command's, by
// forget_group_answers).
void forget_qap_choice();

// DROP of variable k: the remembered variable marks of the variables above k
// move down one place (the mark of k itself goes), and a mask variable equal
// to k is forgotten.
void renumber_qap_after_drop(int k);

}  // namespace kebo
