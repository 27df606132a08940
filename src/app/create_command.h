// The CREATE command: new variables from programs of the variable-creation
// language, or named combinations of variables kept in "comb.mnu".
#pragma once

namespace kebo {

// Runs the CREATE command's dialogue until the user wants no other variable.
void create_command();

}  // namespace kebo
