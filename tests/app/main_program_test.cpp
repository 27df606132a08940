#include "app/main_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/console.h"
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
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0].substr(0, 37), " ERROR #185: Unable to open log file.");
  EXPECT_EQ(screen[1], "  We're off to a bad start.....");  // and no banner
}

}  // namespace
}  // namespace kebo
