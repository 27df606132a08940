// The command unit's list of stores is whole: every global store of the
// program (a variable at namespace scope whose name is in capitals, the
// code's mark of a store) is either kept by the unit or on its short list of
// stores that every command using them makes again. A store added without
// a place in either makes this test fail, naming it. A step of the settings
// alone keeps what the settings file holds, and no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/command_unit.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/finished_step.h"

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
      if (name == "KEBO.STS") continue;            // the settings file's values, members of the option groups
      EXPECT_TRUE(found.contains(name)) << name << " is listed but defined nowhere";
      EXPECT_FALSE(kept.contains(name) && left.contains(name)) << name;
    }
  }
}

// A value of a settings file's text changed: a logical turned, a whole
// number made one larger, any other number multiplied by FACTOR; each stays
// in the range its item takes.
std::string changed_value(const std::string& VALUE, double FACTOR) {
  if (VALUE == "T") return "F";
  if (VALUE == "F") return "T";
  if (std::regex_match(VALUE, std::regex("-?[0-9]+"))) return std::to_string(std::stoi(VALUE) + 1);
  std::ostringstream out;
  out.precision(17);
  out << FACTOR * std::stod(VALUE);
  return out.str();
}

// A settings file's text with every value but the data file's name (its first
// line) changed, its lines kept.
std::string changed_settings(const std::string& TEXT, double FACTOR) {
  std::istringstream in(TEXT);
  std::string line;
  std::getline(in, line);
  std::string out = "changed.dat\n";
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::string sep;
    for (std::string v; values >> v; sep = " ") out += sep + changed_value(v, FACTOR);
    out += "\n";
  }
  return out;
}

// The values of a settings file's text after its first line (the name's).
std::vector<std::string> values_of(const std::string& TEXT) {
  std::istringstream in(TEXT.substr(TEXT.find('\n') + 1));
  std::vector<std::string> values;
  for (std::string v; in >> v;) values.push_back(v);
  return values;
}

// The members of the option groups that the settings file does not hold,
// all set from one number.
void set_unsaved_members(int K) {
  DATAOPTS.FIXEFF = K % 2 == 1;
  DATAOPTS.FIRSTDY = K;
  DATAOPTS.LASTDY = K + 1;
  DATAOPTS.HIGHGP = K + 2;
  DATAOPTS.LOWGP = K + 3;
  MODOPTS.PAGELEN = 25 + K;
  GLMOPTS.LOGLIK = -K;
  SIMPOPTS.SIMPQUIET = K % 2 == 1;
}

// TEXT read as the start-up's first read takes it, the data set's facts too.
void read_text(const std::string& TEXT) {
  std::istringstream in(TEXT);
  const SettingsReading reading = read_settings(in);
  ASSERT_EQ(reading.read, SettingsRead::Complete) << TEXT;
  take_settings_facts(reading.facts);
}

std::string written() {
  std::ostringstream out;
  write_settings(out);
  return out.str();
}

void reset_settings() {
  reset_all_options();
  DATAOPTS.reset();
  DATASET.reset();
  MAIN.reset();
  BLOCK.reset();
}

// A command changes every setting and writes the settings file (a step of
// the settings alone), changes everything again and is stopped: the items of
// the file are as written, but for the data set's own (its name, counts and
// self-pair flag, which go with the data); the run's forms of two of them
// (the choice by name, the block variable by name) with them; every member
// of an option group that the file does not hold (the answer "Do fixed
// effects model?", the loader's place, the page length, the last
// log-likelihood, the p* module's quiet simplex) as before the command.
TEST(CommandUnit, ASettingsStepKeepsWhatTheSettingsFileHoldsAndNoMore) {
  reset_settings();
  const std::string text_a = written();
  const std::string text_b = changed_settings(text_a, 2.0);
  const std::string text_c = changed_settings(text_b, 0.5);
  // The premise: the file written after reading B holds its values, every
  // one of which differs from A's. (Some of C's are out of their range and
  // not taken: C need only differ from B.)
  read_text(text_b);
  ASSERT_EQ(values_of(written()), values_of(text_b));
  // What the file holds after the stop: the values of B, the data set's own of A.
  DATASET.reset();
  const std::string want = written();
  reset_settings();
  ASSERT_NE(want, text_a);

  set_unsaved_members(0);
  MAIN.BYNAME = true;
  BLOCK.NAME = "BLOCK_A";
  {
    CommandUnit unit;
    read_text(text_b);
    set_unsaved_members(1);
    MAIN.BYNAME = false;
    BLOCK.NAME = "BLOCK_B";
    step_finished(FinishedStep::Settings);
    read_text(text_c);
    set_unsaved_members(2);
    MAIN.BYNAME = true;
    BLOCK.NAME = "BLOCK_C";
    unit.put_back();
  }
  EXPECT_EQ(written(), want);
  EXPECT_FALSE(MAIN.BYNAME);
  EXPECT_EQ(BLOCK.NAME, "BLOCK_B");
  EXPECT_FALSE(DATAOPTS.FIXEFF);
  EXPECT_EQ(DATAOPTS.FIRSTDY, 0);
  EXPECT_EQ(DATAOPTS.LASTDY, 1);
  EXPECT_EQ(DATAOPTS.HIGHGP, 2);
  EXPECT_EQ(DATAOPTS.LOWGP, 3);
  EXPECT_EQ(MODOPTS.PAGELEN, 25);
  EXPECT_EQ(GLMOPTS.LOGLIK, 0.0);
  EXPECT_FALSE(SIMPOPTS.SIMPQUIET);
  reset_settings();
}

}  // namespace
}  // namespace kebo
