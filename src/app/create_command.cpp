#include "app/create_command.h"

#include <span>
#include <string>

#include "app/app_internal.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/text.h"
#include "create/compiler.h"
#include "create/menu_files.h"
#include "create/program_text.h"
#include "create/runprog.h"
#include "data/dyadstore.h"
#include "data/new_names.h"
#include "kebo_limits.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/finished_step.h"

namespace kebo {

namespace {

constexpr int MENU_NOT_FOUND = 175;  // "Menu file not found."
constexpr const char* BASENAME = "--------";

std::span<const std::string> store_names() {
  return std::span<const std::string>(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
}

// Says what a program that stopped could not find. The base variable of
// CREATE's programs is BASENAME, which names no variable: only an effect's $$
// loads it.
void say_not_found(const std::string& missing) {
  if (missing == BASENAME) {
    con().both(free_form("The program names $$ (the variable an effect is built on), which was not found:"));
    con().both(free_form("CREATE has none, so @NAME works only for effects without $$."));
  } else {
    con().both(free_form("The program names " + missing + ", which was not found."));
  }
}

// A new variable: the program dialogue, then its run over the usable groups.
// False when the user left the dialogue.
bool make_variable() {
  DyadStor& st = DYADSTOR;
  if (st.NVARS >= MAXVARS) {
    con().both(free_form("The store already holds", MAXVARS, "variables, the most it can; drop one first."));
    return true;
  }
  std::string prog, vname;
  bool ierr = false;
  CREATE(st.NVARS, ierr, prog, /*MENUMODE=*/false, store_names(), vname);
  if (ierr) return false;
  const int v = st.NVARS + 1;
  DATASET.VARNAME[static_cast<std::size_t>(v)] = vname;
  std::string caps = vname;
  UPCASE(caps, caps, static_cast<int>(caps.size()));
  st.CAPSNAME[static_cast<std::size_t>(v)] = caps;
  const std::string question[] = {"Debug execute stack routine?"};
  CHGDFLT(question, 1, MAIN.DEBUGEXEC);
  std::string missing;
  EXECUTE(prog, ierr, BASENAME, DATASET.GROUPIN.data(), MAIN.DEBUGEXEC, MAINOPTS.ZEROMISS, &missing);
  if (ierr && !missing.empty()) say_not_found(missing);
  if (!ierr) {
    // The new variable has no self-pair values of its own.
    self_values_missing(v);
    DATASET.DATACHANGED = true;
    DATASET.REORDERED = false;
    con().both(free_form(made_variable_line(v, vname)));
  }
  return true;
}

// A combination of variables appended to "comb.mnu". False when the user left
// the choice or the file cannot be read or made. A file that is there but cannot be
// read (a folder, a link that leads nowhere, a line too long) is said as
// such, with why; error 175 stays for a file that is missing and cannot be
// made.
bool make_combination() {
  std::string name, prog;
  bool ierr = false;
  GETCOMB(name, DYADSTOR.NVARS, store_names(), ierr, prog);
  if (ierr) return false;
  BLANKOUT(prog, PROGLEN, '%');
  BLANKOUT(prog, PROGLEN, ',');
  const std::string file = menu_file_name(COMBINATIONS_MENU);
  std::string old, why;
  bool full = false;
  MenuBytes got = MenuBytes::Read;
  if (!menu_bytes_for_append(file, old, full, &got, &why)) {
    if (full) return true;
    if (got == MenuBytes::LineTooLong) {
      con().both(free_form("Nothing is added to " + file + "."));
    } else if (why.starts_with("it is ")) {
      con().both(free_form(file + " cannot be read (" + why + "); nothing is added."));
    } else {
      // The system's cause (no permission, a read that failed), as every
      // reader says it.
      con().both(free_form(cannot_read_line(file, why)));
      con().both(free_form("Nothing is added to " + file + "."));
    }
    return false;
  }
  if (got == MenuBytes::Missing && !folder_problem(file).empty()) {
    ERRMESS(MENU_NOT_FOUND, ierr);
    return false;
  }
  append_menu_record(file, name, prog);
  return true;
}

}  // namespace

void create_command() {
  for (;;) {
    con().both(free_form("If you are making a combination, say Y, otherwise just press <CR>."));
    const bool combination = ASK(false);
    const bool go_on = combination ? make_combination() : make_variable();
    if (!go_on) return;
    // The variable or combination just made (its line said so) stays when
    // the command is stopped from here on.
    step_finished();
    con().both(free_form("Do you want to make another variable?"));
    if (!ASK(false)) return;
  }
}

}  // namespace kebo
