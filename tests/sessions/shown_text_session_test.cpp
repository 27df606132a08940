// Texts taken from files and shown: a variable's name of the data file's
// names line, an effect's name and label of kebo.mnu, the settings file's
// data-file name, the names file's name. Control characters in them (the
// escape that begins a terminal's colour or title sequence, the bell, the
// NUL bytes of a UTF-16 file) are shown as \xNN, on the screen and in the
// log, so that none reaches the terminal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::string RECORDS =
    "1 1 2 1 5\n1 1 3 0 0\n1 2 1 1 4\n1 2 3 1 3\n1 3 1 1 2\n1 3 2 0 1\n"
    "2 4 5 1 6\n2 4 6 0 1\n2 4 7 1 2\n2 5 4 1 5\n2 5 6 1 4\n2 5 7 0 0\n"
    "2 6 4 0 0\n2 6 5 1 3\n2 6 7 1 7\n2 7 4 0 1\n2 7 5 0 1\n2 7 6 1 6\n";
const std::string FRIENDS = "$NVAR:  2\nGroup Ego Alter friend talk\n" + RECORDS;

// A record of a menu file: name (8), label (45), program.
std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}

// TEXT as a UTF-16 (little-endian) file holds it: a NUL after each ASCII byte.
std::string utf16(const std::string& TEXT) {
  std::string out;
  for (char c : TEXT) {
    out += c;
    out += '\0';
  }
  return out;
}

struct Row {
  std::string what;
  std::map<std::string, std::string> files;
  std::string input;
  std::vector<std::string> lines;  // shown whole, on the screen and in the log
  // No control character at all on the screen or in the log (false where
  // the same text reaches them through a door this table does not test: a
  // name typed, echoed in the log).
  bool clean = true;
  std::vector<std::string> screen{};  // lines shown whole on the screen (a listing the log only notes)
};

bool holds_control(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) return true;
  }
  return false;
}

TEST(ShownText, ControlCharactersFromFilesAreShownEscaped) {
  const std::string ESC = "\x1b";
  const std::vector<Row> rows = {
      {"a variable's name holding a colour sequence, and LIST",
       {{"d.dat", "$NVAR:  2\nGroup Ego Alter " + ESC + "[31mfriend talk\n" + RECORDS}},
       "d.dat\n\nLIST\nEXIT\n\n",
       {" Variable 1's name \\x1B[31mfriend holds control characters, which no list of names can match as typed; "
        "it is called _[31MFRI."}},
      {"a variable's name holding a title sequence ended by a bell",
       {{"d.dat", "$NVAR:  2\nGroup Ego Alter friend " + ESC + "]0;owned\atalk\n" + RECORDS}},
       "d.dat\n\nLIST\nEXIT\n\n",
       {" Variable 2's name \\x1B]0;owned\\x07talk holds control characters, which no list of names can match as "
        "typed; it is called _]0;OWNE."}},
      {"an effect's label holding a colour sequence and a bell, STRUCTURE L",
       {{"d.dat", FRIENDS},
        {"kebo.mnu", menu_record("RECIP", "Reciprocated " + ESC + "[31mtie\a", "$$T!") +
                         menu_record("TWOPATH", "Two-paths", "$$D*!")}},
       "d.dat\n\nSTRUCTUR\nL\nX\nEXIT\n\n",
       {"RECIP     Reciprocated \\x1B[31mtie\\x07", "TWOPATH   Two-paths"}},
      {"an effect's name holding a bell, STRUCTURE L",
       {{"d.dat", FRIENDS}, {"kebo.mnu", menu_record("TW\aO", "Two-paths", "$$D*!")}},
       "d.dat\n\nSTRUCTUR\nL\nX\nEXIT\n\n",
       {"TW\\x07O   Two-paths"}},
      {"a menu file written as UTF-16, STRUCTURE L",
       {{"d.dat", FRIENDS}, {"kebo.mnu", utf16("RECIPRO\n")}},
       "d.dat\n\nSTRUCTUR\nL\nX\nEXIT\n\n",
       {"R\\x00E\\x00C\\x00I\\x00P\\x00R\\x00O\\x00"}},
      {"an effect's name holding a bell, listed ($LIST) at STRUCTURE S",
       {{"d.dat", FRIENDS},
        {"kebo.mnu", menu_record("RECIP", "Reciprocated tie", "$$T!") + menu_record("TW\aO", "Two-paths", "$$D*!")}},
       "d.dat\n\nSTRUCTUR\nS\n$LIST\n\nX\nEXIT\n\n",
       {}, /*clean=*/true, /*screen=*/{"TW\\x07O"}},
      {"the settings file's data-file name holding a colour sequence",
       {{"d.dat", FRIENDS}, {"KEBO.STS", settings_file([&] { DATASET.DATANAME = ESC + "[31md.dat"; })}},
       "$NONE\nEXIT\n\n",
       {" Item 1 of KEBO.STS, the data file's name, holds control characters: \\x1B[31md.dat; it is not taken as a "
        "data file's name."}},
      {"the names file's name, its data file's name holding a colour sequence",
       {{"n" + ESC + "[31m.dat", FRIENDS}, {"n" + ESC + "[31m.NAM", "1 1 " + std::string(600, 'x') + "\n"}},
       "n" + ESC + "[31m.dat\n\nEXIT\n\n",
       {" Line 1 of n\\x1B[31m.NAM is longer than 500 characters; it cannot be read."},
       /*clean=*/false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Session s;
    s.files = row.files;
    s.input = row.input;
    const SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string log = r.log();
    for (const std::string& line : row.lines) {
      EXPECT_TRUE(has_blocks(r.screen, {{line}})) << r.screen;
      EXPECT_TRUE(has_blocks(log, {{line}})) << log;
    }
    for (const std::string& line : row.screen) EXPECT_TRUE(has_blocks(r.screen, {{line}})) << r.screen;
    if (row.clean) {
      EXPECT_FALSE(holds_control(r.screen)) << r.screen;
      EXPECT_FALSE(holds_control(log)) << log;
    }
  }
}

}  // namespace
}  // namespace kebo::testing
