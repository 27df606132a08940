// Readers' opens: a regular file is read (and re-read from its start); a
// FIFO, a folder, a device and a link to nothing are refused at once with
// what they are, and nothing waits for a FIFO's writer.
#include "platform/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

TEST(ReadFile, ARegularFileIsReadLineByLineAndFromItsStartAgain) {
  TempFolder folder("read");
  std::string text;
  for (int k = 1; k <= 20000; ++k) text += "line " + std::to_string(k) + "\n";  // beyond one buffer
  std::ofstream("data.txt") << text;
  fs::create_symlink("data.txt", "link.txt");
  for (const char* name : {"data.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    ReadFile in;
    ASSERT_EQ(in.open(name), ReadOpen::Opened);
    EXPECT_TRUE(in.is_open());
    std::string line, last;
    int lines = 0;
    while (read_text_line(in, line)) {
      ++lines;
      last = line;
    }
    EXPECT_EQ(lines, 20000);
    EXPECT_EQ(last, "line 20000");
    in.clear();
    in.seekg(0);
    ASSERT_TRUE(read_text_line(in, line));
    EXPECT_EQ(line, "line 1");
    in.seekg(-11, std::ios::end);
    ASSERT_TRUE(read_text_line(in, line));
    EXPECT_EQ(line, "line 20000");
    in.close();
    EXPECT_FALSE(in.is_open());
  }
}

TEST(ReadFile, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  TempFolder folder("read");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  struct Case {
    const char* name;
    std::function<void()> make;
    ReadOpen status;
    std::string why;
  };
  const Case cases[] = {
      {"missing", [] {}, ReadOpen::Missing, ""},
      {"", [] {}, ReadOpen::Missing, ""},  // an empty name names no file
      {"a.fifo", [] { ASSERT_EQ(mkfifo("a.fifo", 0600), 0); }, ReadOpen::NotAFile, "a FIFO"},
      {"to.fifo", [] { fs::create_symlink("pipe", "to.fifo"); }, ReadOpen::NotAFile, "a FIFO"},
      {"folder", [] { fs::create_directory("folder"); }, ReadOpen::NotAFile, "a folder"},
      {"device", [] { fs::create_symlink("/dev/null", "device"); }, ReadOpen::NotAFile, "a device"},
      {"nowhere", [] { fs::create_symlink("gone/x", "nowhere"); }, ReadOpen::NotAFile, "a link that leads nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ReadFile in;
    // A FIFO without a writer would hold an ordinary open for ever (the
    // test's time limit would end it).
    EXPECT_EQ(in.open(c.name), c.status);
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.fail());
    if (c.status == ReadOpen::NotAFile) {
      EXPECT_EQ(in.why(), c.why);
    }
  }
  EXPECT_EQ(not_a_file_line("KEBO.STS", "a FIFO"), "KEBO.STS is not a regular file (a FIFO); it is not read.");
  EXPECT_EQ(cannot_read_line("comb.mnu", "Permission denied"), "comb.mnu cannot be read: Permission denied.");
}

TEST(ReadFile, AFileThatMayNotBeReadFailsWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  TempFolder folder("read");
  std::ofstream("secret") << "x\n";
  fs::permissions("secret", fs::perms::none);
  ReadFile in;
  EXPECT_EQ(in.open("secret"), ReadOpen::Failed);
  EXPECT_EQ(in.why(), "Permission denied");
}

}  // namespace
}  // namespace kebo::testing
