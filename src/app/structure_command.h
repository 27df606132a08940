// The STRUCTURE command: the structure menu with the main program's switches.
#pragma once

namespace kebo {

struct StructureModule;

// The run's structure-module storage (made at its first use), and whether it
// has been made.
StructureModule& structure_module();
bool structure_module_made();

// Runs DOPSTAR with the run's structure-module storage.
void structure_command();

}  // namespace kebo
