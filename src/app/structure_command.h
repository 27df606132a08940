// The STRUCTURE command: the structure menu with the main program's switches.
#pragma once

namespace kebo {

// Runs DOPSTAR with the run's structure-module storage.
void structure_command();

}  // namespace kebo
