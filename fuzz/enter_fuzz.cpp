// ENTER's keyword lines on any text: each line must match within the keyword
// table's bounds, ENTER must end (at DONE or at the end of the typed lines)
// without an escape, and the settings it leaves must be written so that they
// read back whole to the same settings; a settings file that SAVE wrote on
// the way must read back whole as well.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/enter_command.h"
#include "app/keywords.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "fuzz_support.h"
#include "options.h"
#include "platform/console.h"

namespace {

std::string written() {
  std::ostringstream out;
  kebo::write_settings(out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  reset_all_options();
  LOADCOM();
  DATASET.DATANAME = "fix.dat";
  const std::string typed(reinterpret_cast<const char*>(data), size);

  ScriptConsole console(typed);
  for (const std::string& line : kebo::fuzz::lines_of(typed)) {
    const KeywordLine k = match_keywords(line);
    FUZZ_CHECK(!k.DEFPICK[0]);
    const int sense = line_sense(k);
    FUZZ_CHECK(sense >= -1 && sense <= 1);
  }
  console.clear_output();
  try {
    ENTER("", /*HASTAIL=*/false);
  } catch (const InputEnded&) {
    // The typed lines ended before DONE.
  }

  const std::string first = written();
  std::istringstream again(first);
  FUZZ_CHECK(read_settings(again).read == SettingsRead::Complete);
  FUZZ_CHECK(written() == first);
  std::ifstream saved(SETTINGS_FILE);
  if (saved) FUZZ_CHECK(read_settings(saved).read == SettingsRead::Complete);
  return 0;
}
