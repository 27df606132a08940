#include "app/structure_command.h"

#include <memory>

#include "app/app_internal.h"
#include "app/qap_state.h"
#include "create/structure_menu.h"

namespace kebo {

namespace {

// The STRUCTURE command's storage, kept for the whole run once it is first used.
std::unique_ptr<StructureModule>& module() {
  static std::unique_ptr<StructureModule> made;
  return made;
}

}  // namespace

StructureModule& structure_module() {
  if (!module()) module() = std::make_unique<StructureModule>();
  return *module();
}

bool structure_module_made() { return module() != nullptr; }

void structure_command() {
  // A first STRUCTURE that does not end (no memory for its work, a stop)
  // gives back the storage it made: the run is left as before it.
  const bool first = !structure_module_made();
  try {
    DOPSTAR(structure_module(), MAIN.DEBUGEXEC, QAP.DEBUGMAT, MAIN.BYNAME);
  } catch (...) {
    if (first) module().reset();
    throw;
  }
}

}  // namespace kebo
