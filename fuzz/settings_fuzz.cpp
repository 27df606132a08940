// The settings file KEBO.STS on any bytes: the reader must end with a status
// (never an escape), leave every count and tolerance in the range its
// question takes and no control character in the data file's name, and
// whatever it left in the settings must be written so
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
  const SettingsRead read = read_settings(in);
  FUZZ_CHECK(read == SettingsRead::Complete || read == SettingsRead::Partial);
  FUZZ_CHECK(settings_in_range());
  FUZZ_CHECK(!has_control_characters(DATASET.DATANAME));

  const std::string first = written();
  reset();
  std::istringstream again(first);
  FUZZ_CHECK(read_settings(again) == SettingsRead::Complete);
  FUZZ_CHECK(written() == first);
  return 0;
}
