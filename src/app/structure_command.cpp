#include "app/structure_command.h"

#include <memory>

#include "app/app_internal.h"
#include "app/qap_state.h"
#include "create/structure_menu.h"

namespace kebo {

namespace {

// The STRUCTURE command's storage, kept for the whole run once it is first used.
StructureModule& structure_storage() {
  static std::unique_ptr<StructureModule> module = std::make_unique<StructureModule>();
  return *module;
}

}  // namespace

void structure_command() { DOPSTAR(structure_storage(), MAIN.DEBUGEXEC, QAP.DEBUGMAT, MAIN.BYNAME); }

}  // namespace kebo
