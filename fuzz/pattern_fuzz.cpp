// The reader of response-pattern frequency files on any file and answers:
// the input is typed lines and up to three files (see split_script) for the
// reader's dialogue FILEIN (items, groups, patterns, file name, layout and,
// for layout 3, the record format). It must end without an escape, and a
// file it read must leave counts within the tables' bounds. (A pattern's
// code is what its items make: items other than 0 and 1 give codes outside
// 0 to 2^items - 1, which nothing reads yet.)
#include <cstdint>
#include <string>
#include <vector>

#include "data/pattern_reader.h"
#include "fuzz_support.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  const kebo::fuzz::Script script = kebo::fuzz::split_script(data, size);
  if (kebo::fuzz::leaves_folder(script.typed)) return 0;
  for (const auto& [name, bytes] : script.files) kebo::fuzz::write_file(name, bytes);

  PatternTables t;
  bool descending = false, leftfast = false, ierr = false, poly = false, groups = true, noprompt = false;
  std::string shortname, filename;
  int dataform = 0, nitems = 0, ngrp = 0, npatterns = 0;
  std::vector<int> maxj(PAT_MAXITEMS + 1, 0);
  ScriptConsole console(script.typed);
  try {
    FILEIN(descending, leftfast, t, shortname, filename, ierr, dataform, nitems, poly, groups, ngrp, npatterns, maxj,
           /*MODE=*/1, noprompt);
  } catch (const InputEnded&) {
    return 0;
  }
  if (ierr) return 0;
  FUZZ_CHECK(nitems >= 1 && nitems <= PAT_MAXITEMS);
  FUZZ_CHECK(ngrp >= 1 && ngrp <= PAT_MAXGROUPS);
  // Polytomous data in a layout that cannot hold them (1 to 3) are passed
  // over unread, the count left at -1, its mark for "count them".
  FUZZ_CHECK(npatterns >= (poly ? -1 : 0) && npatterns <= PAT_MAXPATTERNS);
  FUZZ_CHECK(dataform >= 1 && dataform <= 6);
  FUZZ_CHECK(maxj.size() >= static_cast<std::size_t>(nitems) + 1);
  return 0;
}
