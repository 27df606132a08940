// The main program's own simple commands: HELP, DOS, LIST and DROP.
#include <span>
#include <string>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/command_unit.h"
#include "app/commands.h"
#include "app/peck_command.h"
#include "app/qap_state.h"
#include "console/choose_var.h"
#include "console/names.h"
#include "console/typed_fields.h"
#include "data/dyadstore.h"
#include "matrix/edit.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int DOS_LINE_WIDTH = 45;  // characters of a line typed for the shell

}  // namespace

void help_page() {
  const char* lines[] = {"QAP Module",
                         "MAKE Files",
                         "STRUCTURE Module",
                         "PECK Module",
                         "IMPORT Data",
                         "CREATE New Variables",
                         "DROP Existing Variables",
                         "DESCRIBE Some Variable",
                         "SAVE Data to Disk",
                         "NEW Data",
                         "LIST Variables",
                         "DOS Interpreter",
                         "ENTER Default Information from Menu",
                         "EXIT Program",
                         "HELP"};
  for (const char* l : lines) con().screen(free_form(l));
  con().screen(free_form());
  con().screen(free_form("Note:  only first three letters needed."));
  con().screen(free_form("Other commands are passed on to a DOS interpreter."));
  con().log(free_form("(HELP PAGE PRINTED TO SCREEN)"));
}

// Typed lines go to the shell until "EXIT" in capitals from the first column.
void dos_dialogue() {
  con().screen(free_form("All typing will be passed on to a DOS interpreter,"));
  con().screen(free_form("Until you type EXIT (all caps)."));
  for (;;) {
    con().screen_open(">");
    const std::string line = con().read_line();
    if (trimmed(line) == "EXIT") return;
    // A longer line is refused whole: cut, it could act on another path.
    if (!FITS_FIELD(line, DOS_LINE_WIDTH, "A DOS line", /*LOGGED=*/false, "It was not run.")) continue;
    con().flush();
    run_command(padded(line, DOS_LINE_WIDTH));
  }
}

void list_variables() {
  std::span<const std::string> names(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
  LISTVARS(names, DYADSTOR.NVARS, MODOPTS.PAGELEN);
}

// DROP: removes one variable, its names and its self-pair values. A deleting
// command takes no remembered answer: Enter drops nothing.
void drop_variable() {
  const int nvars = DYADSTOR.NVARS;
  std::span<const std::string> names(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(nvars));
  int k = 0;
  bool ierr = false, logged = false;
  CHOOSE1VO(names, k, ierr, nvars, "unneeded", logged, /*SLOT2=*/false,
            Choose1Offer{.REMEMBER = false, .EMPTY_LEAVES = true, .ALIASES = DATASET.READ_NAMES});
  if (ierr || k < 1 || k > nvars) {
    con().both(free_form("No variable dropped."));
    return;
  }
  const std::string dropped = trimmed(DYADSTOR.CAPSNAME[k]);
  // Said as the store holds the name (STRUCTURE W's friRECIP), not in capitals.
  const std::string shown = trimmed(DATASET.VARNAME[k]);
  // The value columns are shifted in place: kept until the drop is whole, so
  // that an error on the way leaves them under their names.
  StoreValuesGuard values;
  DELETERCREAL(DYADSTOR.vars.data(), MAXVARS, MAXDYADS, DYADSTOR.NVARS, DYADSTOR.NDYADS, k, 1, /*BYROW=*/true);
  for (int v = k; v < nvars; ++v) {
    DYADSTOR.CAPSNAME[v] = DYADSTOR.CAPSNAME[v + 1];
    DATASET.VARNAME[v] = DATASET.VARNAME[v + 1];
  }
  DYADSTOR.CAPSNAME[nvars].clear();
  DATASET.VARNAME[nvars].clear();
  drop_self_values(k, nvars);
  forget_read_name(dropped);
  renumber_qap_after_drop(k);
  peck_after_drop(k);
  DATASET.DATACHANGED = true;
  DATASET.REORDERED = false;
  const int left = DYADSTOR.NVARS;
  con().both(free_form("Dropped " + shown + "; " + std::to_string(left) + (left == 1 ? " variable remains." : " variables remain.")));
  block_after_drop(dropped);
  values.release();
}

}  // namespace kebo
