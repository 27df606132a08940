#include "create/structure_menu.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "console/choose_var.h"
#include "console/choose_words.h"
#include "console/match_words.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/typed_fields.h"
#include "create/menu_files.h"
#include "create/program_text.h"
#include "create/runprog.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/new_names.h"
#include "fit/simplex.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/finished_step.h"
#include "platform/files/read_file.h"
#include "platform/text_tokens.h"
#include "qap/defaults.h"
#include "qap/group_choice.h"

namespace kebo {

namespace {

constexpr int NAME_NOT_FOUND = 164;  // "The variable name specified could not be found."
constexpr int NOT_CREATED = 165;     // "This variable could not be created."
constexpr int NO_BACKUP = 174;       // "Backup file not found."
constexpr int MENU_NOT_FOUND = 175;  // "Menu file not found."
constexpr int CANNOT_SAVE = 181;     // "Unable to save file; it may be in use."
constexpr int W_FAILURES_OFFER = 5;  // failed W attempts before the way out is offered
constexpr const char* NO_MENU_FILE = "Error:  No Menu File Found.";
constexpr const char* SEPARATORS = " ,";
constexpr const char* MENU_LINES[] = {
    "*** STRUCTURE MENU ***",
    "(M) Menu-based structural (or p*) analysis",
    "(A) Add to structural (or p*) menu",
    "(C) add Combination to structural (or p*) menu",
    "(S) Subtract from structural (or p*) menu",
    "(R) Restore old structural (or p*) menu",
    "(L) List structural (or p*) menu",
    "(D) change Defaults",
    "(W) Write variable from menu.",
    "(X) eXit",
};

// The state of one STRUCTURE command.
struct CommandState {
  bool MENUSHOWN = false;
  bool MENUQUIET = false;
  bool EFFPREV = false;     // the effects question's previous-answer switch (M and S)
  bool SAVECONST = true;    // CONSTANT to give back at the end
  int WFAIL = 0;            // failed W attempts
  bool FIXLAST = false;     // "Include best fitting start value in simplex?"
  bool DEBUGPSTAR = false;  // "Debug Pstar routine?" (steers nothing)
  bool DEBUGSE = false;     // "Debug creation of standard errors from simplex?" (steers nothing)
};

std::span<const std::string> store_names() {
  return std::span<const std::string>(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
}
std::span<const std::string> effect_names(const MenuTables& T) {
  return std::span<const std::string>(T.CAPSMENU.data() + 1, static_cast<std::size_t>(T.NMENU));
}

bool yes_no(const char* question, bool& flag) {
  const std::string lines[] = {question};
  CHGDFLT(lines, 1, flag);
  return flag;
}

// How a read of the effects menu file went.
enum class MenuRead {
  Read,        // whole, into the tables
  Missing,     // no file of that name (error 177 said)
  Unreadable,  // a file there that could not be read: its one line said (its cause, what the name is, the line too
               // long), and nothing more is to be said of it
};

// Opens "kebo.mnu" and reads it into T (left as it was unless the whole file
// was read). The open and the read say what they met.
MenuRead read_menu(MenuTables& T, bool quiet) {
  const ResolvedName look = menu_file_look(EFFECTS_MENU);
  const std::string& name = look.name();
  ReadFile unit{ReadHolds::Choices};
  bool ierr = false;
  OPENFILE(unit, look, ierr);
  if (ierr) return unit.status() == ReadOpen::Missing ? MenuRead::Missing : MenuRead::Unreadable;
  MENUIN(T, unit, ierr, quiet, name);
  return ierr ? MenuRead::Unreadable : MenuRead::Read;
}

// The effects menu for W, S and M, read into T: true when it was read
// whole. A missing file is error 175 besides OPENFILE's own (for M, also
// "Error:  No Menu File Found."); a file there that could not be read was
// said with its cause alone, never as one not found.
bool menu_for(MenuTables& T, bool quiet, bool model) {
  switch (read_menu(T, quiet)) {
    case MenuRead::Read:
      return true;
    case MenuRead::Missing: {
      bool ierr = false;
      ERRMESS(MENU_NOT_FOUND, ierr);
      if (model) con().both(free_form(NO_MENU_FILE));
      return false;
    }
    case MenuRead::Unreadable:
      break;
  }
  return false;
}

// A file under the scratch name of R's swap, left by a run killed between
// the swap's renames (it holds what the menu file held then): the line that
// names it, said at L, A, C, S and R while it is there; nothing when the name
// holds no regular file.
void say_scratch_left() {
  const ResolvedName scratch = menu_file_look(MENU_SCRATCH);
  if (scratch.kind() != WrittenFile::Kind::File || scratch.linked()) return;
  con().both(free_form(swap_scratch_line(scratch.name(), menu_file_name(EFFECTS_MENU))));
}

// A failed write of a menu file: error 181 and the file's name.
void not_written(const std::string& name) {
  bool ierr = false;
  ERRMESS(CANNOT_SAVE, ierr);
  con().both(free_form(name));
}

void defaults(CommandState& C, bool& DEBUGEXEC, bool& DEBUGMAT, bool& BYNAME) {
  yes_no("Replace missing value with zero for matrix operations?", MAINOPTS.ZEROMISS);
  yes_no("Do each group separately?", GLMOPTS.SPLIT);
  bool altpos = false;  // the alternate Poisson answer is not kept here
  COMDEF(DATAOPTS.MISSVAL, BYNAME, GLMOPTS.INFOPT, GLMOPTS.MAXIT, GLMOPTS.CONVTOL, MAINOPTS.STARTMETHOD, MODOPTS.HANDLE,
         MODOPTS.BIGBETA, INVOPTS.WARN, GLMOPTS.RESFILE, GLMOPTS.ALTLOG, altpos);
  // The user's own constant is offered and kept, not the value the
  // alternative logistic routine forces off while STRUCTURE runs.
  yes_no("Automatically include constant (equivalent to choice parameter)?", C.SAVECONST);
  MODOPTS.CONSTANT = C.SAVECONST;
  yes_no("Suppress printing effect menu after first time?", C.MENUQUIET);
  if (yes_no("Use simplex based fitting routine?", MAINOPTS.USESIMPLEX)) {
    AMDEF(SIMPOPTS.DS_TOL, SIMPOPTS.DS_ITER, SIMPOPTS.FOLLOW, SIMPOPTS.SIMPTRC);
    SIMPFLAGS.SIMPDBG = SIMPOPTS.SIMPTRC;
    yes_no("Include best fitting start value in simplex?", C.FIXLAST);
    yes_no("Suppress printout of extra simplex information?", SIMPOPTS.SIMPQUIET);
  }
  yes_no("Debug Pstar routine?", C.DEBUGPSTAR);
  yes_no("Debug execute stack routine?", DEBUGEXEC);
  yes_no("Debug creation of matrix for logistic routine?", DEBUGMAT);
  yes_no("Debug creation of standard errors from simplex?", C.DEBUGSE);
  if (yes_no("Do fixed effects model?", DATAOPTS.FIXEFF)) {
    yes_no("Print fixed group parameters?", DATAOPTS.PRTFIX);
    yes_no("For underidentified fixed effects model, automate removal of redundant variables?", DATAOPTS.AUTODROP);
  }
}

// W. False when the user typed X at the offer: STRUCTURE ends.
bool write_variable(StructureModule& S, CommandState& C, bool DEBUGEXEC) {
  DyadStor& st = DYADSTOR;
  for (;;) {
    if (C.WFAIL >= W_FAILURES_OFFER) {
      con().screen(free_form("If you want to get out of this, type X"));
      con().screen(free_form("If you need a list of variable names, type N"));
      con().screen_open(" > ");
      const char a = con().read_char();
      if (a == 'X') return false;
      if (a == 'N' || a == 'n') {
        for (int v = 1; v <= st.NVARS; ++v) con().screen(free_form(st.CAPSNAME[static_cast<std::size_t>(v)]));
      } else {
        C.WFAIL = 0;
      }
    }
    int base = 0;
    bool ierr = false, logged = false;
    CHOOSE1VO(store_names(), base, ierr, st.NVARS, "base", logged, /*SLOT2=*/false,
              Choose1Offer{.ALIASES = DATASET.READ_NAMES});
    if (ierr) {
      ERRMESS(NAME_NOT_FOUND, ierr);
      ++C.WFAIL;
      continue;
    }
    if (!menu_for(S.MENU, C.MENUQUIET, /*model=*/false)) return true;
    int e = 0;
    CHOOSE1VO(effect_names(S.MENU), e, ierr, S.MENU.NMENU, "effect", logged, /*SLOT2=*/true);
    if (ierr) {
      ERRMESS(NAME_NOT_FOUND, ierr);
      ++C.WFAIL;
      continue;
    }
    std::string prog = S.MENU.PPROG[static_cast<std::size_t>(e)];
    if (!prog.empty() && prog[0] == COMBINATION_MARK) {
      // Its program is the list of its effects: nothing to run.
      con().both(free_form(combination_not_written(trimmed(S.MENU.PNAME[static_cast<std::size_t>(e)]))));
      con().both(free_form(NOT_SAVED));
      ERRMESS(NOT_CREATED, ierr);
      return true;
    }
    ierr = false;
    EXECUTE(prog, ierr, st.CAPSNAME[static_cast<std::size_t>(base)], DATASET.GROUPIN.data(), DEBUGEXEC,
            MAINOPTS.ZEROMISS);
    if (ierr) {
      ERRMESS(NOT_CREATED, ierr);
      return true;
    }
    const std::string bname = trimmed(DATASET.VARNAME[static_cast<std::size_t>(base)]);
    const std::string ename = trimmed(S.MENU.PNAME[static_cast<std::size_t>(e)]);
    const int k = std::max(0, std::min(static_cast<int>(bname.size()), NAMELEN - static_cast<int>(ename.size())));
    const std::string defname = bname.substr(0, static_cast<std::size_t>(k)) + ename;
    con().both(free_form("Press <CR> to accept <" + shown_escaped(defname) + "> as variable name,"));
    con().both(free_form("Otherwise, enter new name"));
    LINES(1);
    std::string name;
    for (;;) {
      con().screen_open(" > ");
      const std::string answer = trimmed(con().read_line());
      con().log(free_form(" > " + answer));
      if (is_exit_word(answer)) {
        // EXIT leaves: the variable just computed is not kept.
        DATASET.VARNAME[static_cast<std::size_t>(st.NVARS)].clear();
        st.CAPSNAME[static_cast<std::size_t>(st.NVARS)].clear();
        --st.NVARS;
        con().both(free_form("No variable was made."));
        return true;
      }
      name = answer.empty() ? defname : answer;
      // A longer name is refused, not cut: cut, it would not be the name typed.
      const std::string refusal = new_name_refusal(name, NewName::Variable, "the new variable");
      if (!refusal.empty()) {
        con().both(free_form(refusal));
        continue;
      }
      // The proposed name too is refused when another variable has it.
      const int taken = variable_named(name, st.NVARS - 1);
      if (taken == 0) break;
      con().both(free_form(name_taken_line(name, taken, "the new variable")));
    }
    const auto v = static_cast<std::size_t>(st.NVARS);
    DATASET.VARNAME[v] = name;
    st.CAPSNAME[v] = upper(name);
    // The new variable has no self-pair values of its own.
    self_values_missing(st.NVARS);
    DATASET.DATACHANGED = true;
    DATASET.REORDERED = false;
    C.MENUSHOWN = true;
    con().both(free_form(made_from_effect_line(st.NVARS, name, ename, bname)));
    return true;
  }
}

// Names of records of the menu file joined as "A, B and C", shown escaped.
std::string listed(const std::vector<std::string>& names) {
  std::vector<std::string> shown;
  for (const std::string& name : names) shown.push_back(shown_escaped(name));
  return and_joined(shown);
}

// S. The effects chosen from the listing are deleted by name from the menu
// file as it stands when it is written (another run, or the user, may have
// changed it since the listing): under the menu's lock it is read again and
// rewritten whole without them, and the old file becomes the backup
// (delete_menu_records): either both change or neither does, and a failure
// is error 181 with the menu file's name (when only the last rename failed,
// a line says the backup is now a copy of the menu). The question offers no
// remembered answer: Enter deletes nothing. What was deleted, and what the
// file no longer held, is said.
bool delete_effects(StructureModule& S, CommandState& C) {
  bool ierr = false;
  if (!menu_for(S.MENU, C.MENUQUIET, /*model=*/false)) return true;
  con().both(free_form("Enter the structures to delete:"));
  S.MENUDO.fill(false);
  std::array<bool, MAXMENU + 1> rev{};
  bool all = false, no_previous = false;
  int npick = 0;
  CHOOSEWORDS(std::span<bool>(S.MENUDO.data() + 1, MAXMENU), S.MENU.NMENU, effect_names(S.MENU), ierr, 0, no_previous,
              std::span<bool>(rev.data() + 1, MAXMENU), MAXMENU, /*MODE=*/4, all, PAGELEN_SETTING, npick, SEPARATORS,
              /*NDIV=*/2, NAMELEN, /*QUIETEMPTY=*/true, /*SLOT2=*/true);
  if (ierr || npick == 0) {
    con().both(free_form("Nothing deleted."));
    return true;
  }

  const std::string menu = menu_file_name(EFFECTS_MENU);
  const std::string backup = menu_file_name(MENU_BACKUP);
  const MenuDeletion done = delete_menu_records(menu, backup, named_records(S.MENU, S.MENUDO));
  const std::string missing =
      done.not_found.empty()
          ? std::string()
          : listed(done.not_found) + (done.not_found.size() == 1 ? " is" : " are") + " no longer in " + menu + ".";
  switch (done.outcome) {
    case MenuDeletion::Outcome::Written:
      break;
    case MenuDeletion::Outcome::NoneFound:
      con().both(free_form(missing + " Nothing deleted."));
      return true;
    case MenuDeletion::Outcome::Missing: {
      // Gone since it was listed.
      bool ierr = false;
      ERRMESS(MENU_NOT_FOUND, ierr);
      return true;
    }
    case MenuDeletion::Outcome::Unreadable:
      // Its cause, once: the file is there.
      con().both(free_form(cannot_read_line(menu, done.why)));
      return true;
    case MenuDeletion::Outcome::NotLocked:
      not_written(menu);
      con().both(free_form(menu + " cannot be locked: " + done.why + "."));
      return true;
    case MenuDeletion::Outcome::NotWritten:
    case MenuDeletion::Outcome::OwnBackup:
    case MenuDeletion::Outcome::Changed:
    case MenuDeletion::Outcome::BackupOnly: {
      // The name, and what the write left (after BackupOnly the old menu is
      // the backup: there was no older one, or it could not be given its
      // name back, and the lines say where it lies).
      bool ierr = false;
      ERRMESS(CANNOT_SAVE, ierr);
      for (const std::string& line : outcome_lines(done.written, Writer::MenuEdit)) con().both(free_form(line));
      return true;
    }
  }
  con().log(free_form("Old menu file changed to KEBOMNU.BAK"));
  const std::string deleted = [&] {
    std::string text;
    for (const std::string& n : done.deleted) text += (text.empty() ? "" : ", ") + shown_escaped(n);
    return text;
  }();
  con().both(free_form("Deleted " + deleted + " from " + menu + "; R brings " +
                       (done.deleted.size() == 1 ? "it" : "them") + " back."));
  // What the menu replaced had and was not given back.
  for (const std::string& line : given_lines(done.written)) con().both(free_form(line));
  if (!missing.empty()) con().both(free_form(missing));
  for (const auto& [combination, gone] : done.still_named)
    con().both(free_form(still_named_line(combination, gone, menu)));
  return true;
}

// R: the effects menu file and its backup change places by renames, under
// the menu's lock, so that a failure leaves both as they were (or, when a
// roll-back rename fails too, says where each menu is); without a menu file,
// it becomes a copy of the backup, written whole, when the backup is a menu
// the menu reader takes. The scratch name of the swap is never written over:
// a file under it (left by a swap that was cut off) may hold the only copy of
// a menu.
void restore_menu() {
  // One look at the menu's name; the backup and the scratch name are looked
  // at from the folder that look holds (all three lie in it), never by path.
  ResolvedName menu_look = menu_file_look(EFFECTS_MENU);
  const std::string menu = menu_look.name();
  const std::string backup = menu_file_name(MENU_BACKUP);
  const std::string scratch = menu_file_name(MENU_SCRATCH);
  auto leaf_of = [](const std::string& name) { return std::filesystem::path(name).filename().string(); };
  bool ierr = false;
  // A look that failed for a cause of the run's own (no descriptor or
  // memory left) tells nothing of either file: said with that cause, never
  // as a backup that is not there.
  auto failed_itself = [&](const ResolvedName& look, const std::string& name) {
    if (!look_failed_itself(look)) return false;
    not_written(name);
    con().both(free_form(menu + " and " + backup + " are as they were (" + std::strerror(look.found().error) + ")."));
    return true;
  };
  if (failed_itself(menu_look, menu)) return;
  {
    const ResolvedName look = resolve_beside(menu_look, leaf_of(backup));
    if (failed_itself(look, backup)) return;
    // A folder at the backup's name is said as one (below), never as no backup.
    if (!look.names_a_file() && !look.names_a_folder()) {
      ERRMESS(NO_BACKUP, ierr);
      say_scratch_left();
      return;
    }
    // A backup that is no regular file (a device, a FIFO), nor a link to
    // one, is never made the menu: the error, its name and what it is.
    if (look.kind() != WrittenFile::Kind::File) {
      not_written(backup);
      con().both(free_form(refusal_line(look)));
      say_scratch_left();
      return;
    }
  }
  std::string why;
  FileLock lock = FileLock::take(menu_look, why);
  if (!lock.held()) {
    not_written(menu);
    con().both(free_form(menu + " cannot be locked: " + why + "."));
    return;
  }
  // The names as they are now that the lock is held, from the one folder.
  ResolvedName menu_now = resolve_again(menu_look);
  if (failed_itself(menu_now, menu)) return;
  // Anything under the scratch name (a menu a swap cut off left there) is
  // never written over: the swap is refused, and the line says why; where
  // no menu file is there, the backup is copied to it, and the line says
  // where the menu the swap moved is.
  const ResolvedName scratch_now = resolve_beside(menu_now, leaf_of(scratch));
  if (failed_itself(scratch_now, scratch)) return;
  const bool scratch_file = scratch_now.kind() == WrittenFile::Kind::File && !scratch_now.linked();
  const bool scratch_taken =
      scratch_now.kind() == WrittenFile::Kind::File || scratch_now.kind() == WrittenFile::Kind::NotAFile;
  if (menu_now.names_a_file() && scratch_taken) {
    not_written(menu);
    con().both(free_form(menu + " and " + backup + " are as they were: R swaps them through the name " + scratch +
                         ", which is taken."));
    if (scratch_file) con().both(free_form(swap_scratch_line(scratch, menu)));
    return;
  }
  if (menu_now.names_a_file()) {
    const SwapEnd end = swap_files_by_renames(menu_now.name_folder_fd(), menu_now.name_folder(), leaf_of(menu),
                                              leaf_of(backup), leaf_of(scratch));
    if (!end.done) {
      not_written(end.failed);
      if (end.a_at != menu || end.b_at != backup) {
        auto where = [](const std::string& was, const std::string& now) {
          return now == was ? was + " is as it was" : "the menu that was " + was + " is now " + now;
        };
        std::string said = where(menu, end.a_at) + "; " + where(backup, end.b_at) + ".";
        said[0] = upper_char(said[0]);
        con().both(free_form(said));
      } else if (said_cause(end.error)) {
        // A want of the run's or of the file system's (no rename that keeps
        // a name in use, nor links): said with its cause.
        con().both(free_form(menu + " and " + backup + " are as they were (" + std::strerror(end.error) + ")."));
      }
      return;
    }
  } else {
    // The menu made from the backup takes the backup's mode (a menu kept
    // private stays so); the backup read is the one the look beside the
    // menu judges.
    std::string bytes;
    mode_t mode = 0;
    const ResolvedName backup_now = resolve_beside(menu_now, leaf_of(backup));
    if (failed_itself(backup_now, backup)) return;
    if (!menu_bytes(backup_now, bytes, &mode)) return;
    WholeFile made(std::move(menu_now));
    made.new_file_mode(mode);
    made.out() << bytes;
    const WholeWrite done = made.is_open() ? made.commit() : made.opened();
    if (done != WholeWrite::Done) {
      // The error, the name, and the system's cause where it is one.
      ERRMESS(CANNOT_SAVE, ierr);
      for (const std::string& line : outcome_lines(made.report(done), Writer::MenuEdit)) con().both(free_form(line));
      return;
    }
  }
  con().screen(free_form("Old Menu File Restored"));
  con().log(free_form("Old Menu File Restored; Previous is KEBOMNU.BAK"));
  if (scratch_file) con().both(free_form(swap_scratch_line(scratch, menu)));
}

// M. False when STRUCTURE must end.
bool model(StructureModule& S, CommandState& C, bool DEBUGEXEC, bool DEBUGMAT, bool BYNAME) {
  DyadStor& st = DYADSTOR;
  bool ierr = false;
  if (!menu_for(S.MENU, C.MENUQUIET, /*model=*/true)) return true;
  con().both(free_form("- - - - - - - - - - - - - - - - - - "));
  con().both(free_form("Begin input of model...."));
  LINES(1);
  PstarModel& M = S.MODEL;
  ierr = false;
  OUTERCHOOSE(st.NGROUPS, S.SOMEGPS, BYNAME, M.DOGROUP, DATASET.GROUPIN, M.GPSTACK, M.NGPDO, ierr, /*EMPTYALL=*/false);
  if (M.NGPDO < 1) return true;  // the store has no usable group
  ierr = false;
  bool logged = false;
  CHOOSE1VO(store_names(), M.DVVAR, ierr, st.NVARS, "dependent", logged, /*SLOT2=*/false,
            Choose1Offer{.ALIASES = DATASET.READ_NAMES});
  if (ierr) return true;
  S.DV.assign(static_cast<std::size_t>(MAXDYADS) + 2, 0.0);
  for (int d = 1; d <= st.NDYADS; ++d) S.DV[static_cast<std::size_t>(d)] = st.VARS(M.DVVAR, d);

  con().screen(free_form("If you are going to include any variables from "));
  con().screen(free_form("the MAIN DATA file, enter them now."));
  con().log(free_form("If you are going to include any variables from the main data file, enter them now."));
  M.IVDO.fill(false);
  M.REVERSE.fill(false);
  bool prev = false, all = false;
  int npick = 0;
  CHOOSEWORDS(std::span<bool>(M.IVDO.data() + 1, MAXVARS), st.NVARS, store_names(), ierr, M.DVVAR, prev,
              std::span<bool>(M.REVERSE.data() + 1, MAXVARS), MAXVARS, /*MODE=*/4, all, PAGELEN_SETTING, npick,
              SEPARATORS, /*NDIV=*/2, NAMELEN, /*QUIETEMPTY=*/true, /*SLOT2=*/false, DATASET.READ_NAMES);
  if (ierr) return true;

  // The names of the variables the effects will occupy, given back afterwards.
  const std::array<std::string, MAXVARS + 1> names = DATASET.VARNAME;
  const std::array<std::string, MAXVARS + 1> caps = st.CAPSNAME;
  int niv = npick, firstnew = st.NVARS;
  bool varprev = false;
  ADDSTRUCT(S.BUILDER, S.MENU, C.EFFPREV, varprev, M.REVERSE, NAMELEN, M.IVDO, niv, M.DVVAR, M.DOGROUP, DEBUGEXEC,
            DATASET.VARNAME, ierr, firstnew, MAINOPTS.ZEROMISS);
  if (ierr) return true;

  M.DV = S.DV.data();
  M.DEBUGMAT = DEBUGMAT;
  M.SAVECONST = C.SAVECONST;
  M.FIXLAST = C.FIXLAST;
  PstarEnd end = PstarEnd::ENDED;
  try {
    end = PSTARFIT(S.WORK, M, C.MENUSHOWN);
  } catch (...) {
    st.NVARS = firstnew;
    DATASET.VARNAME = names;
    st.CAPSNAME = caps;
    throw;
  }
  st.NVARS = firstnew;
  DATASET.VARNAME = names;
  st.CAPSNAME = caps;
  return end != PstarEnd::STRUCTURE;
}

}  // namespace

void DOPSTAR(StructureModule& S, bool& DEBUGEXEC, bool& DEBUGMAT, bool& BYNAME) {
  CommandState C;
  C.SAVECONST = MODOPTS.CONSTANT;
  S.MODEL.REVERSE.fill(false);
  DATAOPTS.FIRSTDY = 0;
  SIMPFLAGS.SIMPDBG = SIMPOPTS.SIMPTRC;
  struct RestoreConstant {
    CommandState& c;
    ~RestoreConstant() { MODOPTS.CONSTANT = c.SAVECONST; }
  } restore{C};

  for (;;) {
    // The menu comes back after a finished choice (a variable written and
    // named, a menu file written, the defaults answered): a stop from here on
    // keeps what the choices before did. The constant is the user's own
    // while the menu waits.
    MODOPTS.CONSTANT = C.SAVECONST;
    step_finished();
    for (const char* l : MENU_LINES) con().screen(free_form(l));
    for (const char* l : MENU_LINES) con().log(free_form(l));
    con().screen_open(" > ");
    const char typed = con().read_char();
    con().log(free_form(" > ", std::string(1, typed)));
    const char letter = upper_char(typed);
    C.WFAIL = 0;
    if (MAINOPTS.MENUONCE && C.MENUSHOWN) C.MENUQUIET = true;
    if (GLMOPTS.ALTLOG) MODOPTS.CONSTANT = false;
    bool ierr = false;
    switch (letter) {
      case 'X':
        return;
      case 'W':
        if (!write_variable(S, C, DEBUGEXEC)) return;
        break;
      case 'D':
        defaults(C, DEBUGEXEC, DEBUGMAT, BYNAME);
        break;
      case 'M':
        if (!model(S, C, DEBUGEXEC, DEBUGMAT, BYNAME)) return;
        break;
      case 'A':
        say_scratch_left();
        MENUADD(ierr, DYADSTOR.NVARS, store_names(), /*COMBO=*/false);
        break;
      case 'C':
        say_scratch_left();
        MENUADD(ierr, DYADSTOR.NVARS, store_names(), /*COMBO=*/true);
        break;
      case 'L':
        say_scratch_left();
        if (read_menu(S.MENU, /*quiet=*/false) == MenuRead::Read) {
          LINES(1);
          C.MENUSHOWN = true;
        }
        break;
      case 'S':
        say_scratch_left();
        if (!delete_effects(S, C)) return;
        break;
      case 'R':
        restore_menu();
        break;
      default:
        con().screen(free_form("Invalid command"));
        break;
    }
  }
}

}  // namespace kebo
