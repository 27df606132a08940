// The whole program on a scripted console: the input is typed lines and up to
// three files (see split_script), laid in the private folder (emptied before
// each input) beside the small data set fix.dat; the clock, and with it
// every seed, is pinned, and the shell is a stand-in that runs nothing (DOS
// and the "assume DOS" lines reach it). The run must end as the program ends
// (status 0 or 1, never an escape), no command may end in the main menu's
// last-resort catch, and the settings file it leaves must read back whole.
#include <cstdint>
#include <fstream>
#include <string>

#include "app/main_program.h"
#include "data/settings.h"
#include "fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  const kebo::fuzz::Script script = kebo::fuzz::split_script(data, size);
  if (kebo::fuzz::leaves_folder(script.typed)) return 0;
  kebo::fuzz::write_file(kebo::fuzz::FIXTURE_NAME, kebo::fuzz::FIXTURE_DATA);
  for (const auto& [name, bytes] : script.files) kebo::fuzz::write_file(name, bytes);

  ScriptConsole console(script.typed);
  const int status = run_program();
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(console.screen_text().find("Unexpected error in ") == std::string::npos);
  std::ifstream settings(SETTINGS_FILE);
  if (settings) FUZZ_CHECK(read_settings(settings) == SettingsRead::Complete);
  return 0;
}
