// ADDSTRUCT: the structural effects of the effects menu chosen for a model and
// built as temporary variables of the dyad store, with the dependent variable
// as the programs' base variable. Called by the STRUCTURE menu's model input
// and by the QAP dialogue's structural-effects step.
#pragma once

#include <array>
#include <string>

#include "create/menu_tables.h"
#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

// The builder's storage between calls: the chosen effects, the members of the
// combination being expanded, and the reverse-dyad mark typed with each
// effect (kept apart from the data variables' marks). Entry i belongs to menu
// record i (from 1).
struct EffectBuilder {
  std::array<bool, MAXMENU + 1> MENUDO{};    // effect i is to be built
  std::array<bool, MAXMENU + 1> STRUCTDO{};  // members of the combination being expanded
  std::array<bool, MAXMENU + 1> EFFREV{};    // the mark typed with effect i (or its combination)
  std::string SAVELINE;                      // the matcher's copy of the last list matched
  void reset() { *this = EffectBuilder{}; }
};

// The outcome of expanding the chosen combinations, for tests and messages.
struct EffectPlan {
  int NEFFECTS = 0;  // effects to build after expansion
  bool BAD = false;  // a combination's list did not match
  // BAD because the combination COMBINATION names LACKS, which no effect of
  // the menu is (an effect deleted since): said, and the effects asked again.
  std::string COMBINATION, LACKS;
};

// Expands every chosen combination (an effect whose program begins with "%")
// into its members, wherever it stands in the menu; each combination is
// expanded once, so a combination naming one already expanded (or itself)
// does not bring it back. The list of a combination is its whole program
// after the "%" (characters 2 to 255, NULs read as blanks), matched word by
// word against T.CAPSMENU with INNERCHOOSE (blank and comma separate, MAXLEN
// characters compared). A member not chosen before takes the combination's
// mark in EFFREV; a member chosen directly keeps its own. The combination
// itself is unmarked. VARPREV (out) is cleared when a combination is
// expanded. PLAN.BAD is set when a list does not match; the marks are then as
// far as the expansion got. A member that names no effect of T is found
// before the list is matched: PLAN.COMBINATION and PLAN.LACKS say which, and
// nothing is printed.
void expand_combinations(EffectBuilder& W, const MenuTables& T, int MAXLEN, bool& VARPREV, EffectPlan& PLAN);

// ADDSTRUCT(W, T, HAVEPREV, VARPREV, REVERSE, MAXLEN, IVDO, NIV, DVVAR,
//           DOGROUP, DEBUGEXEC, VARNAME, IERR, FIRSTNEW, ZEROMISS)
// Asks "If you are going to include any variables from " / "the STRUCTURAL
// effects menu, enter them now." (screen; one line in the log), chooses the
// effects with CHOOSEWORDS over T.CAPSMENU (second remembered answer, blank
// and comma, an empty answer accepted), expands the combinations and builds
// each effect once, in menu order, with EXECUTE over the groups of DOGROUP
// (by group number) and the dependent variable DVVAR's upper-case name as
// base variable. Each effect built becomes variable NVARS: VARNAME(NVARS) =
// PNAME(i), CAPSNAME(NVARS) = CAPSMENU(i), IVDO(NVARS) set, REVERSE(NVARS) =
// the mark typed with the effect (or its combination); the marks of the
// variables 1..FIRSTNEW are never touched. NIV (in/out) rises by the number
// of effects chosen (a combination counts as one). FIRSTNEW (out) = NVARS
// before the first effect variable. An effect whose program fails gets no
// variable ("Because of error, new variable not saved.", then a line naming
// the effect and the name its program could not find, if that was the
// cause); IERR stays false.
// HAVEPREV (in/out) is the effects question's previous-answer switch, set
// false on entry. IERR (out) is set, with nothing built, when the user left
// the choice, a combination's list did not match, neither an effect nor a
// variable was chosen (error 161), or the effects need more variables than
// the store has room for (a line saying so).
void ADDSTRUCT(EffectBuilder& W, const MenuTables& T, bool& HAVEPREV, bool& VARPREV, VarFlags& REVERSE, int MAXLEN,
               VarFlags& IVDO, int& NIV, int DVVAR, const GroupFlags& DOGROUP, bool DEBUGEXEC,
               std::array<std::string, MAXVARS + 1>& VARNAME, bool& IERR, int& FIRSTNEW, bool ZEROMISS);

}  // namespace kebo
