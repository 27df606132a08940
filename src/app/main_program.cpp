#include "app/main_program.h"

#include <string>

#include "console/dialogue_memory.h"
#include "console/questions.h"
#include "data/logfile.h"
#include "numlib/library.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/random.h"
#include "platform/terminal.h"

namespace kebo {

namespace {

constexpr const char* PROGWORD = "KEBO";
constexpr double VERSION = 2.5399999618530273;  // 2.54 as a single-precision value
constexpr int DEFAULT_PAGELEN = 25;             // when the window size cannot be read
constexpr int COMMAND_WIDTH = 45;               // characters of a command line

void banner() {
  const char* lines[] = {"+-----------------+", "|      KEBO       |", "+-----------------+",
                         "Statistics for dyadic network data in many groups"};
  for (const char* l : lines) con().log(free_form(l));
  for (const char* l : lines) con().screen(free_form(l));
  LINES(2);
  con().both(edit("(1X,'Version ',F4.2)", VERSION));
  LINES(2);
}

// Where the dialogue stands when input ends.
bool at_command_prompt = false;

// Reads command lines until input ends. The main menu takes this place.
void command_loop() {
  for (;;) {
    con().screen_open(">");
    at_command_prompt = true;
    std::string line = con().read_text(COMMAND_WIDTH);
    at_command_prompt = false;
    con().log(">" + line);
  }
}

}  // namespace

int run_program() {
  // Built-in defaults of the settings and the run's memory.
  reset_all_options();
  DIALOGUE_MEMORY.reset();

  // Window: cursor on, size read.
  cursor_on();
  std::optional<WindowSize> window = window_size();

  // Seeds: the clock's milliseconds for the run time's generator; the
  // numerical library's generator seeds itself from the clock.
  seed_runtime_random(static_cast<unsigned>(clock_now().millisecond));
  RNSET(0);

  MODOPTS.PAGELEN = window ? window->rows - 2 : DEFAULT_PAGELEN;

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
    command_loop();
  } catch (const InputEnded&) {
    con().log(free_form("Input ended."));
    con().close_log();
    con().flush();
    return at_command_prompt ? 0 : 1;
  }
  return 0;
}

}  // namespace kebo
