// The settings file KEBO.STS on any bytes: the reader must end with a status
// (never an escape), leave every count and tolerance in the range its
// question takes and give no control character in the data file's name, and
// whatever it left in the settings and gave of the data set must be written so
// that it reads back whole, to the same settings: writing them again gives
// the very same text.
#include <cstdint>
#include <sstream>
#include <string>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "fuzz_support.h"
#include "options.h"
#include "platform/text_tokens.h"

namespace {

using namespace kebo;

void reset() {
  reset_all_options();
  DATASET.DATANAME.clear();
  DATASET.NVARREAD = 0;
  DATASET.NRECREAD = MAXDYADS;
  DATASET.DIAGPRESERVED = false;
}

std::string written() {
  std::ostringstream out;
  write_settings(out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const SettingsReading read = read_settings(in);
  FUZZ_CHECK(read.read == SettingsRead::Complete || read.read == SettingsRead::Partial);
  FUZZ_CHECK(settings_in_range());
  FUZZ_CHECK(!has_control_characters(read.facts.DATANAME));
  take_settings_facts(read.facts);  // as the start-up takes them

  const std::string first = written();
  reset();
  std::istringstream again(first);
  const SettingsReading back = read_settings(again);
  FUZZ_CHECK(back.read == SettingsRead::Complete);
  take_settings_facts(back.facts);
  FUZZ_CHECK(written() == first);
  return 0;
}
