#include "app/main_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files/files.h"
#include "support/after_look.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

TEST(MainProgram, StopsWhenTheLogCannotBeCreated) {
  testing::TempFolder folder("nolog");
  fs::path gone = folder.path() / "gone";
  fs::create_directories(gone);
  fs::current_path(gone);
  fs::remove(gone);  // nothing can be created in a folder that no longer exists
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  int status = 0;
  std::vector<std::string> screen;
  {
    ScriptConsole script("never read\n");
    status = run_program();
    screen = script.screen_lines();
  }
  set_clock(std::nullopt);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_EQ(screen[0].substr(0, 37), " ERROR #185: Unable to open log file.");
  // The system's cause: the folder is gone.
  EXPECT_EQ(screen[1], " KEBO 05-Mar-09--- 2-07 PM.log cannot be made (No such file or directory).");
  EXPECT_EQ(screen[2], "  We're off to a bad start.....");  // and no banner
}

TEST(MainProgram, TheDataFileReadIsTheOneFoundWhereItsNameWasChosen) {
  // At each door the file is chosen on one look, and the load reads the
  // file that look found (two dyads), not one put at the name since (four).
  const std::string settings = testing::settings_file([] {
    DATASET.DATANAME = "d.dat";
    DATASET.NRECREAD = 0;  // no count of last use: the whole file is read
    DATASET.NVARREAD = 1;
  });
  struct Door {
    const char* what;
    bool settings;
    const char* typed;
  } doors[] = {{"the offer of the settings' file", true, "\n\nEXIT\n\n"},
               {"a name typed at the offer", true, "d\n\nEXIT\n\n"},
               {"the data-file question", false, "d.dat\n\nEXIT\n\n"}};
  for (const Door& d : doors) {
    SCOPED_TRACE(d.what);
    testing::TempFolder folder("door");
    std::ofstream("d.dat") << "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
    if (d.settings) std::ofstream("KEBO.STS") << settings;
    set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
    // Another program puts a file of its own at d.dat right after the look
    // that found it there.
    testing::ChangeAtLook replace("d.dat", [] {
      std::ofstream("other.dat") << "$NVAR:  1\n1 1 2 7\n1 2 1 8\n2 1 2 7\n2 2 1 8\n";
      std::rename("other.dat", "d.dat");
    });
    std::string screen;
    {
      ScriptConsole script(d.typed);
      EXPECT_EQ(run_program(), 0);
      screen = script.screen_text();
    }
    set_clock(std::nullopt);
    EXPECT_TRUE(replace.done());
    EXPECT_NE(screen.find(" KEBO read     2 dyads from  1 group of d.dat."), std::string::npos) << screen;
  }
}

TEST(MainProgram, MakeWritesWhereItJudgedTheName) {
  // MAKE judged TIE1.dat free on its one look; a file put there since is
  // another program's: it stays, and the line says so.
  testing::TempFolder folder("make");
  std::ofstream("d.dat") << "$NVAR:  1\nGroup Ego Alter tie\n1 1 2 1\n1 2 1 0\n";
  set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
  // Another program makes a file of its own at TIE1.dat right after MAKE's
  // last look at that name before its write: the second (the name itself,
  // then the names that differ from it only in letter case).
  testing::ChangeAtLook make_one("TIE1.dat", [] { std::ofstream("TIE1.dat") << "another program's\n"; }, 2);
  std::string screen;
  {
    ScriptConsole script("d.dat\n\nMAKE RAW\n\ntie\n\nEXIT\n\n");
    EXPECT_EQ(run_program(), 0);
    screen = script.screen_text();
  }
  set_clock(std::nullopt);
  ASSERT_TRUE(make_one.done()) << screen;
  std::ifstream in("TIE1.dat");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "another program's");
  EXPECT_EQ(screen.find("Raw matrix written to TIE1.dat"), std::string::npos) << screen;
  EXPECT_NE(screen.find("changed by another program"), std::string::npos) << screen;
}

TEST(MainProgram, ResultFilesWithAClaimedNameAreWrittenWhereTheClaimFoundItFree) {
  // DESCRIBE's chain lengths and STRUCTURE's results per group claim a free
  // name and write their records as the groups go: another program makes a
  // file of its own at that name right after the claim's look. That file
  // stays, and the lines say where the records went.
  const std::string stamp = " 05-Mar-09--- 2-07 PM";
  // The answers of STRUCTURE's D dialogue with "Do each group separately?"
  // and "write results to file" on, everything else kept.
  const std::string split_with_file = "D\n\ny\n\n\n\n\n\n\n\n\n\n\ny\n\n\n\n\n\n\n\n\n";
  struct Case {
    const char* what;
    std::string name, typed, kept;
  } cases[] = {
      {"DESCRIBE chain lengths", "KEBODESC" + stamp + ".DAT", "DESCRIBE\nC\n\nFRIEND\nX\n", "Chain lengths written"},
      {"STRUCTURE M per group", "FRIEND  " + stamp + ".col",
       "STRUCTUR\n" + split_with_file + "M\n\nFRIEND\nSAMESEX\nRT\nX\n", "Results per group written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder("claimed");
    std::ofstream("net.dat") << testing::session_data("pstar_net.dat");
    std::ofstream("kebo.mnu") << testing::session_data("pstar_kebo.mnu");
    set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
    testing::ChangeAtLook make_one(c.name, [&c] { std::ofstream(c.name) << "another program's\n"; });
    std::string screen;
    {
      ScriptConsole script("net.dat\n\n" + c.typed + "EXIT\n\nn\n");
      EXPECT_EQ(run_program(), 0);
      screen = script.screen_text();
    }
    set_clock(std::nullopt);
    ASSERT_TRUE(make_one.done()) << screen;
    EXPECT_EQ(testing::text_of(c.name), "another program's\n");
    EXPECT_EQ(screen.find(c.kept), std::string::npos) << screen;
    const std::string said = " Not saved: " + c.name + " was changed by another program during the save; the new text is in ";
    const std::size_t at = screen.find(said);
    ASSERT_NE(at, std::string::npos) << screen;
    // The records are whole where the line says they are.
    const std::size_t end = screen.find(".\n", at + said.size());
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(testing::text_of(screen.substr(at + said.size(), end - at - said.size())), "");
  }
}

}  // namespace
}  // namespace kebo
