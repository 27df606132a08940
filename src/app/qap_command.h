// The QAP command of the main menu: the group choice, the analysis-menu loop
// and the dialogue that fixes a model's variables and options before the
// analysis (app/qap_analysis.h) runs; the answer M goes to the Monte Carlo
// mode instead.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/qap_monte_carlo.h"
#include "create/addstruct.h"
#include "create/menu_tables.h"
#include "kebo_limits.h"
#include "platform/no_storage.h"
#include "qap/analysis_menu.h"

namespace kebo {

// Most variables of an association model: the pair counts hold 100 pairs,
// and 14 variables make 91 of them (15 would make 105).
inline constexpr int MAX_ASSOCIATION_VARS = 14;

// What the QAP command keeps for the whole run beyond QapState
// (app/qap_state.h): the analysis menu's word, the two menu files' tables,
// the combinations chosen last, whether the random-error chooser has an
// answer to offer, and the Monte Carlo answers (reset only at program start).
struct QapCommandState {
  AnalysisMenuWord WORD;
  MenuTables COMB;                         // "comb.mnu" as last read
  MenuTables EFFECTS;                      // "kebo.mnu" as last read
  EffectBuilder BUILDER;                   // the structural-effects step's storage
  std::array<bool, MAXMENU + 1> COMBDO{};  // combination i (from 1) chosen
  bool ERRPREV = false;                    // the random-error chooser has an answer to offer
  MonteCarloState MC;
  QapCommandState() = default;
  // The global store's form before main: no storage, its word buffer empty
  // (no_storage.h); reset() gives it.
  constexpr explicit QapCommandState(NoStorage) : WORD{std::string()} {}
  void reset() { *this = QapCommandState{}; }
};
extern QapCommandState QAPCOMMAND;  // made without storage: the start-up gives it

// The main menu's QAP: runs the dialogue until the user returns to the main
// menu (X at the analysis menu, leaving a choice that leads there, or the end
// of the Monte Carlo mode).
void qap_command();

// NEW and IMPORT: what the command remembers of the old data's variables.
void forget_qap_command();

// Whether the model's fitter takes an offset and weights: a likelihood model
// (GLMFLAG), but not the alternate Poisson (model 13) nor the alternate
// logistic (model 3 with ALTLOG), whose fitters take neither.
bool offers_offset_and_weights(int MODEL, bool GLMFLAG, bool ALTLOG);

// The words of a combination's program (names separated by blanks or commas,
// a name possibly followed by the reversal mark "*") split into those naming
// one of the variables CAPSNAME[0..N-1] (compared on the name's first word,
// upper case, 8 characters) and those naming none. KNOWN is the line of the
// known words, each followed by one blank, as an answer line would hold them.
void split_combination(std::string_view PROGRAM, std::span<const std::string> CAPSNAME, int N, std::string& KNOWN,
                       std::vector<std::string>& UNKNOWN);

}  // namespace kebo
