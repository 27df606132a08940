#include "data/logfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

DateTime at(int hour, int minute) { return DateTime{2009, 3, 5, hour, minute, 0, 0}; }

TEST(LogFile, NamesFollowTheTwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* name;
  };
  const Case cases[] = {
      {14, 7, "KEBO 05-Mar-09--- 2-07 PM.log"},  {12, 5, "KEBO 05-Mar-09---12-05 PM.log"},
      {0, 5, "KEBO 05-Mar-09--- 0-05 AM.log"},   {13, 45, "KEBO 05-Mar-09--- 1-45 PM.log"},
      {11, 59, "KEBO 05-Mar-09---11-59 AM.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(log_file_name("KEBO", at(c.hour, c.minute)), c.name);
  }
  EXPECT_EQ(log_file_name("KEBO", DateTime{2010, 12, 31, 9, 0, 0, 0}), "KEBO 31-Dec-10--- 9-00 AM.log");
  EXPECT_EQ(output_file_name("fake", "net", at(14, 7)), "fake     05-Mar-09--- 2-07 PM.net");
  EXPECT_EQ(output_file_name("KEBODESC", "DAT", at(0, 30)), "KEBODESC 05-Mar-09--- 0-30 AM.DAT");
}

// Runs each test in a fresh current folder with the clock pinned.
class LogFileInFolder : public ::testing::Test {
 protected:
  void SetUp() override { set_clock(at(14, 7)); }
  void TearDown() override { set_clock(std::nullopt); }
  static std::string read(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::TempFolder folder_{"log"};
};

TEST_F(LogFileInFolder, OpenLogWritesTheHeaderAndKeepsTheLogAttached) {
  ScriptConsole script;
  bool ierr = true;
  OPENLOG("KEBO", ierr);
  EXPECT_FALSE(ierr);
  con().log("a line");
  con().close_log();
  EXPECT_EQ(read("KEBO 05-Mar-09--- 2-07 PM.log"),
            "  Logfile for KEBO program.\n"
            " DATE :  Mar 05, 2009\n"
            " TIME :       2:07PM\n"
            "a line\n");
}

TEST_F(LogFileInFolder, ALaterRunInTheSameMinuteKeepsTheEarlierLog) {
  std::ofstream("KEBO 05-Mar-09--- 2-07 PM.log") << "earlier run\n";
  for (int i = 1; i <= 9; ++i) std::ofstream("KEBO 05-Mar-09--- 2-07 P" + std::to_string(i) + ".log") << i;
  ScriptConsole script;
  bool ierr = false;
  OPENLOG("KEBO", ierr);
  ASSERT_FALSE(ierr);
  con().close_log();
  EXPECT_EQ(read("KEBO 05-Mar-09--- 2-07 PM.log"), "earlier run\n");
  EXPECT_TRUE(fs::exists("KEBO 05-Mar-09--- 2-07 10.log"));
}

TEST_F(LogFileInFolder, LogThatCannotBeCreatedIsError185) {
  fs::current_path(folder_.previous());
  fs::path gone = folder_.path() / "gone";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);  // the current folder no longer exists: nothing can be created in it
  ScriptConsole script;
  bool ierr = false;
  OPENLOG("KEBO", ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(script.screen_lines().at(0).substr(0, 37), " ERROR #185: Unable to open log file.");
}

TEST_F(LogFileInFolder, OutputNamesAreMadeUniqueFromTheMOfAmOrPm) {
  ScriptConsole script;
  std::ofstream unit;
  std::string name;
  EXPECT_TRUE(OPENNONLOG("KEBODESC", "DAT", unit, name, /*OPENIT=*/false, /*UNIQUE=*/true));
  EXPECT_EQ(name, "KEBODESC 05-Mar-09--- 2-07 PM.DAT");
  EXPECT_FALSE(fs::exists(name));  // not opened

  std::ofstream(name) << "first";
  EXPECT_TRUE(OPENNONLOG("KEBODESC", "DAT", unit, name, true, true));
  EXPECT_EQ(name, "KEBODESC 05-Mar-09--- 2-07 P1.DAT");
  unit << "second";
  unit.close();
  EXPECT_EQ(read("KEBODESC 05-Mar-09--- 2-07 PM.DAT"), "first");
  EXPECT_EQ(read(name), "second");

  // Without UNIQUE an existing file is replaced.
  EXPECT_TRUE(OPENNONLOG("KEBODESC", "DAT", unit, name, true, false));
  EXPECT_EQ(name, "KEBODESC 05-Mar-09--- 2-07 PM.DAT");
  unit.close();
  EXPECT_EQ(read(name), "");
}

TEST_F(LogFileInFolder, CounterGrowsLeftwardsUntilItWouldPassItsLimit) {
  std::string name = "ABCDEFGHIJ";
  std::ofstream("ABCDEFGHIJ");
  std::ofstream("ABCDEFGH1J");
  for (int i = 2; i <= 9; ++i) std::ofstream("ABCDEFGH" + std::to_string(i) + "J");
  EXPECT_EQ(find_free_name(name, /*end=*/9, /*leftmost=*/8), NameSearch::Free);
  EXPECT_EQ(name, "ABCDEFG10J");

  std::string full = "ABCDEFGHIJ";
  EXPECT_EQ(find_free_name(full, 9, 9), NameSearch::TooMany);  // 1 to 9 taken, 10 would start at 8
}

}  // namespace
}  // namespace kebo
