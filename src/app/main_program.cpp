#include "app/main_program.h"

#include <string>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/data_check.h"
#include "app/keywords.h"
#include "app/peck_command.h"
#include "app/qap_analysis.h"
#include "app/qap_command.h"
#include "app/qap_state.h"
#include "console/dialogue_memory.h"
#include "console/messages.h"
#include "console/questions.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/filenames.h"
#include "data/logfile.h"
#include "data/settings.h"
#include "kebo_limits.h"
#include "matrix/view.h"
#include "network/screeninfo.h"
#include "numlib/library.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "platform/text_tokens.h"

namespace kebo {

MainState MAIN;

namespace {

constexpr const char* PROGWORD = "KEBO";
constexpr int DEFAULT_PAGELEN = 25;  // when the window size cannot be read

void banner() {
  const char* lines[] = {"+-----------------+", "|      KEBO       |", "+-----------------+",
                         "Statistics for dyadic network data in many groups"};
  for (const char* l : lines) con().log(free_form(l));
  for (const char* l : lines) con().screen(free_form(l));
  LINES(2);
  con().both(edit("(1X,'Version ',F4.2)", VERSION));
  LINES(2);
}

// The restart point and the settings: back to it from "EXIT" at the data-file question.
Next restart() {
  DATASET.GROUPIN.fill(false);
  DATASET.ERRGP.fill(false);
  DATASET.HAVENAMES = false;
  DYADSTOR.NDYADS = 0;  // the count offered to the reader is the file's own (NRECREAD)
  SettingsRead settings = read_settings_file(/*FIRST=*/!MAIN.SETTINGS_READ);
  MAIN.SETTINGS_READ = true;
  MAIN.BYNAME = MAINOPTS.BYNAME;
  if (settings == SettingsRead::Missing) return Next::Question;

  // The offer of the data file the settings name.
  MAIN.KNOWN = false;
  std::string name = trimmed(DATASET.DATANAME);
  con().screen(free_form("Load data file " + name + "?"));
  con().screen(free_form("(Y or <CR> to load, N to choose new file)?"));
  con().screen_open(" ? ");
  char c = con().read_char();
  con().log(free_form("Load data file " + name + "? " + std::string(1, c)));
  if (c == 'N' || c == 'n') {
    MAINOPTS.CONSTRAIN = false;
    return Next::Question;
  }
  MAIN.KNOWN = true;
  if (std::optional<std::string> found = find_file(name)) {
    DATASET.DATANAME = *found;
    DATASET.OUTSHORT = file_root(*found);
    return Next::Read;
  }
  con().both(free_form("That data file cannot be found in current directory"));
  MAIN.KNOWN = false;
  return Next::Question;
}

// The data-file question; NEW enters here as well.
Next data_file_question() {
  MAIN.NETDATA = true;
  if (MAIN.KNOWN) return Next::Read;
  con().screen(free_form("Read Documentation on proper form of data file before running."));
  con().both(free_form("Data file? (Include extension if other than DAT)"));
  bool ierr = false, append = false, none = false;
  EXTEND("DAT", DATASET.DATANAME, DATASET.OUTSHORT, ierr, append, /*MODE=*/0, /*KEEPNAME=*/false,
         /*MUSTEXIST=*/true, none, /*NOPROMPT=*/false, /*OVERWRITE=*/false, /*REPLACEEXT=*/false);
  if (none) {
    DATASET.NODATA = true;
    return Next::MainMenu;
  }
  if (ierr) return Next::Restart;
  return Next::Read;
}

// The reader call, then the check of what was read.
Next read_data_file() {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  bool ierr = false, idprob = true;
  int istat = 0, lines = 0;
  UnreadValues unread;
  // The counts offered for the file of the settings are those of its last
  // whole read or save, kept apart from the store's counts.
  st.NDYADS = MAIN.KNOWN ? ds.NRECREAD : MAXDYADS;
  st.NVARS = MAIN.KNOWN ? ds.NVARREAD : 0;
  // What the settings say of their file, for the constraint's variable.
  const bool settings_file = MAIN.KNOWN;
  const int settings_nvars = ds.NVARREAD;
  GETDATA(MAXDYADS, MAXVARS, LASTGROUP, MAIN.KNOWN, st.NDYADS, ds.DATANAME, ds.OUTSHORT, st.NVARS, st.COMID.data(),
          st.EGO.data(), st.ALTER.data(), MatrixView<double>(st.vars.data(), MAXVARS, MAXVARS, MAXDYADS), ds.HAVENAMES,
          ds.NODATA, ds.NVARREAD, ds.BIG_VARNAME.data(), ierr, ds.BIG_CAPSNAME.data(), st.NGROUPS, ds.DIAGPRESERVED,
          MatrixView<double>(ds.diags.data(), MAXID, MAXID, MAXVARS), ds.DIAGREAD.data(), ds.GROUPIN.data(), istat,
          DATAOPTS.HIGHGP, DATAOPTS.LOWGP, idprob, lines, &unread);
  // Only a read that reached the end of the file tells its record lines, to
  // be offered as the count at the next start; a load that stopped early
  // holds part of its file, which a save must not put in its place unasked.
  // The store's names are those the reader read; nothing else keeps the
  // long names.
  take_names_as_read();
  ds.ONDISKNAME = ds.DATANAME;  // a file that was read: the settings may name it
  ds.ONDISKID = file_identity(trimmed(ds.DATANAME));  // so that a save can tell another program's change
  const bool whole = istat == READ_END_OF_FILE || (!ierr && istat != READ_MORE_RECORDS);
  if (whole && lines >= 1) ds.NRECREAD = lines;
  ds.PARTLOAD = !whole;
  ds.LINESREAD = lines;
  ds.FILEVARS = unread.file_vars;
  ds.LONGRECORDS = unread.longer_records ? st.NVARS : 0;
  const Next next = check_data(ierr, istat);
  if (next != Next::Question) block_after_load(settings_file, settings_nvars);
  return next;
}

}  // namespace

// A store read only in part is written over its file only after
// partial_save_confirmed. Self-pair values the store holds are saved with it.
bool offer_save() {
  if (!DATASET.DATACHANGED) return true;
  con().both(free_form("Data file has been changed; save new version?   (<CR>=yes)"));
  con().screen_open(" ? ");
  char c = con().read_char();
  con().log(free_form(" ? ", std::string(1, c)));
  if (c == 'n' || c == 'N' || !partial_save_confirmed()) {
    con().log(free_form(" Changes erased...."));
    return true;
  }
  // Self records are written only for self values the store holds: SAVE's
  // answer to "Add diagonals to file?" is not taken for this offer.
  if (!save_data_set(store_holds_self_values())) return false;
  block_after_save();
  return true;
}

namespace {

// The closing steps of EXIT after its confirmation: the save offer, the
// settings file, the last lines. Returns false when the run goes on (a save
// that failed).
bool close_run() {
  if (!offer_save()) return false;
  SAVESETS();
  con().log(free_form("Session ended relatively normally"));
  con().screen(free_form("Bye!"));
  con().close_log();
  con().flush();
  return true;
}

void start_up() {
  // Built-in defaults of the settings, the data set and the run's memory.
  reset_all_options();
  DYADSTOR.reset();
  DATAOPTS.reset();
  DATASET.reset();
  MAIN.reset();
  QAP.reset();
  QAPCOMMAND.reset();
  SCREEN.reset();
  DIALOGUE_MEMORY.reset();
  BLOCK.reset();
  LOADCOM();

  cursor_on();
  std::int16_t rows = 0, cols = 0;
  bool no_window = false;
  SCREENINFO(rows, cols, SCREEN.XPIXELS, SCREEN.YPIXELS, no_window);
  if (no_window) screen_from_window();

  // The clock's milliseconds seed the run time's generator; the numerical
  // library's generator seeds itself from the clock.
  seed_runtime_random(static_cast<unsigned>(clock_now().millisecond));
  RNSET(0);

  MODOPTS.PAGELEN = no_window ? DEFAULT_PAGELEN : rows - 2;
}

// End of input: the run ends as EXIT does, without asking and without saving
// changed data; "Input ended." goes to the log and the screen, and the screen
// says as well that changed data were not saved.
int input_ended() {
  if (DATASET.DATACHANGED) con().log(free_form(" Changes erased...."));
  SAVESETS();
  con().log(free_form("Input ended."));
  // The screen says it too, on a line of its own after an unanswered prompt.
  con().end_screen_line();
  con().screen(free_form("Input ended."));
  if (DATASET.DATACHANGED) con().screen(free_form("Data file has been changed; the changes were not saved."));
  con().close_log();
  con().flush();
  return MAIN.AT_COMMAND_PROMPT ? 0 : 1;
}

}  // namespace

bool exit_command() {
  con().screen(free_form("To exit, Press <CR>; if this was a mistake, press Q"));
  con().screen_open("?");
  char c = con().read_char();
  if (c == 'Q' || c == 'q') return false;
  return close_run();
}

bool new_command() {
  if (!offer_save()) return false;
  clear_block_constraint("NEW gave up the data set.");
  forget_data_set();
  return true;
}

void forget_data_set() {
  MAIN.DATACHECKED = false;
  MAIN.KNOWN = false;
  MAINOPTS.CONSTRAIN = false;
  BLOCK.reset();
  DATASET.GROUPIN.fill(false);
  DATASET.ERRGP.fill(false);
  MAIN.FIXTHISGP.fill(false);
  DATASET.HAVENAMES = false;
  // The store is empty: nothing of it can reach a file.
  DYADSTOR.NDYADS = 0;
  DYADSTOR.NVARS = 0;
  DYADSTOR.NGROUPS = 0;
  DATASET.DIAGPRESERVED = false;
  DATASET.DIAGREAD.fill(false);
  DATASET.DATACHANGED = false;
  DATASET.PARTLOAD = false;
  DATASET.LINESREAD = 0;
  DATASET.FILEVARS = 0;
  DATASET.LONGRECORDS = 0;
  forget_m12_variable();
  // SAVE's "Add diagonals to file?" answered for this data set, not the next.
  MAIN.DIAGOUT = false;
  forget_qap_choice();
  forget_qap_command();
  forget_qap_design();
  MAIN.BYNAME = MAINOPTS.BYNAME;
}

int run_program() {
  start_up();
  bool ierr = false;
  OPENLOG(PROGWORD, ierr);
  if (ierr) {
    con().screen(free_form(" We're off to a bad start....."));
    con().flush();
    return 1;
  }
  banner();

  // The numerical library's output and messages go to the log; no severity stops the run.
  UMACH(-2, 1);
  UMACH(-3, 1);
  for (int severity = 1; severity <= 5; ++severity) ERSET(severity, 1, 0);

  try {
    Next next = Next::Restart;
    while (next != Next::End) {
      switch (next) {
        case Next::Restart:
          next = restart();
          break;
        case Next::Question:
          next = data_file_question();
          break;
        case Next::Read:
          next = read_data_file();
          break;
        case Next::MainMenu:
          next = main_menu();
          break;
        case Next::End:
          break;
      }
    }
  } catch (const InputEnded&) {
    return input_ended();
  }
  return 0;
}

}  // namespace kebo
