// DOPSTAR: the STRUCTURE command's menu: structural (p*) models of effects of
// the effects menu (M), an effect written into the data as a variable (W),
// effects and combinations added to the menu file (A, C), the menu listed
// (L), effects deleted from it (S), the file swapped with its backup (R), and
// the defaults of structural analyses (D).
#pragma once

#include <array>
#include <vector>

#include "create/addstruct.h"
#include "create/menu_tables.h"
#include "create/pstar.h"

namespace kebo {

// The effects menu's backup and the scratch file of the swap.
inline constexpr const char* MENU_BACKUP = "KEBOMNU.BAK";
inline constexpr const char* MENU_SCRATCH = "KEBO9.SCR";

// What the STRUCTURE command keeps from one command to the next; the main
// program owns one.
struct StructureModule {
  MenuTables MENU;                         // the effects menu as last read
  std::array<bool, MAXMENU + 1> MENUDO{};  // S: effects marked for deletion
  EffectBuilder BUILDER;                   // ADDSTRUCT's storage
  PstarModel MODEL;                        // the model input of the last M command
  bool SOMEGPS = false;                    // the group chooser's "Do only some groups?"
  std::vector<double> DV;                  // the dependent variable per record (from 1)
  PstarWork WORK;                          // the fitting stage's storage
  void reset() { *this = StructureModule{}; }
};

// DOPSTAR(S, DEBUGEXEC, DEBUGMAT, BYNAME): runs the menu until X (or the W
// escape, or a failure that ends the command). DEBUGEXEC, DEBUGMAT and BYNAME
// are the main program's switches, changed by D. The settings it reads and D
// changes are in the option stores; W adds a variable to the store and sets
// DATASET.DATACHANGED. MODOPTS.CONSTANT has its value of entry (or D's
// answer) again when the command ends.
void DOPSTAR(StructureModule& S, bool& DEBUGEXEC, bool& DEBUGMAT, bool& BYNAME);

}  // namespace kebo
