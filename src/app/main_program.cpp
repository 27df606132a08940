#include "app/main_program.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/data_check.h"
#include "app/describe_command.h"
#include "app/keywords.h"
#include "app/load_questions.h"
#include "app/peck_command.h"
#include "app/qap_analysis.h"
#include "app/qap_command.h"
#include "app/qap_state.h"
#include "app/structure_command.h"
#include "console/dialogue_memory.h"
#include "console/messages.h"
#include "console/questions.h"
#include "console/typed_fields.h"
#include "create/structure_menu.h"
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
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/finished_step.h"
#include "platform/parallel_map.h"
#include "platform/parallel_tasks.h"
#include "platform/foreground_group.h"
#include "platform/interrupt_note.h"
#include "platform/memory_reserve.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "platform/text_tokens.h"

namespace kebo {

MainState MAIN;

namespace {

constexpr const char* PROGWORD = "KEBO";
constexpr int DEFAULT_PAGELEN = 25;  // when the window size cannot be read
// Ctrl-C at a start-up question: the run goes back to the start, where no
// main menu is there yet to type EXIT at.
constexpr const char* STARTUP_STOPPED =
    "Stopped by Ctrl-C. To end KEBO: answer $NONE to \"Data file?\" and type EXIT, or press Ctrl-C twice, or Ctrl-D.";

void banner() {
  const char* lines[] = {"+-----------------+", "|      KEBO       |", "+-----------------+",
                         "Statistics for dyadic network data in many groups"};
  for (const char* l : lines) con().log(free_form(l));
  for (const char* l : lines) con().screen(free_form(l));
  LINES(2);
  con().both(edit("(1X,'Version ',F4.2)", VERSION));
  LINES(2);
}

// The data file a word typed at the start-up offer names: the word as
// typed, or with ".DAT" added when it has no point (as at the data-file
// question), when a file of that name is found: the look that found it
// (its name the name found); null otherwise. A folder found there is said
// as one (FOLDER, out: its line).
std::shared_ptr<const ResolvedName> typed_data_file(std::string_view ANSWER, std::string& FOLDER) {
  const std::size_t first = ANSWER.find_first_not_of(' ');
  if (first == std::string_view::npos) return nullptr;
  const std::string word = trimmed(ANSWER.substr(first));
  if (!is_one_word(word)) return nullptr;
  ResolvedName look = resolve_found(word.find('.') == std::string::npos ? word + ".DAT" : word);
  if (look.names_a_folder()) {
    FOLDER = not_a_file_line(shown_escaped(look.name()), shape_wording(look.shape(), /*through_link=*/false));
    return nullptr;
  }
  if (!look.names_a_file()) return nullptr;
  return std::make_shared<const ResolvedName>(std::move(look));
}

// The restart point and the settings: back to it from "EXIT" at the data-file question.
Next restart() {
  DATASET.GROUPIN.fill(false);
  DATASET.ERRGP.fill(false);
  DATASET.HAVENAMES = false;
  DYADSTOR.NDYADS = 0;  // the count offered to the reader is the file's own (NRECREAD)
  // The reading puts in place, at its end, the data file's facts the file
  // gives where it is the run's first reading that read the file; later the
  // run's own loads and saves set them.
  const SettingsReading settings = read_settings_file();
  MAIN.BYNAME = MAINOPTS.BYNAME;
  // No file, or one that could not be read (which gave no name to offer):
  // the data-file question.
  if (settings.read == SettingsRead::Missing || settings.read == SettingsRead::Unreadable) return Next::Question;

  // The offer of the data file the settings name: Y, N or Enter answer it,
  // and a typed name of a file is that file to load; any other answer is
  // said and the offer made again, so that no slip loads (and a later SAVE
  // replaces) a file that was not asked for.
  MAIN.KNOWN = false;
  std::string name = trimmed(DATASET.DATANAME);
  // No name to offer (a run that loaded no data file wrote none, or the one
  // the settings gave was refused, its line said why): the data-file
  // question follows.
  if (name.empty()) return Next::Question;
  for (;;) {
    con().screen(free_form("Load data file " + name + "?"));
    con().screen(free_form("(Y or <CR> to load, N to choose new file)?"));
    con().screen_open(" ? ");
    const std::string answer = con().read_line();
    con().log(free_form("Load data file " + name + "? " + yes_no_echo(answer)));
    std::optional<YesNo> word = yes_no_word(answer);
    // EXIT declines the offer: the data-file question follows, where EXIT
    // and $NONE are understood.
    if (word == YesNo::NO || is_exit_word(answer)) {
      block_not_loaded(/*SETTINGS_FILE=*/true, name);
      return Next::Question;
    }
    if (word) break;
    std::string folder;
    if (std::shared_ptr<const ResolvedName> typed = typed_data_file(answer, folder)) {
      // Another file than the one offered: read as if named at the question.
      block_for_other_file();
      MAIN.NETDATA = true;
      MAIN.LOADNAME = typed->name();
      MAIN.LOADSHORT = file_root(typed->name());
      MAIN.LOADLOOK = std::move(typed);
      return Next::Read;
    }
    if (!folder.empty()) {
      con().both(free_form(folder));  // a folder is said as one, and the offer made again
      continue;
    }
    con().both(free_form(yes_no_refusal(answer) + " A name typed here must be a data file in this folder."));
  }
  MAIN.KNOWN = true;
  ResolvedName look = name.empty() ? ResolvedName() : resolve_found(name);
  if (look.names_a_file()) {
    MAIN.LOADNAME = look.name();
    MAIN.LOADSHORT = file_root(look.name());
    MAIN.LOADLOOK = std::make_shared<const ResolvedName>(std::move(look));
    return Next::Read;
  }
  const int look_error = look_failed_itself(look) ? look.found().error : 0;
  // A look that could not be made (no descriptor left) says its cause: the
  // file may well be there. A folder at the name says so.
  if (look.kind() == WrittenFile::Kind::NotAFile && look.shape() == Shape::Folder) {
    con().both(free_form(not_a_file_line(shown_escaped(name), shape_wording(look.shape(), /*through_link=*/false))));
  } else {
    con().both(free_form(look_error != 0 ? "That data file cannot be looked at (" + std::string(std::strerror(look_error)) + ")."
                                         : "That data file cannot be found in current directory"));
  }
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
  // The name answered is the load's, not yet the data set's: a load refused
  // or stopped leaves the data set's name as it was.
  std::string name = DATASET.DATANAME, root = DATASET.OUTSHORT;
  ResolvedName found;
  EXTEND("DAT", name, root, ierr, append, /*MODE=*/0, /*KEEPNAME=*/false,
         /*MUSTEXIST=*/true, none, /*NOPROMPT=*/false, /*REPLACEEXT=*/false,
         /*NAME_MISSING=*/false, &found);
  if (none) {
    DATASET.NODATA = true;
    return Next::MainMenu;
  }
  if (ierr) return Next::Restart;
  MAIN.LOADNAME = std::move(name);
  MAIN.LOADSHORT = std::move(root);
  MAIN.LOADLOOK = std::make_shared<const ResolvedName>(std::move(found));
  return Next::Read;
}

// What a load may change that is no part of the data it reads: the data
// file's facts (its name, identity and counts: DataFileFacts), the answers
// the check takes (the per-group squaring answers, "Do you want to do this
// with any other similarly mis-shaped data?") and the check's own marks
// (the choice by name, turned off for a file without names; whether the
// data were checked, and are network data). Put back as they were when the
// load is left without keep(): refused, sent back for its count of
// variables, left at its check, or stopped by an exception (Ctrl-C, the end
// of input). So the settings file names only a file read or saved, with its
// own counts, and a load that keeps nothing leaves no answer or mark behind.
struct LoadState {
  DataFileFacts facts;
  std::array<bool, MAXGROUPS + 1> FIXTHISGP;
  bool FIXALL;
  bool BYNAME;
  bool DATACHECKED;
  bool NETDATA;
};

LoadState load_state() {
  return {data_file_facts(), MAIN.FIXTHISGP, MAINOPTS.FIXALL, MAIN.BYNAME, MAIN.DATACHECKED, MAIN.NETDATA};
}

void put_load_state(LoadState&& STATE) noexcept {
  put_data_file_facts(std::move(STATE.facts));
  MAIN.FIXTHISGP = STATE.FIXTHISGP;
  MAINOPTS.FIXALL = STATE.FIXALL;
  MAIN.BYNAME = STATE.BYNAME;
  MAIN.DATACHECKED = STATE.DATACHECKED;
  MAIN.NETDATA = STATE.NETDATA;
}

// Keeps the load's state as one value, taken before the load, and puts it
// back at one point unless the load is kept.
class LoadGuard {
 public:
  LoadGuard() : before_(load_state()) {}
  ~LoadGuard() {
    if (!kept_) put_load_state(std::move(before_));
  }
  LoadGuard(const LoadGuard&) = delete;
  LoadGuard& operator=(const LoadGuard&) = delete;
  // The load is done: its file's facts and answers stay.
  void keep() { kept_ = true; }
  // The data file's facts before the load.
  const DataFileFacts& before() const { return before_.facts; }

 private:
  LoadState before_;
  bool kept_ = false;
};

// The load (the file read whole, the count questions, the records stored:
// GETDATA), then the check of what was read. The load's report has
// one outcome, read here: refused (its line said; nothing of the file is
// kept and the data-file question follows), no variable count (the
// question follows), or a whole or part load, which the check takes on.
Next read_data_file() {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  LoadGuard guard;
  ds.DATANAME = MAIN.LOADNAME;
  ds.OUTSHORT = MAIN.LOADSHORT;
  // The counts offered for the file of the settings are those of its last
  // read or save, kept apart from the store's counts.
  const int known_lines = MAIN.KNOWN ? ds.NRECREAD : 0;
  const int known_vars = MAIN.KNOWN ? ds.NVARREAD : 0;
  // What the settings say of their file, for the constraint's variable.
  const bool settings_file = MAIN.KNOWN;
  const int settings_nvars = ds.NVARREAD;
  // The look that found the file where its name was chosen, taken once;
  // one of another name is no look at this file.
  std::shared_ptr<const ResolvedName> look = std::exchange(MAIN.LOADLOOK, nullptr);
  if (look != nullptr && look->name() != ds.DATANAME) look = nullptr;
  LoadRequest request;
  request.KNOWN = MAIN.KNOWN;
  request.KNOWN_LINES = known_lines;
  request.KNOWN_VARS = known_vars;
  request.DATANAME = ds.DATANAME;
  request.LOOK = look.get();
  LoadReport report = GETDATA(request, ds.OUTSHORT, store_arrays());
  switch (report.outcome) {
    case LoadOutcome::Refused:
      // Its line said: nothing of it kept, the data file's facts as they
      // were (the guard), and the data-file question again. A constraint
      // kept for it is switched off with its own line.
      block_not_loaded(settings_file, ds.DATANAME);
      forget_data_set();
      return Next::Question;
    case LoadOutcome::NoVariables:
      st.NDYADS = 0;
      st.NVARS = 0;
      return check_data(report, trimmed(ds.DATANAME));
    case LoadOutcome::Whole:
    case LoadOutcome::Part:
      break;
  }
  // The load's facts and its picture of the file, put in place at one point.
  put_load_facts(report.facts);
  put_loaded_file(std::move(report.file));
  // The store's names are those the reader read; nothing else keeps the
  // long names.
  take_names_as_read();
  ds.ONDISKNAME = ds.DATANAME;  // a file that was read: the settings may name it
  // The file read, as the read's own look judged it, so that a save can
  // tell another program's change (never a second look by the name).
  ds.ONDISKID = report.read_id;
  ds.ONDISKID.name = trimmed(ds.DATANAME);
  ds.OTHERSBAK = FileIdentity{};
  // The file's record lines, to be offered as the count at the next start:
  // those read, when the read reached the end of the file; those the file
  // holds, when the load stopped early (a part, which a save must not put in
  // its place unasked). A file longer than the reader keeps tells none: the
  // one kept of the same file stays, another file's is not taken for this
  // one's (none is offered).
  const bool whole = report.outcome == LoadOutcome::Whole;
  if (whole && report.lines >= 1) {
    ds.NRECREAD = report.lines;
  } else if (report.facts.file_lines >= 1) {
    ds.NRECREAD = report.facts.file_lines;
  } else if (trimmed(guard.before().DATANAME) != trimmed(ds.DATANAME)) {
    ds.NRECREAD = 0;
  }
  ds.PARTLOAD = !whole;
  ds.LINESREAD = report.lines;
  ds.FILEVARS = report.unread.file_vars;
  ds.LONGRECORDS = report.unread.values > 0 ? st.NVARS : 0;
  const Next next = check_data(report, trimmed(ds.DATANAME));
  if (next != Next::Question) {
    block_after_load(settings_file, settings_nvars);
    guard.keep();
  }
  return next;
}

}  // namespace

// A store read only in part is written over its file only after
// partial_save_confirmed; declined there, nothing is saved or erased and
// the run goes on (false). Self-pair values the store holds are saved with
// it.
bool offer_save() {
  if (!DATASET.DATACHANGED) return true;
  // A load whose only change put records in order says so: the file's
  // values are all there, in another order.
  const std::string why = DATASET.REORDERED ? " (records put in order)" : "";
  con().both(free_form("Data file has been changed" + why + "; save new version?   (<CR>=yes)"));
  if (YESNO() == YesNo::NO) {
    con().log(free_form(" Changes erased...."));
    return true;
  }
  // The part's question follows a yes: declined (Enter among the ways), the
  // data stay in memory, unsaved, and the run goes on.
  if (!partial_save_confirmed()) {
    con().both(free_form("Not saved; the data stay in memory."));
    return false;
  }
  // Self records are written only for self values the store holds: SAVE's
  // answer to "Add diagonals to file?" is not taken for this offer.
  if (!save_data_set(store_holds_self_values())) return false;
  say_names_not_kept();
  block_after_save();
  // The file on disk holds the store now: a command stopped after this
  // (IMPORT's replacement, say) leaves the data saved and the file's facts as
  // the save made them.
  step_finished();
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
  // The global stores take their storage here, not before main: a want of
  // memory ends the run with its line (run_program).
  reset_all_options();
  make_global_stores();
  DATAOPTS.reset();
  MAIN.reset();
  QAP.reset();
  SCREEN.reset();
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
  // What follows is said on lines of its own after an unanswered prompt.
  con().end_screen_line();
  SAVESETS();
  con().log(free_form("Input ended."));
  con().screen(free_form("Input ended."));
  if (DATASET.DATACHANGED) con().screen(free_form("Data file has been changed; the changes were not saved."));
  con().close_log();
  con().flush();
  return MAIN.AT_COMMAND_PROMPT ? 0 : 1;
}

// An end asked by a signal (Ctrl-C twice, a termination request, a
// hang-up): as end of input, with the cause in the line; the status is the
// shell's for that signal (128 + its number).
int run_ended(const RunEnded& END) {
  interrupt_handled();
  con().recover_streams();
  if (DATASET.DATACHANGED) con().log(free_form(" Changes erased...."));
  con().end_screen_line();
  SAVESETS();
  const std::string line = free_form("KEBO ended by " + END.cause() + ".");
  con().log(line);
  con().screen(line);
  if (DATASET.DATACHANGED) con().screen(free_form("Data file has been changed; the changes were not saved."));
  con().close_log();
  con().flush();
  return 128 + END.signal();
}

// No memory left to go on (three failed allocations in a row at the main
// menu or before it, or one in the start-up, in EXIT's unit or in the lines
// of an end): the run ends here. The
// settings file is written where it can be (once a reading of it ended,
// and not where that reading could not read it: SAVESETS), a line says why, and the status is 1: changed data were not
// saved. Nothing here lets an exception out.
int ended_for_memory() noexcept {
  try {
    con().recover_streams();
  } catch (...) {
  }
  // The lines are written as they stand, with no allocation of their own.
  try {
    con().end_screen_line();
  } catch (...) {
  }
  // Before a reading of the settings file ended, nothing of it is known:
  // the built-in settings are not written over the user's.
  if (SETTINGS_STATE.KNOWN != SettingsFileKnown::NotRead) {
    try {
      SAVESETS();
    } catch (...) {
    }
  }
  try {
    con().log_then_screen(" Not enough memory to go on; KEBO ends here.");
    if (DATASET.DATACHANGED) con().both(" Data file has been changed; the changes were not saved.");
  } catch (...) {
  }
  try {
    con().close_log();
    con().flush();
  } catch (...) {
  }
  return 1;
}

}  // namespace

void make_global_stores() {
  DYADSTOR.reset();
  DATASET.reset();
  DIALOGUE_MEMORY.reset();
  QAPCOMMAND.reset();
  WINDOW.reset();
}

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
  DATASET.LOADED.clear();
  DATASET.DATACHANGED = false;
  DATASET.PARTLOAD = false;
  DATASET.LINESREAD = 0;
  DATASET.FILEVARS = 0;
  DATASET.LONGRECORDS = 0;
  forget_m12_variable();
  // SAVE's "Add diagonals to file?" answered for this data set, not the next.
  MAIN.DIAGOUT = false;
  forget_qap_choice();
  forget_group_answers();
  forget_qap_command();
  forget_qap_design();
  MAIN.BYNAME = MAINOPTS.BYNAME;
}

void forget_group_answers() {
  QAP.SOMEGPS = false;
  DESCRIBE_STATE.SOMEGPS = false;
  PECK_STATE.SOMEGPS = false;
  if (structure_module_made()) structure_module().SOMEGPS = false;
}

namespace {
// One step of the run: the one NEXT names; gives the step after it.
Next step(Next next);
}  // namespace

namespace {
// The run from its start-up to its end.
int run_steps();
}  // namespace

int run_program() {
  // Signals only set flags from here on; on a terminal KEBO alone gets the
  // Ctrl-C typed there.
  InterruptWatch interrupts;
  std::optional<ForegroundGroup> foreground;
  // No settings file read in this run yet: an end for memory before a
  // reading ended writes none over the user's.
  SETTINGS_STATE.reset();
  // Without room for even the reserve that lets a failed allocation be
  // thrown, the run cannot go on: its line and status, before anything else.
  if (!hold_memory_reserve()) return ended_for_memory();
  // A failed allocation that nothing nearer could take (the start-up and
  // the global stores it makes, the main menu short of memory in a row, the
  // unit of EXIT, the lines of an end) ends the run with a line and a
  // status, never by terminate.
  try {
    if (con().reads_standard_input()) foreground.emplace();
    return run_steps();
  } catch (const std::bad_alloc&) {
    return ended_for_memory();
  } catch (const ShortOfMemory&) {
    return ended_for_memory();
  }
}

namespace {

int run_steps() {
  start_up();
  bool ierr = false;
  std::string log_name;
  OPENLOG(PROGWORD, ierr, log_name);
  if (ierr) {
    con().screen(free_form(" We're off to a bad start....."));
    con().flush();
    return 1;
  }
  banner();
  // Runs started in one minute have logs of one stamp: the screen says which is this run's.
  con().screen(free_form("Log file: " + log_name));
  // A thread setting that cannot be used is said once, here.
  for (const std::string& note : {task_threads_note(), pair_threads_note()})
    if (!note.empty()) con().both(note);

  // The numerical library's output and messages go to the log; no severity stops the run.
  UMACH(-2, 1);
  UMACH(-3, 1);
  for (int severity = 1; severity <= 5; ++severity) ERSET(severity, 1, 0);

  try {
    Next next = Next::Restart;
    int short_of_memory = 0;  // failed allocations before the main menu with no answer read between them
    while (next != Next::End) {
      const Next was = next;
      try {
        // The memory reserve, given back by a failure met since (caught
        // anywhere, or absorbed with nothing thrown), is held anew at the top
        // of every step, as at the top of every round of the main menu.
        hold_memory_reserve();
        next = step(next);
        if (was == Next::Question) short_of_memory = 0;
      } catch (const std::bad_alloc& e) {
        // Before the main menu (the start-up's questions, the load, whose
        // facts its guard has put back): a line, and the start again. At the
        // main menu, or three times in a row, the run ends (run_program).
        if (was == Next::MainMenu || ++short_of_memory > 3) throw;
        con().recover_streams();
        con().end_screen_line();
        con().log_then_screen(
            free_form("Unexpected error before the main menu: " + std::string(e.what()) + "; back to the start."));
        next = Next::Restart;
      } catch (const Interrupted&) {
        // Ctrl-C at the start-up's questions or during the load: back to
        // the start, as EXIT at the data-file question goes. There is no
        // main menu yet: the line says the ways out that there are.
        interrupt_handled();
        con().recover_streams();
        con().end_screen_line();
        con().log_then_screen(free_form(
            was == Next::MainMenu ? "Stopped by Ctrl-C; type EXIT at the main menu to end KEBO." : STARTUP_STOPPED));
        next = was == Next::MainMenu ? Next::MainMenu : Next::Restart;
      }
    }
  } catch (const InputEnded&) {
    return input_ended();
  } catch (const RunEnded& end) {
    return run_ended(end);
  }
  return 0;
}

Next step(Next next) {
  switch (next) {
    case Next::Restart:
      return restart();
    case Next::Question:
      return data_file_question();
    case Next::Read:
      return read_data_file();
    case Next::MainMenu:
      return main_menu();
    case Next::End:
      break;
  }
  return Next::End;
}

}  // namespace

}  // namespace kebo
