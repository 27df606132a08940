// The whole program on a scripted console: the input is typed lines and up to
// three files (see split_script), laid in the private folder (emptied before
// each input) beside the small data set fix.dat; the clock, and with it
// every seed, is pinned, and the shell is a stand-in that runs nothing (DOS
// and the "assume DOS" lines reach it). The run must end as the program ends
// (status 0 or 1, never an escape), no command may end in the main menu's
// last-resort catch, and the settings file it leaves must read back whole.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/describe_command.h"
#include "app/main_program.h"
#include "app/peck_command.h"
#include "create/findname.h"
#include "data/import.h"
#include "data/settings.h"
#include "fit/simplex.h"
#include "fuzz_support.h"
#include "lines/lines_state.h"
#include "lines/partopts.h"
#include "network/fake.h"
#include "network/layouts.h"
#include "network/make.h"
#include "numlib/scaling.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/text_tokens.h"
#include "status/peck_state.h"
#include "status/stores.h"

namespace {

// A run of the program starts with every store as a new process has it; the
// start-up resets the settings and the data set itself.
void fresh_stores() {
  using namespace kebo;
  PECKWORK.reset();
  PECKRES.reset();
  LINECOM.reset();
  PECKCOM.reset();
  PECKRUN.reset();
  PECK_STATE.reset();
  FAKECOUNTS.reset();
  FINDMEM.reset();
  DESCRIBE_STATE.reset();
  LIBERR.reset();
  MAKEMEM.reset();
  SIMPFLAGS.reset();
  PARTOPTS.reset();
  IMPORT_MEMORY.reset();
  LINESTATE.reset();
  SPREADMAT.reset();
  WINDOW.reset();
}

// Whether the screen shows the main menu's last-resort line, " Unexpected
// error in WORD: what; back to the main menu.", WORD a command word. (Typed
// answers are not shown on the screen, and a menu file's entries are shown
// behind their names, so the line cannot be mimicked.)
bool last_resort_met(const std::string& screen) {
  static constexpr std::string_view HEAD = " Unexpected error in ";
  static constexpr std::string_view TAIL = "; back to the main menu.";
  for (const std::string& line : kebo::fuzz::lines_of(screen)) {
    if (!line.starts_with(HEAD) || !line.ends_with(TAIL)) continue;
    const std::size_t colon = line.find(':', HEAD.size());
    if (colon == std::string::npos || colon == HEAD.size()) continue;
    bool word = true;
    for (std::size_t i = HEAD.size(); i < colon; ++i)
      word = word && (std::isupper(static_cast<unsigned char>(line[i])) || line[i] == '$');
    if (word) {
      std::fprintf(stderr, "%s\n", line.c_str());
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  const kebo::fuzz::Script script = kebo::fuzz::split_script(data, size);
  if (kebo::fuzz::leaves_folder(script.typed)) return 0;
  // The settings file names the data file offered at the start, which a run
  // may write back: it too must stay in the folder.
  for (const auto& [name, bytes] : script.files) {
    if (upper(name) == SETTINGS_FILE && (bytes.find('/') != std::string::npos || kebo::fuzz::leaves_folder(bytes))) {
      return 0;
    }
  }
  kebo::fuzz::write_file(kebo::fuzz::FIXTURE_NAME, kebo::fuzz::FIXTURE_DATA);
  for (const auto& [name, bytes] : script.files) kebo::fuzz::write_file(name, bytes);

  fresh_stores();
  ScriptConsole console(script.typed);
  const int status = run_program();
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(!last_resort_met(console.screen_text()));
  std::ifstream settings(SETTINGS_FILE);
  if (settings) FUZZ_CHECK(read_settings(settings).read == SettingsRead::Complete);
  return 0;
}
