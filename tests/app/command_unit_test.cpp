// The command unit's list of stores is whole: every global store of the
// program (a variable at namespace scope whose name is in capitals, the
// code's mark of a store) is either kept by the unit or on its short list of
// stores that every command using them makes again. A store added without
// a place in either makes this test fail, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "app/command_unit.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

// The stores defined in the sources: name -> the file that defines it.
std::map<std::string, std::string> defined_stores() {
  // A definition at namespace scope (the code does not indent inside a
  // namespace): a type, a name in capitals, perhaps an array's bounds and a
  // first value, and no parameter list. Constants are not stores.
  static const std::regex definition(
      R"(^(?:static\s+)?(?:thread_local\s+)?[A-Za-z_][\w:]*(?:<[^;()]*>)?\s+\*?([A-Z][A-Z0-9_]+)(?:\[[^\]]*\])*\s*(?:=[^;(]*|\{[^;]*\})?;)");
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(KEBO_SOURCE_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("const") || line.starts_with("static const") || line.starts_with("extern") ||
          line.starts_with("using") || line.starts_with("inline const"))
        continue;
      std::smatch m;
      if (std::regex_search(line, m, definition)) found[m[1]] = entry.path().filename().string();
    }
  }
  return found;
}

TEST(CommandUnit, EveryGlobalStoreIsKeptByTheUnitOrOnTheListOfStoresCommandsMakeAgain) {
  const std::map<std::string, std::string> found = defined_stores();
  // The scan finds the stores it must (a check of the scan itself).
  for (const char* known : {"DYADSTOR", "MAINOPTS", "PARTOPTS", "FINDMEM", "MAKEMEM", "PECKCOM", "LAST"})
    EXPECT_TRUE(found.contains(known)) << known;

  std::set<std::string> kept, left;
  for (std::string_view n : unit_store_names()) kept.emplace(n);
  for (std::string_view n : stores_left_alone()) left.emplace(n);
  for (const auto& [name, file] : found) {
    EXPECT_TRUE(kept.contains(name) || left.contains(name))
        << name << " (" << file << ") is a global store that the command unit neither keeps nor leaves with a reason";
  }
  // Each name of the two lists is a store of the sources, on one list only.
  for (const std::set<std::string>* list : {&kept, &left}) {
    for (const std::string& name : *list) {
      if (name == "structure_module()") continue;  // made at its first use, not at namespace scope
      EXPECT_TRUE(found.contains(name)) << name << " is listed but defined nowhere";
      EXPECT_FALSE(kept.contains(name) && left.contains(name)) << name;
    }
  }
}

}  // namespace
}  // namespace kebo
