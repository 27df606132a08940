// Readers' opens: a regular file is read (and re-read from its start); a
// FIFO, a folder, a device and a link to nothing are refused at once with
// what they are, and nothing waits for a FIFO's writer.
#include "platform/files/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files/files.h"
#include "support/temp_folder.h"
#include "support/without_proc.h"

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

TEST(ReadFile, WithoutProcTheFileJudgedIsReadThroughItsFolderAndNoOtherFile) {
  // A reader on a look that cannot reopen the file the look holds opens
  // the name from the folder the look holds, and reads it only when it is
  // the file judged: what another program put at the name after the look
  // is refused and nothing of it is read.
  struct Case {
    const char* what;
    std::function<void()> after_look;
    ReadOpen status;
    std::string why;  // Opened: the text read
  };
  const Case cases[] = {
      {"nothing changed", [] {}, ReadOpen::Opened, "judged\n"},
      {"the same file written anew", [] { std::ofstream("data.txt") << "rewritten\n"; }, ReadOpen::Opened,
       "rewritten\n"},
      {"another file put at the name",
       [] {
         std::ofstream("other.txt") << "theirs\n";
         fs::rename("other.txt", "data.txt");
       },
       ReadOpen::Failed, "it was changed by another program while it was opened"},
      {"a link to another file put at the name",
       [] {
         std::ofstream("other.txt") << "theirs\n";
         fs::remove("data.txt");
         fs::create_symlink("other.txt", "data.txt");
       },
       ReadOpen::Failed, std::strerror(ELOOP)},
      {"the file removed", [] { fs::remove("data.txt"); }, ReadOpen::Failed, std::strerror(ENOENT)},
  };
  const WithoutProc no_proc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("read");
    std::ofstream("data.txt") << "judged\n";
    const ResolvedName look = resolve_name("data.txt");
    ASSERT_EQ(look.kind(), WrittenFile::Kind::File);
    c.after_look();
    WithoutProc::reset();
    ReadFile in;
    EXPECT_EQ(in.open(look), c.status);
    EXPECT_EQ(WithoutProc::asked(), 1);  // the way through /proc was tried, and the other way taken
    std::string text, line;
    while (read_text_line(in, line)) text += line + "\n";
    if (c.status == ReadOpen::Opened) {
      EXPECT_EQ(text, c.why);
    } else {
      EXPECT_EQ(in.why(), c.why);
      EXPECT_FALSE(in.is_open());
      EXPECT_EQ(text, "");
    }
  }
}

}  // namespace
}  // namespace kebo::testing
