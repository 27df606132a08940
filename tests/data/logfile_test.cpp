/*
 * Tests how log and output files are named from a program word and the time, and how a new file is
 * made without touching what already bears its name. The naming functions are checked first on
 * their own, with the time passed in; the remaining tests work in a temporary folder with the
 * clock pinned, so each expected name can be written out in full. OPENLOG is then run against
 * names that are taken, a folder that is gone and a shortage of descriptors, and the log is read
 * back after close_log. The counter that finds the next free name is also driven directly through
 * make_free_file, once from many threads at one moment.
 */
#include "data/logfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/files/new_file.h"
#include "support/few_descriptors.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

// Fixes the day at 5 March 2009 and the seconds at zero, which is why nearly all expected names
// carry 05-Mar-09 and differ only in the time.
DateTime at(int hour, int minute) { return DateTime{2009, 3, 5, hour, minute, 0, 0}; }

TEST(LogFile, NamesFollowTheTwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* name;
  };
  // Hours from 13 on lose 12 (14 gives 2, 13 gives 1) and 12 stays 12 PM, but the hour after
  // midnight is written 0, not 12. The hour is blank-padded to two places and the minute
  // zero-padded, so all the stamps have one length.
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
  // The word is filled to eight places and one blank follows, so the four letters of "fake" have
  // five blanks after them. log_file_name does not pad: KEBO is followed by a single blank.
  EXPECT_EQ(output_file_name("fake", "net", at(14, 7)), "fake     05-Mar-09--- 2-07 PM.net");
  EXPECT_EQ(output_file_name("KEBODESC", "DAT", at(0, 30)), "KEBODESC 05-Mar-09--- 0-30 AM.DAT");
}

// Runs each test in a fresh current folder with the clock pinned.
class LogFileInFolder : public ::testing::Test {
 protected:
  // OPENLOG is given no time, so the pinned clock is what makes its name predictable; 14:07 gives
  // "2-07 PM". The pin is not tied to the fixture's lifetime, hence the release in TearDown.
  void SetUp() override { set_clock(at(14, 7)); }
  void TearDown() override { set_clock(std::nullopt); }
  static std::string read(const std::string& name) { return testing::text_of(name); }
  testing::TempFolder folder_{"log"};
};

TEST_F(LogFileInFolder, OpenLogWritesTheHeaderAndKeepsTheLogAttached) {
  ScriptConsole script;
  // Starts as true so that the check after the call shows OPENLOG clears it; tests that expect a
  // failure start from false for the same reason.
  bool ierr = true;
  std::string name;
  OPENLOG("KEBO", ierr, name);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(name, "KEBO 05-Mar-09--- 2-07 PM.log");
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
  // Takes P1 to P9 as well. The counter first replaces the M alone; at 10 it needs two places and
  // replaces the P too, which gives "2-07 10.log".
  for (int i = 1; i <= 9; ++i) std::ofstream("KEBO 05-Mar-09--- 2-07 P" + std::to_string(i) + ".log") << i;
  ScriptConsole script;
  bool ierr = false;
  std::string name;
  OPENLOG("KEBO", ierr, name);
  ASSERT_FALSE(ierr);
  con().close_log();
  EXPECT_EQ(read("KEBO 05-Mar-09--- 2-07 PM.log"), "earlier run\n");
  EXPECT_EQ(name, "KEBO 05-Mar-09--- 2-07 10.log");
  EXPECT_TRUE(fs::exists(name));
}

TEST_F(LogFileInFolder, WhatBearsTheLogNameIsNeverOpenedFollowedOrTruncated) {
  // Each obstacle at the first name: the log takes the next name, and the
  // obstacle (and what a link leads to) is as it was.
  const std::string first = "KEBO 05-Mar-09--- 2-07 PM.log";
  const fs::path outside = folder_.path() / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"an earlier run's log", [&] { std::ofstream(first) << "earlier run\n"; },
       [&] { EXPECT_EQ(read(first), "earlier run\n"); }},
      {"a link to a file elsewhere",
       [&] {
         std::ofstream(outside / "mine.txt") << "the user's own\n";
         // A plain open for writing would go through this link and empty mine.txt, so the check
         // looks at both the link and the text behind it.
         fs::create_symlink(outside / "mine.txt", first);
       },
       [&] {
         EXPECT_TRUE(fs::is_symlink(first));
         EXPECT_EQ(read((outside / "mine.txt").string()), "the user's own\n");
       }},
      {"a link that leads nowhere", [&] { fs::create_symlink(outside / "gone.log", first); },
       [&] {
         EXPECT_TRUE(fs::is_symlink(first));
         // Opening a dangling link with leave to create would make its target, so the target must
         // still be absent.
         EXPECT_FALSE(fs::exists(outside / "gone.log"));
       }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(first.c_str(), 0600), 0); }, [&] { EXPECT_TRUE(fs::is_fifo(first)); }},
      {"a folder", [&] { fs::create_directory(first); }, [&] { EXPECT_TRUE(fs::is_empty(first)); }},
  };
  // The lambdas above only run inside the loop, so it is enough that this folder exists by now.
  fs::create_directory(outside);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    {
      ScriptConsole script;
      bool ierr = true;
      std::string name;
      alarm(30);  // a log opened on the FIFO would block: end the test rather than hang it
      OPENLOG("KEBO", ierr, name);
      alarm(0);
      ASSERT_FALSE(ierr);
      EXPECT_EQ(name, "KEBO 05-Mar-09--- 2-07 P1.log");
      con().log("this run");
      con().close_log();
      // A taken name is no error: the search moves on without a word on the screen.
      EXPECT_TRUE(script.screen_text().empty());
      EXPECT_TRUE(read(name).ends_with(" TIME :       2:07PM\nthis run\n"));
      // Frees the P1 name, since each case expects to be given it again.
      fs::remove(name);
    }
    c.check();
    // Removes the obstacle itself, for a link not what it leads to, so that the next case can put
    // its own at the same name.
    fs::remove(first);
  }
}

TEST_F(LogFileInFolder, TwoLogsOpenedInTheSameMinuteGetTwoNames) {
  // One after the other, through OPENLOG.
  std::string names[2];
  for (int run = 0; run < 2; ++run) {
    ScriptConsole script;
    bool ierr = true;
    OPENLOG("KEBO", ierr, names[run]);
    ASSERT_FALSE(ierr);
    con().log("run " + std::to_string(run));
    con().close_log();
  }
  EXPECT_EQ(names[0], "KEBO 05-Mar-09--- 2-07 PM.log");
  EXPECT_EQ(names[1], "KEBO 05-Mar-09--- 2-07 P1.log");
  EXPECT_TRUE(read(names[0]).ends_with("\nrun 0\n"));
  EXPECT_TRUE(read(names[1]).ends_with("\nrun 1\n"));

  // At one moment: many makers of the same name, each gets a file of its own
  // and finds its own text in it.
  constexpr int MAKERS = 16;
  // Sized before the threads start, so the vectors never reallocate and each thread writes only
  // its own element; no lock is needed. The results are read after the joins.
  std::vector<std::string> made(MAKERS);
  std::vector<NameSearch> found(MAKERS);
  {
    std::vector<std::thread> makers;
    for (int k = 0; k < MAKERS; ++k) {
      // k is captured by value because the loop goes on changing it while the threads run.
      makers.emplace_back([&, k] {
        NewFile file;
        made[static_cast<std::size_t>(k)] = "race PM.log";
        found[static_cast<std::size_t>(k)] = make_free_file(made[static_cast<std::size_t>(k)], /*end=*/7,
                                                            /*leftmost=*/6, file);
        file << "maker " << k << "\n";
        file.close();
      });
    }
    for (std::thread& t : makers) t.join();
  }
  std::set<std::string> distinct;
  for (int k = 0; k < MAKERS; ++k) {
    SCOPED_TRACE(k);
    const std::size_t i = static_cast<std::size_t>(k);
    EXPECT_EQ(found[i], NameSearch::Free);
    distinct.insert(made[i]);
    EXPECT_EQ(read(made[i]), "maker " + std::to_string(k) + "\n");
  }
  // Sixteen makers use PM, P1 to P9 and 10 to 15, which is 1 + 9 + 6 names. A full set with 15 as
  // its last name means none was shared and none skipped.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(MAKERS));
  EXPECT_EQ(distinct.count("race PM.log"), 1u);
  EXPECT_EQ(distinct.count("race P1.log"), 1u);
  EXPECT_EQ(distinct.count("race 15.log"), 1u);
}

TEST_F(LogFileInFolder, LogThatCannotBeCreatedIsError185) {
  fs::current_path(folder_.previous());
  fs::path gone = folder_.path() / "gone";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);  // the current folder no longer exists: nothing can be created in it
  ScriptConsole script;
  bool ierr = false;
  std::string name;
  OPENLOG("KEBO", ierr, name);
  EXPECT_TRUE(ierr);
  // Only the first 37 characters, the length of the expected text, are compared; the rest of the
  // line is left open.
  EXPECT_EQ(script.screen_lines().at(0).substr(0, 37), " ERROR #185: Unable to open log file.");
  // The system's cause follows: the folder is gone.
  EXPECT_EQ(script.screen_lines().at(1), " KEBO 05-Mar-09--- 2-07 PM.log cannot be made (No such file or directory).");
}

TEST_F(LogFileInFolder, TheLogIsMadeWithOneDescriptorAndWithoutOneSaysSo) {
  // The log is made first of all in a run, when the run may hold few
  // descriptors: one free is enough (the current folder is held by the
  // process itself); with none, error 185 and the system's cause.
  {
    ScriptConsole warm;  // once with descriptors, so that the sanitizers' checks need none later
    bool ierr = true;
    std::string name;
    OPENLOG("WARM", ierr, name);
    ASSERT_FALSE(ierr);
    con().close_log();
  }
  // Zero comes first: had the failed attempt left a file behind, the pass with one descriptor
  // would be given P1 instead of PM.
  for (const int free : {0, 1}) {
    SCOPED_TRACE(std::to_string(free) + " descriptor(s) free");
    ScriptConsole script;
    bool ierr = false;
    std::string name;
    {
      // The inner block gives the descriptors back before the checks, because reading the log
      // needs one.
      testing::FewDescriptors few(free);
      OPENLOG("KEBO", ierr, name);
      con().close_log();
    }
    if (free == 0) {
      EXPECT_TRUE(ierr);
      // The first line is compared with itself here, so this checks that there are exactly two
      // lines and what the second says; the first line's wording is checked next.
      EXPECT_EQ(script.screen_lines(),
                (std::vector<std::string>{script.screen_lines().at(0),
                                          " KEBO 05-Mar-09--- 2-07 PM.log cannot be made (Too many open files)."}));
      EXPECT_EQ(script.screen_lines().at(0).substr(0, 37), " ERROR #185: Unable to open log file.");
      EXPECT_FALSE(fs::exists("KEBO 05-Mar-09--- 2-07 PM.log"));
    } else {
      EXPECT_FALSE(ierr);
      EXPECT_EQ(name, "KEBO 05-Mar-09--- 2-07 PM.log");
      EXPECT_EQ(read(name).substr(0, 28), "  Logfile for KEBO program.\n");
    }
  }
}

TEST_F(LogFileInFolder, OutputNamesCarryTheStampAndThePaddedWordAndExtension) {
  EXPECT_EQ(output_file_name("KEBODESC", "DAT", at(14, 7)), "KEBODESC 05-Mar-09--- 2-07 PM.DAT");
  // The extension is padded too: "co" becomes three places with a trailing blank, which is part of
  // the file name.
  EXPECT_EQ(output_file_name("TIES", "co", at(9, 30)), "TIES     05-Mar-09--- 9-30 AM.co ");
}

TEST_F(LogFileInFolder, CounterGrowsLeftwardsUntilItWouldPassItsLimit) {
  std::string name = "ABCDEFGHIJ";
  std::ofstream("ABCDEFGHIJ");
  std::ofstream("ABCDEFGH1J");
  for (int i = 2; i <= 9; ++i) std::ofstream("ABCDEFGH" + std::to_string(i) + "J");
  NewFile file;
  EXPECT_EQ(make_free_file(name, /*end=*/9, /*leftmost=*/8, file), NameSearch::Free);
  EXPECT_EQ(name, "ABCDEFG10J");
  file.close();

  std::string full = "ABCDEFGHIJ";
  NewFile none;
  EXPECT_EQ(make_free_file(full, 9, 9, none), NameSearch::TooMany);  // 1 to 9 taken, 10 would start at 8
}

}  // namespace
}  // namespace kebo
