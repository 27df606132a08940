#include "app/main_menu.h"

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/create_command.h"
#include "console/choose_var.h"
#include "console/messages.h"
#include "console/names.h"
#include "console/questions.h"
#include "console/text.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "matrix/edit.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files.h"

namespace kebo {

namespace {

constexpr int COMMAND_WIDTH = 45;       // characters of a typed command line
constexpr int COMMAND_SIGNIFICANT = 3;  // letters that select a command word
constexpr int COMMAND_LONGEST = 8;      // longest command word accepted
constexpr int SHORTEST_SPLIT = 6;       // a line of at most this many characters is not split
constexpr int SHORTEST_TAIL = 3;        // characters that must follow the first blank

// The command words in their fixed order (index from 1).
enum Command {
  NONE = 0, MAKE, STRUCTURE, IMPORT, CREATE, HELP, DROP, DESCRIBE, SAVE, NEW, LIST,
  DOS, ENTER, EXIT, PECK, QAP, SET, FAKE, CHECK, VIEW, COMMAND_COUNT = VIEW
};

const char* const COMMAND_WORDS[COMMAND_COUNT] = {
    "MAKE", "STRUCTURE", "IMPORT", "CREATE", "HELP", "DROP", "DESCRIBE", "SAVE", "NEW", "LIST",
    "DOS",  "ENTER",     "EXIT",   "PECK",   "QAP",  "SET",  "FAKE",     "CHECK", "VIEW"};

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The commands that run without data.
bool runs_without_data(int command) {
  return command == SET || command == IMPORT || command == NEW || command == EXIT || command == DOS ||
         command == FAKE;
}

void menu_top() {
  LINES(1);
  con().both(free_form("*** MAIN MENU ***"));
  LINES(3);
}

std::string prompt_text() {
  if (!MAINOPTS.PATHPROMPT) return ">";
  std::string dir = current_directory();
  std::size_t blank = dir.find(' ');
  if (blank != std::string::npos) dir.resize(blank);
  return dir + ">";
}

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
    std::string line = con().read_text(COMMAND_WIDTH);
    if (trimmed(line) == "EXIT") return;
    con().flush();
    run_command(line);
  }
}

void list_variables() {
  std::span<const std::string> names(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(DYADSTOR.NVARS));
  LISTVARS(names, DYADSTOR.NVARS, MODOPTS.PAGELEN);
}

// Variable numbers remembered across commands follow a dropped variable k:
// those above k move down by one, and one equal to k is forgotten.
void renumber_after_drop(int k) {
  if (MAINOPTS.BLOCKVAR == k) {
    MAINOPTS.BLOCKVAR = 0;
    MAINOPTS.CONSTRAIN = false;
  } else if (MAINOPTS.BLOCKVAR > k) {
    --MAINOPTS.BLOCKVAR;
  }
}

// DROP: removes one variable, its names and its self-pair values.
void drop_variable() {
  const int nvars = DYADSTOR.NVARS;
  std::span<const std::string> names(DYADSTOR.CAPSNAME.data() + 1, static_cast<std::size_t>(nvars));
  int k = 0;
  bool ierr = false, logged = false;
  CHOOSE1VO(names, k, ierr, nvars, "unneeded", logged, /*SLOT2=*/false);
  if (ierr || k < 1 || k > nvars) return;
  DELETERCREAL(DYADSTOR.vars.data(), MAXVARS, MAXDYADS, DYADSTOR.NVARS, DYADSTOR.NDYADS, k, 1, /*BYROW=*/true);
  for (int v = k; v < nvars; ++v) {
    DYADSTOR.CAPSNAME[v] = DYADSTOR.CAPSNAME[v + 1];
    DATASET.VARNAME[v] = DATASET.VARNAME[v + 1];
  }
  DYADSTOR.CAPSNAME[nvars].clear();
  DATASET.VARNAME[nvars].clear();
  int persons = MAXID, columns = nvars;
  DELETERCREAL(DATASET.diags.data(), MAXID, MAXVARS, persons, columns, k, 1, /*BYROW=*/false);
  renumber_after_drop(k);
  DATASET.DATACHANGED = true;
}

void not_available(int command) {
  con().both(free_form(std::string(COMMAND_WORDS[command - 1]) + " is not available yet."));
}

// Where the main menu goes after a command.
enum class After {
  Banner,   // the menu top
  Prompt,   // the prompt alone (HELP, a line that names no command)
  NewData,  // the data-file question (NEW)
  End,      // the run ends (EXIT)
};

// Carries out one command of the menu; RAW is the line as typed.
After carry_out(int command, const std::string& RAW) {
  switch (command) {
    case NONE: {
      // A line that begins with a blank names no command.
      if (MAINOPTS.ASSUMEDOS) {
        con().flush();
        run_command(RAW);
      } else {
        bool ierr = false;
        ERRMESS(110, ierr);
      }
      return After::Prompt;
    }
    case HELP:
      help_page();
      return After::Prompt;
    case NEW:
      return new_command() ? After::NewData : After::Banner;
    case EXIT:
      return exit_command() ? After::End : After::Banner;
    case DOS:
      dos_dialogue();
      return After::Banner;
    case LIST:
      list_variables();
      return After::Banner;
    case DROP:
      drop_variable();
      return After::Banner;
    case SAVE:
      SAVE_COMMAND(MAIN.DIAGOUT);
      return After::Banner;
    case CREATE:
      create_command();
      return After::Banner;
    default:
      not_available(command);
      return After::Banner;
  }
}

}  // namespace

void CHOPCOM(std::string& INCOMMAND, std::string& COMTAIL, bool& HASTAIL) {
  HASTAIL = false;
  const int length = RTRUELEN(INCOMMAND, static_cast<int>(INCOMMAND.size()));
  if (length <= SHORTEST_SPLIT) return;
  int blank = 0;
  for (int i = 1; i <= length; ++i) {
    if (INCOMMAND[i - 1] == ' ') {
      blank = i;
      break;
    }
  }
  if (blank == 0 || length - blank < SHORTEST_TAIL) return;
  HASTAIL = true;
  COMTAIL = padded(INCOMMAND.substr(static_cast<std::size_t>(blank - 1)), INCOMMAND.size());
  for (std::size_t i = static_cast<std::size_t>(blank - 1); i < INCOMMAND.size(); ++i) INCOMMAND[i] = ' ';
}

Next main_menu() {
  bool show_banner = true;
  std::vector<std::string> words;
  for (const char* w : COMMAND_WORDS) words.push_back(padded(w, NAME_WIDTH));
  for (;;) {
    if (show_banner) menu_top();
    show_banner = false;
    int command = NONE;
    if (MAIN.HINT) {
      con().log_then_screen(free_form("Enter HELP for a list of commands."));
      LINES(2);
    }
    std::string prompt = prompt_text();
    con().screen_open(prompt);
    MAIN.AT_COMMAND_PROMPT = true;
    std::string raw = con().read_text(COMMAND_WIDTH);
    MAIN.AT_COMMAND_PROMPT = false;
    con().log(prompt + raw);

    std::string incommand = padded(raw, NAME_WIDTH);
    UPCASE(incommand, incommand, NAME_WIDTH);
    MAIN.COMTAIL = std::string(NAME_WIDTH, ' ');
    MAIN.HASTAIL = false;
    if (incommand[0] != ' ') {
      CHOPCOM(incommand, MAIN.COMTAIL, MAIN.HASTAIL);
      int n = NAME_WIDTH;
      SHIFTTEXT(MAIN.COMTAIL, n, n);
    }
    bool ierr = false, retry = false;
    GETNAME(incommand, words, ierr, command, COMMAND_COUNT, /*ABBREV=*/true, COMMAND_SIGNIFICANT,
            COMMAND_LONGEST, /*BLANKOK=*/true, retry);
    if (ierr) {
      ERRMESS(110, ierr);
      continue;
    }
    if (DATASET.NODATA && !runs_without_data(command)) {
      ERRMESS(113, ierr);
      continue;
    }
    MAIN.HINT = false;

    After after = After::Banner;
    const std::string word = command == NONE ? std::string("the command line") : COMMAND_WORDS[command - 1];
    if (!run_guarded(word, [&] { after = carry_out(command, raw); })) after = After::Banner;
    if (after == After::Prompt) continue;
    if (after == After::End) return Next::End;
    if (after == After::NewData) return Next::Question;
    show_banner = true;
  }
}

bool run_guarded(std::string_view COMMAND, const std::function<void()>& BODY) {
  std::string what;
  try {
    BODY();
    return true;
  } catch (const InputEnded&) {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown error";
  }
  con().flush();
  con().both(free_form("Unexpected error in " + std::string(COMMAND) + ": " + what + "; back to the main menu."));
  return false;
}

}  // namespace kebo
