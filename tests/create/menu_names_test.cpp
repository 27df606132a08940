// A new effect or combination of the effects menu takes no name an entry
// of the menu has.
#include "create/menu_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/dialogue_memory.h"
#include "create/findname.h"
#include "create/menu_files.h"
#include "options.h"
#include "platform/console.h"
#include "support/file_text.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

std::string read_file(const std::string& name) { return testing::text_of(name); }

class MenuNames : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    FINDMEM.reset();
    // Two effects and a combination of them.
    menu_ = menu_record("RECIP", "Reciprocity", "$$T!") + "\n" + menu_record("TwoPath", "Two-paths", "$$$$*!") + "\n" +
            menu_record("RT", "Both", "%RECIP,TWOPATH") + "\n";
    std::ofstream("kebo.mnu") << menu_;
  }
  TempFolder folder{"menu_names"};
  std::string menu_;
};

// A is asked the effect's name again after a name the menu holds, in any
// letter case, and C the combination's; the record added has the free name
// typed last, and the menu's other records are as they were.
TEST_F(MenuNames, AddAndCombineRefuseANameTheMenuHoldsAndAskAgain) {
  const std::vector<std::string> vars = {"X"};
  struct Case {
    const char* what;
    bool combo;
    const char* typed;
    std::vector<std::string> refusals;  // screen and log lines, in order
    std::string record;                 // the record appended
  };
  const Case cases[] = {
      {"an effect named as an effect",
       false,
       "twopath\nTWOP\n$$\nT\nEND\nShared\n",
       {" The name twopath is that of effect 2 of kebo.mnu already; type another name for the new effect."},
       menu_record("TWOP", "Shared", "$$T!")},
      {"an effect named as a combination",
       false,
       "rt\nRT2\n$$\nEND\n\n",
       {" The name rt is that of combination 3 of kebo.mnu already; type another name for the new effect."},
       menu_record("RT2", "", "$$!")},
      // A combination named as one of its own effects would list itself.
      {"a combination named as an effect it combines",
       true,
       "RECIP\nRt\nBOTH\nrecip twopath\n\n",
       {" The name RECIP is that of effect 1 of kebo.mnu already; type another name for the new combination.",
        " The name Rt is that of combination 3 of kebo.mnu already; type another name for the new combination."},
       menu_record("BOTH", "", "%RECIP,TWOPATH")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("kebo.mnu") << menu_;
    ScriptConsole script(c.typed);
    bool ierr = true;
    MENUADD(ierr, 1, vars, c.combo);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(read_file("kebo.mnu"), menu_ + c.record + "\n");
    for (const std::string& line : c.refusals) {
      EXPECT_NE(script.screen_text().find(line + "\n"), std::string::npos) << line;
      EXPECT_NE(script.log_text().find(line + "\n"), std::string::npos) << line;
    }
  }
}

TEST(MenuNameRefusal, NamesTheEntryAndWhetherItIsAnEffectOrACombination) {
  MenuTables menu;
  menu.NMENU = 2;
  menu.PNAME[1] = "Recip   ";
  menu.CAPSMENU[1] = "RECIP   ";
  menu.PPROG[1] = "$$T!";
  menu.PNAME[2] = "RT      ";
  menu.CAPSMENU[2] = "RT      ";
  menu.PPROG[2] = "%RECIP";
  EXPECT_EQ(menu_name_refusal("recip", menu, "KEBO.MNU", "the new effect"),
            "The name recip is that of effect 1 of KEBO.MNU already; type another name for the new effect.");
  EXPECT_EQ(menu_name_refusal("RT", menu, "kebo.mnu", "the new combination"),
            "The name RT is that of combination 2 of kebo.mnu already; type another name for the new combination.");
  EXPECT_EQ(menu_name_refusal("RECIPR", menu, "kebo.mnu", "the new effect"), "");
}

}  // namespace
}  // namespace kebo::testing
