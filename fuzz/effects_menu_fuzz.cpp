// The effects menu file kebo.mnu on any bytes: MENUIN must read it into the
// tables within their bounds (at most 100 entries, fields of 8, 45 and 255
// characters), and the effects it names must be built on the small data set
// as STRUCTURE and QAP build them (combinations expanded, each effect's
// program run over the groups, its menu references read from the same file):
// a run ends with a new variable or with none, never with an escape, and the
// store keeps its shape.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "create/addstruct.h"
#include "create/menu_files.h"
#include "create/menu_tables.h"
#include "create/runprog.h"
#include "data/dyadstore.h"
#include "fuzz_support.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace {

using namespace kebo;

constexpr int MOST_RUNS = 6;  // effects built per input, to keep each input quick

// Reads kebo.mnu as the fuzzer wrote it and builds every effect it names (at
// most MOST_RUNS), checking the tables and the store's shape.
void run_effects(int nvars, int ndyads) {
  DyadStor& st = DYADSTOR;
  MenuTables T;
  bool ierr = false;
  {
    std::fstream unit(EFFECTS_MENU, std::ios::in);
    MENUIN(T, unit, ierr, /*QUIET=*/false);
  }
  FUZZ_CHECK(T.NMENU >= 0 && T.NMENU <= MAXMENU);
  for (int i = 1; i <= T.NMENU; ++i) {
    const auto k = static_cast<std::size_t>(i);
    FUZZ_CHECK(T.PNAME[k].size() == NAMELEN && T.CAPSMENU[k].size() == NAMELEN);
    FUZZ_CHECK(T.PLABEL[k].size() == LABELLEN);
    FUZZ_CHECK(T.PPROG[k].size() == MENU_RECORD - MENU_PROGRAM_AT + 1);
  }
  if (ierr) return;

  // Every effect chosen, as a user may choose them all.
  EffectBuilder W;
  for (int i = 1; i <= T.NMENU; ++i) W.MENUDO[static_cast<std::size_t>(i)] = true;
  bool varprev = true;
  EffectPlan plan;
  expand_combinations(W, T, NAMELEN, varprev, plan);
  FUZZ_CHECK(plan.NEFFECTS >= 0 && plan.NEFFECTS <= MAXMENU);

  std::array<bool, MAXGROUPS + 1> groups{};
  groups[1] = groups[2] = true;
  const std::string base = st.CAPSNAME[1];
  int runs = 0;
  for (int i = 1; i <= T.NMENU && runs < MOST_RUNS; ++i) {
    if (!W.MENUDO[static_cast<std::size_t>(i)]) continue;
    ++runs;
    std::string prog = T.PPROG[static_cast<std::size_t>(i)];
    bool failed = false;
    EXECUTE(prog, failed, base, groups.data(), /*DEBUG=*/false, /*ZEROMISS=*/false);
    FUZZ_CHECK(st.NDYADS == ndyads);
    FUZZ_CHECK(st.NVARS == (failed ? nvars : nvars + 1));
    st.NVARS = nvars;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kebo::fuzz::prepare();
  static const bool loaded = (kebo::fuzz::load_fixture(), true);
  (void)loaded;
  DyadStor& st = DYADSTOR;
  const int nvars = st.NVARS;
  const int ndyads = st.NDYADS;

  kebo::fuzz::write_file(EFFECTS_MENU, std::string_view(reinterpret_cast<const char*>(data), size));
  ScriptConsole script;
  try {
    run_effects(nvars, ndyads);
  } catch (const InputEnded&) {
    // Reading the menu, expanding a combination (a "$LIST" in its list waits
    // for a line at each page) or a lookup asked the user, and nothing is
    // typed here: the program's run would end at this point, as the dialogue
    // ends at the end of input, so what the store holds no longer counts.
    st.NVARS = nvars;
  }
  return 0;
}
