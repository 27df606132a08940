#include "app/main_menu.h"

#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/command_unit.h"
#include "app/commands.h"
#include "console/messages.h"
#include "console/names.h"
#include "console/questions.h"
#include "console/text.h"
#include "console/typed_fields.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/files/files.h"
#include "platform/interrupt_note.h"
#include "platform/memory_reserve.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int COMMAND_WIDTH = 45;       // characters of a typed command line
constexpr int COMMAND_SIGNIFICANT = 3;  // letters that select a command word
constexpr int COMMAND_LONGEST = 8;      // longest command word accepted
constexpr int SHORTEST_SPLIT = 6;       // a line of at most this many characters is not split
constexpr int SHORTEST_TAIL = 3;        // characters that must follow the first blank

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

// A line that begins with a blank names no command: with the "assume DOS"
// setting it goes to the shell, otherwise it is not recognised.
void blank_line(const std::string& raw) {
  if (MAINOPTS.ASSUMEDOS) {
    con().flush();
    run_command(raw);
  } else {
    bool ierr = false;
    ERRMESS(110, ierr);
  }
}

// Ctrl-C at the main menu ends nothing: it says how to end.
void say_how_to_end() {
  interrupt_handled();
  con().recover_streams();
  con().end_screen_line();
  std::string line = "Type EXIT to end KEBO";
  if (!DATASET.NODATA && DATASET.DATACHANGED)
    line += "; the changes to " + trimmed(DATASET.DATANAME) + " are not saved";
  con().log_then_screen(free_form(line + "."));
}

// Holds the memory reserve anew when it goes out of scope.
struct ReserveHeldAnew {
  ReserveHeldAnew() = default;
  ~ReserveHeldAnew() { hold_memory_reserve(); }
  ReserveHeldAnew(const ReserveHeldAnew&) = delete;
  ReserveHeldAnew& operator=(const ReserveHeldAnew&) = delete;
};

// A command stopped by Ctrl-C: its result files have said what they hold as
// the command unwound; one line says what was stopped.
void say_stopped(std::string_view COMMAND) {
  interrupt_handled();
  con().recover_streams();
  con().end_screen_line();
  con().log_then_screen(free_form(std::string(COMMAND) + " stopped by Ctrl-C; back to the main menu."));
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

bool command_word(std::string& INCOMMAND, int& COMMAND) {
  const std::span<const CommandEntry> commands = COMMANDS();
  std::vector<std::string> words;
  for (const CommandEntry& c : commands) words.push_back(padded(std::string(c.WORD), NAME_WIDTH));
  if (static_cast<int>(INCOMMAND.size()) < NAME_WIDTH) INCOMMAND = padded(INCOMMAND, NAME_WIDTH);
  bool ierr = false, retry = false;
  GETNAME(INCOMMAND, words, ierr, COMMAND, static_cast<int>(words.size()), /*ABBREV=*/true, COMMAND_SIGNIFICANT,
          COMMAND_LONGEST, /*BLANKOK=*/true, retry);
  return !ierr;
}

Next main_menu() {
  const std::span<const CommandEntry> commands = COMMANDS();
  const int count = static_cast<int>(commands.size());
  bool show_banner = true;
  // Failed allocations in a row with no line read between them.
  int out_of_memory = 0;
  for (;;) {
    try {
      // The memory reserve, given back by a failure met since (caught
      // anywhere, or absorbed with nothing thrown), is held anew here at the
      // top of every round, so that the next failure can be thrown and said.
      hold_memory_reserve();
      if (show_banner) menu_top();
      show_banner = false;
      int command = 0;
      if (MAIN.HINT) {
        con().log_then_screen(free_form("Enter HELP for a list of commands."));
        LINES(2);
      }
      std::string prompt = prompt_text();
      con().screen_open(prompt);
      MAIN.AT_COMMAND_PROMPT = true;
      std::string typed;
      try {
        typed = con().read_line();
        out_of_memory = 0;  // a line read: the menu goes on
      } catch (const Interrupted&) {
        MAIN.AT_COMMAND_PROMPT = false;
        say_how_to_end();
        continue;
      }
      MAIN.AT_COMMAND_PROMPT = false;
      // A longer line is refused whole: cut, it could name another command,
      // or hand the shell another path.
      if (trimmed_length(typed) > COMMAND_WIDTH) {
        con().log(prompt + typed);
        FITS_FIELD(typed, COMMAND_WIDTH, "A command line", /*LOGGED=*/true, "Nothing was run.");
        continue;
      }
      std::string raw = padded(typed, COMMAND_WIDTH);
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
      bool ierr = !command_word(incommand, command);
      if (ierr) {
        ERRMESS(110, ierr);
        continue;
      }
      // GETNAME gives 0 for a line that begins with a blank: it names no command.
      const CommandEntry* entry = command >= 1 && command <= count ? &commands[command - 1] : nullptr;
      if (DATASET.NODATA && (entry == nullptr || !entry->WITHOUTDATA)) {
        ERRMESS(113, ierr);
        continue;
      }
      MAIN.HINT = false;

      if (entry == nullptr) {
        run_guarded("the command line", [&] { blank_line(raw); });
        continue;
      }
      After after = After::Banner;
      if (!run_guarded(entry->WORD, [&] { after = entry->RUN(); }, entry->ENDS_RUN)) after = After::Banner;
      if (after == After::Prompt) continue;
      if (after == After::End) return Next::End;
      if (after == After::NewData) return Next::Question;
      show_banner = true;
    } catch (const std::bad_alloc& e) {
      // No memory left for the menu itself (its prompt, the line typed, a
      // command's unit): a line, and the menu again; a state put back by a
      // command's unit is whole, its save's record kept.
      show_banner = true;
      MAIN.AT_COMMAND_PROMPT = false;
      // Too short of memory to go on: the run ends, with its line, its
      // settings file and its status (run_program).
      if (++out_of_memory > 3) throw;
      try {
        con().flush();
        con().both(
            free_form("Unexpected error at the main menu: " + std::string(e.what()) + "; back to the main menu."));
      } catch (const std::bad_alloc&) {
        if (++out_of_memory > 3) throw;  // not even the line could be said
      }
    }
  }
}

bool run_guarded(std::string_view COMMAND, const std::function<void()>& BODY, bool ENDS_RUN) {
  // A command stopped anywhere leaves what it changed as it was before it
  // (or after its last finished step): the unit puts it back, here or, for
  // an end of the run, as the end unwinds past it. A command that ends the
  // run and cannot have its unit ends the run here: the menu would come
  // back short of the same memory at every EXIT.
  std::optional<CommandUnit> made;
  try {
    made.emplace();
  } catch (const std::bad_alloc&) {
    if (ENDS_RUN) throw ShortOfMemory{};
    throw;
  }
  CommandUnit& unit = *made;
  std::string what;
  try {
    {
      // At the end of the command's work, however it ends, the memory
      // reserve is held anew (a failure the command met and caught gave it
      // back), before the unit's lines are said.
      ReserveHeldAnew at_the_end;
      BODY();
    }
    unit.keep();
    return true;
  } catch (const InputEnded&) {
    throw;
  } catch (const RunEnded&) {
    throw;
  } catch (const Interrupted&) {
    unit.put_back();
    say_stopped(COMMAND);
    return false;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown error";
  }
  // A data file the command saved before it failed stays saved (the unit
  // keeps its record): the line says so and what failed after it.
  const bool saved = unit.saved_since();
  unit.put_back();
  con().flush();
  if (saved) {
    con().both(free_form("Unexpected error in " + std::string(COMMAND) + " after " + trimmed(DATASET.ONDISKNAME) +
                         " was saved: " + what + "; the saved file stands; back to the main menu."));
    return false;
  }
  con().both(free_form("Unexpected error in " + std::string(COMMAND) + ": " + what + "; back to the main menu."));
  return false;
}

}  // namespace kebo
