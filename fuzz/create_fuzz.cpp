// CREATE on any typed lines: the input is typed lines and up to three files
// (see split_script; an effects menu kebo.mnu among them serves the program's
// menu references), run as the CREATE command on the small data set: name,
// program of the matrix language word by word, its run over the groups, and
// combinations written to comb.mnu. It must end without an escape, keep the
// store within its limits, and a store with new variables must read back the
// same after SAVE writes it.
#include <cstdint>
#include <string>

#include "app/create_command.h"
#include "data/dyadstore.h"
#include "fuzz_support.h"
#include "kebo_limits.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  const kebo::fuzz::Script script = kebo::fuzz::split_script(data, size);
  if (kebo::fuzz::leaves_folder(script.typed)) return 0;
  kebo::fuzz::load_fixture();
  for (const auto& [name, bytes] : script.files) kebo::fuzz::write_file(name, bytes);
  const int ndyads = DYADSTOR.NDYADS;

  ScriptConsole console(script.typed);
  try {
    create_command();
  } catch (const InputEnded&) {
    // The typed lines ran out inside the command (the run would end here);
    // the store must still be whole.
  }
  FUZZ_CHECK(DYADSTOR.NDYADS == ndyads);
  FUZZ_CHECK(DYADSTOR.NVARS >= 3 && DYADSTOR.NVARS <= MAXVARS);
  if (DYADSTOR.NVARS > 3) kebo::fuzz::check_save_reads_back(/*DIAGOUT=*/false);
  return 0;
}
