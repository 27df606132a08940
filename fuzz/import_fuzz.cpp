// IMPORT on any matrix files and answers: the input is typed lines and up to
// three files (see split_script), laid in the private folder beside the small
// data set, which is loaded first (unless the first typed line is "$NONE":
// then the import starts without data). The matrix-line reader must keep to
// its bounds on every line of the files, the command must end without an
// escape, the store must keep within its limits, and an imported store must
// read back the same after SAVE writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/import_command.h"
#include "data/dyadstore.h"
#include "data/import.h"
#include "fuzz_support.h"
#include "kebo_limits.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  const kebo::fuzz::Script script = kebo::fuzz::split_script(data, size);
  if (kebo::fuzz::leaves_folder(script.typed)) return 0;

  // The matrix lines of every file.
  std::vector<int> values;
  for (const auto& [name, bytes] : script.files) {
    for (const std::string& line : kebo::fuzz::lines_of(bytes)) {
      if (!read_matrix_line(line, values)) continue;
      FUZZ_CHECK(values.size() <= IMPORT_LINE_WIDTH / 2 + 1);
      for (int v : values) FUZZ_CHECK(v >= -99999999 && v <= 999999999);
    }
  }

  kebo::fuzz::load_fixture();
  IMPORT_MEMORY.reset();
  if (script.typed.starts_with("$NONE\n")) {
    DATASET.NODATA = true;
    DYADSTOR.NDYADS = 0;
    DYADSTOR.NVARS = 0;
    DYADSTOR.NGROUPS = 0;
  }
  for (const auto& [name, bytes] : script.files) kebo::fuzz::write_file(name, bytes);
  const int nvars = DYADSTOR.NVARS, ndyads = DYADSTOR.NDYADS;

  ScriptConsole console(script.typed);
  try {
    import_command();
  } catch (const InputEnded&) {
    // The typed lines ran out inside the command: the run would end here,
    // without saving, so what the store holds no longer counts.
    return 0;
  }
  if (!DATASET.DATACHANGED) {
    FUZZ_CHECK(DYADSTOR.NVARS == nvars && DYADSTOR.NDYADS == ndyads);
    return 0;
  }
  FUZZ_CHECK(DYADSTOR.NGROUPS >= 0 && DYADSTOR.NGROUPS <= MAXGROUPS);
  kebo::fuzz::check_save_reads_back(/*DIAGOUT=*/DATASET.DIAGPRESERVED);
  return 0;
}
