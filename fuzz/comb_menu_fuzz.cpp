// The combinations menu file comb.mnu on any bytes: MENUIN must read it into
// the tables within their bounds, and each combination must split, as QAP
// splits it, into the names of the data's variables it holds (each one of
// them) and the names it holds that are no variable.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/qap_command.h"
#include "create/menu_files.h"
#include "create/menu_tables.h"
#include "data/dyadstore.h"
#include "fuzz_support.h"
#include "kebo_limits.h"
#include "platform/console.h"
#include "platform/text_tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kebo;
  kebo::fuzz::prepare();
  static const bool loaded = (kebo::fuzz::load_fixture(), true);
  (void)loaded;
  const DyadStor& st = DYADSTOR;

  kebo::fuzz::write_file(COMBINATIONS_MENU, std::string_view(reinterpret_cast<const char*>(data), size));
  ScriptConsole script;
  MenuTables T;
  bool ierr = false;
  {
    std::fstream unit(COMBINATIONS_MENU, std::ios::in);
    MENUIN(T, unit, ierr, /*QUIET=*/false);
  }
  FUZZ_CHECK(T.NMENU >= 0 && T.NMENU <= MAXMENU);
  if (ierr) return 0;

  const std::span<const std::string> names(st.CAPSNAME.data() + 1, static_cast<std::size_t>(st.NVARS));
  for (int i = 1; i <= T.NMENU; ++i) {
    const auto k = static_cast<std::size_t>(i);
    FUZZ_CHECK(T.PNAME[k].size() == NAMELEN && T.PPROG[k].size() == MENU_RECORD - MENU_PROGRAM_AT + 1);
    std::string known;
    std::vector<std::string> unknown;
    split_combination(T.PPROG[k], names, st.NVARS, known, unknown);
    // Each known word is a variable's name.
    std::size_t at = 0;
    while ((at = known.find_first_not_of(' ', at)) != std::string::npos) {
      std::size_t end = known.find(' ', at);
      if (end == std::string::npos) end = known.size();
      std::string word = upper(known.substr(at, end - at));
      while (!word.empty() && word.back() == '*') word.pop_back();
      bool found = false;
      for (const std::string& n : names) found = found || upper(trimmed(n)).substr(0, NAMELEN) == word;
      FUZZ_CHECK(found);
      at = end;
    }
  }
  return 0;
}
