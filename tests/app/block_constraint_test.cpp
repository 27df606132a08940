// The permutation constraint kept in KEBO.STS for the data file the
// settings name is switched off only with one line saying why: where the
// offer of that file is declined, and where the file is refused at one of
// its lines; then the next analysis runs without it, and EXIT writes it
// off. Whole runs of the program in process with typed input.
#include "app/block_constraint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/main_program.h"
#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::text_of;


TEST(BlockConstraint, AConstraintKeptForTheOfferedFileIsSwitchedOffOnlyWithItsLine) {
  // Settings that name d.dat (2 variables) and constrain the permutations
  // by its variable 2.
  auto settings = [](bool constrained) {
    return testing::settings_file([constrained] {
      DATASET.DATANAME = "d.dat";
      DATASET.NRECREAD = 2;
      DATASET.NVARREAD = 2;
      MAINOPTS.CONSTRAIN = constrained;
      MAINOPTS.BLOCKVAR = 2;
    });
  };
  // d.dat as the settings knew it, and as it is refused: its first record's
  // group number 0 lies outside 1-99, so nothing of it would be kept.
  const std::string refused = "$NVAR:  2\nGroup Ego Alter A BLOCK\n0 1 2 1 1\n0 2 1 0 1\n";
  const std::string NOT_LOADED =
      " Permutations are no longer constrained within blocks: the data file it was chosen for, d.dat, was not loaded.";
  const std::string OTHER =
      " Permutations are no longer constrained within blocks: its block variable was chosen for another data file.";
  struct Case {
    const char* what;
    bool constrained;   // the settings keep the constraint
    std::string typed;  // from the offer of d.dat on (a load asks the count of cases first)
    std::string said;   // the line ("" for none)
  };
  const Case cases[] = {
      {"the offer declined", true, "n\n$NONE\nEXIT\n\n", NOT_LOADED},
      {"the offer declined by EXIT", true, "EXIT\n$NONE\nEXIT\n\n", NOT_LOADED},
      {"the offered file refused at its line", true, "\n\n$NONE\nEXIT\n\n", NOT_LOADED},
      {"another file typed at the offer", true, "other\n\n$NONE\nEXIT\n\n", OTHER},
      {"no constraint kept: the offer declined", false, "n\n$NONE\nEXIT\n\n", ""},
      {"no constraint kept: the file refused", false, "\n\n$NONE\nEXIT\n\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("block-offer");
    std::ofstream("KEBO.STS", std::ios::binary) << settings(c.constrained);
    std::ofstream("d.dat", std::ios::binary) << refused;
    std::ofstream("other.DAT", std::ios::binary) << refused;
    set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
    std::string screen;
    int status = -1;
    {
      ScriptConsole script(c.typed);
      status = run_program();
      screen = script.screen_text();
    }
    set_clock(std::nullopt);
    EXPECT_EQ(status, 0) << screen;
    const std::string log = text_of("KEBO 05-Mar-09--- 2-07 PM.log");
    for (const std::string* text : {static_cast<const std::string*>(&screen), &log}) {
      if (c.said.empty()) {
        EXPECT_EQ(text->find("no longer constrained"), std::string::npos) << *text;
      } else {
        EXPECT_EQ(testing::times_said(*text, c.said), 1) << *text;
      }
    }
    // As the README has it: switched off, and EXIT writes it off; a
    // constraint that was not kept stays off.
    std::istringstream written(text_of("KEBO.STS"));
    reset_all_options();
    EXPECT_EQ(read_settings(written).read, SettingsRead::Complete);
    EXPECT_FALSE(MAINOPTS.CONSTRAIN);
    reset_all_options();
  }
}

}  // namespace
}  // namespace kebo
