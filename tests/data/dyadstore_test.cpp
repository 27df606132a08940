#include "data/dyadstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kebo_limits.h"
#include "platform/text_tokens.h"

namespace kebo {
namespace {

// Whether TEXT holds a byte a terminal could take as a control: an ASCII
// control (0-31, 127) or any byte beyond ASCII (a C1 control is two of them).
bool holds_raw_control(const std::string& TEXT) {
  return std::any_of(TEXT.begin(), TEXT.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Header names drawn at random, as files of other programs hold them: letters
// and digits, the escape of a colour or title sequence, a bell, a NUL (of a
// UTF-16 file), a TAB, a comma, a "$", a UTF-8 letter, a C1 control, a byte
// of another encoding. For each set of names the load's names: at most 8
// characters, none with a control character or a byte beyond ASCII, unique
// case aside; each name whose first 8 characters hold a control character is
// renamed with a line; no line holds a control character, and each shows
// the name as read, escaped.
void check_family(unsigned seed, int sets) {
  std::mt19937 random(seed);
  const std::vector<std::string> pieces = {"a",    "B",    "z",  "7",  "_",  "friend", "talk", "\x1b[31m", "\x1b]0;t\a",
                                           "\a",   std::string(1, '\0'), "\t", ",", "$", "\xC3\xB6", "\xC2\x9B", "\xF6",
                                           "[",    "]",    "exit", "\x7F", "\\"};
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int set = 0; set < sets; ++set) {
    const int n = draw(1, 6);
    std::vector<std::string> read(static_cast<std::size_t>(n) + 1), names(read.size());
    for (int v = 1; v <= n; ++v) {
      std::string name;
      const int parts = draw(1, 4);
      for (int k = 0; k < parts; ++k) name += pieces[static_cast<std::size_t>(draw(0, static_cast<int>(pieces.size()) - 1))];
      read[static_cast<std::size_t>(v)] = name;
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ", set " + std::to_string(set) + ": " + shown_escaped([&] {
                   std::string all;
                   for (int v = 1; v <= n; ++v) all += read[static_cast<std::size_t>(v)] + " | ";
                   return all;
                 }()));
    const std::vector<NameChange> changes = unique_names(read.data(), n, names.data());
    std::set<std::string> seen;
    for (int v = 1; v <= n; ++v) {
      const std::string& name = names[static_cast<std::size_t>(v)];
      EXPECT_FALSE(name.empty());
      EXPECT_LE(name.size(), static_cast<std::size_t>(NAMELEN));
      EXPECT_FALSE(holds_raw_control(name)) << shown_escaped(name);
      EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
          << shown_escaped(name);
      EXPECT_TRUE(seen.insert(upper(name)).second) << name;
      const std::string& as_read = read[static_cast<std::size_t>(v)];
      const std::string first8 = as_read.substr(0, std::min<std::size_t>(as_read.size(), NAMELEN));
      const bool control = holds_raw_control(first8);
      const auto change = std::find_if(changes.begin(), changes.end(), [v](const NameChange& c) { return c.V == v; });
      if (control) {
        EXPECT_NE(change, changes.end()) << "variable " << v << " kept a name with a control character";
      }
    }
    for (const NameChange& c : changes) {
      const std::string line = name_change_line(c);
      EXPECT_FALSE(holds_raw_control(line)) << shown_escaped(line);
      EXPECT_FALSE(has_control_characters(line)) << shown_escaped(line);
      EXPECT_NE(line.find("'s name " + shown_escaped(c.READ) + " "), std::string::npos) << shown_escaped(line);
    }
  }
}

TEST(LoadedNames, HeaderNamesDrawnAtRandomLeaveNoControlCharacterInTheStoreOrTheLines) { check_family(9103, 400); }

// A second family, drawn after the code was final.
TEST(LoadedNames, ASecondFamilyOfHeaderNames) { check_family(57211, 400); }

// The records past a stop are packed, 8 bytes each: every record reads
// back as it was put, those at the edges of what fits packed and those
// beyond them (kept whole aside) alike, in their order.
TEST(LoadedFile, RecordsPastAStopReadBackAsPut) {
  const std::vector<FileRecord> records = {
      {1, 1, 2, 3},          {99, 10000, 9999, 1142401}, {127, 16383, 16383, 536870911},  // fit packed
      {1, 0, 0, 0},          {128, 1, 2, 3},             {0, 1, 2, 3},                    // group 0 or above 127
      {5, -1, 2, 7},         {5, 2, 16384, 8},           {5, 20000, -300, 9},             // persons that do not fit
      {6, 1, 2, 536870912},  {6, 1, 2, -1},              {7, 3, 4, 2147483647},           // lines that do not fit
      {-2, -2, -2, -2},      {8, 8, 8, 10},
  };
  const PastList list(records);
  ASSERT_EQ(list.size(), records.size());
  for (std::size_t k = 0; k < records.size(); ++k) EXPECT_EQ(list[k], records[k]) << k;
  EXPECT_EQ(list, records);
  EXPECT_EQ(list.back(), (FileRecord{8, 8, 8, 10}));
  std::vector<FileRecord> walked(list.begin(), list.end());
  EXPECT_EQ(walked, records);
}

// The records past a stop are one list, however often the data set's
// picture of its file is copied (a load's saved facts, a command's saved
// stores): a copy reads the same records from the same place, and a
// picture replaced or cleared leaves its copies theirs.
TEST(LoadedFile, CopiesShareTheRecordsPastAStop) {
  LoadedFile a;
  a.PAST = std::vector<FileRecord>{{1, 2, 3, 4}, {2, 5, 6, 9}};
  const LoadedFile b = a;
  EXPECT_EQ(&b.PAST.list(), &a.PAST.list());
  ASSERT_EQ(b.PAST.size(), 2u);
  EXPECT_EQ(b.PAST[1], (FileRecord{2, 5, 6, 9}));
  a.clear();
  EXPECT_TRUE(a.PAST.empty());
  EXPECT_FALSE(a.cut());
  EXPECT_EQ(b.PAST.list(), (std::vector<FileRecord>{{1, 2, 3, 4}, {2, 5, 6, 9}}));
  EXPECT_TRUE(b.cut());

  DATASET.LOADED.PAST = std::vector<FileRecord>{{3, 7, 8, 12}};
  DataFileFacts facts = data_file_facts();
  EXPECT_EQ(&facts.LOADED.PAST.list(), &DATASET.LOADED.PAST.list());
  DATASET.LOADED.clear();
  put_data_file_facts(std::move(facts));
  EXPECT_EQ(DATASET.LOADED.PAST.list(), (std::vector<FileRecord>{{3, 7, 8, 12}}));
  DATASET.LOADED.clear();
}

}  // namespace
}  // namespace kebo
