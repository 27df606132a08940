/*
 * Checks that creating a file succeeds only for a name nothing bears yet, and that a write cut
 * short is reported by the stream. Both tests use relative names inside a temporary folder and
 * compare the stream's answers with what is on disk.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(NewFile, MakesOnlyANewNameAndTouchesNothingThatBearsIt) {
  testing::TempFolder folder("new-file");
  std::ofstream("taken.log") << "earlier\n";
  fs::create_symlink("taken.log", "link.log");
  fs::create_symlink("nowhere.log", "dangling.log");
  // Opening a fifo for writing waits for a reader, so a create that opened it would hang here.
  ASSERT_EQ(mkfifo("fifo.log", 0600), 0);
  fs::create_directory("folder.log");
  NewFile file;
  for (const char* taken : {"taken.log", "link.log", "dangling.log", "fifo.log", "folder.log"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(file.create(taken), NewFileMade::NameTaken);
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(text_of("taken.log"), "earlier\n");
  EXPECT_FALSE(fs::exists("nowhere.log"));  // the dangling link was not followed
  // The name is free but its folder is missing, hence Failed and not NameTaken.
  EXPECT_EQ(file.create("missing/x.log"), NewFileMade::Failed);

  ASSERT_EQ(file.create("new.log"), NewFileMade::Made);
  file << "a line\n";
  EXPECT_TRUE(file.close());
  EXPECT_EQ(text_of("new.log"), "a line\n");
  EXPECT_EQ(file.create("new.log"), NewFileMade::NameTaken);
  EXPECT_EQ(text_of("new.log"), "a line\n");
}

TEST(NewFile, AWriteThatFailsIsSeen) {
  // A full disk, as a file-size limit gives it (SIGXFSZ ignored).
  testing::TempFolder folder("new-file");
  NewFile file;
  ASSERT_EQ(file.create("full.log"), NewFileMade::Made);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ would kill the process; ignored, it lets the write return an error.
  void (*old_signal)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit now = old;
  // Only the soft limit drops, so the old one can be restored without privilege.
  now.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &now);
  // Of these 301 bytes the first 100 fit and the rest are refused.
  file << std::string(300, 'x') << '\n';
  const bool flushed = static_cast<bool>(file.flush());
  const bool closed = file.close();
  // Restored before the checks, as the limit binds every file this process writes.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_signal);
  EXPECT_FALSE(flushed);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(file.bad());
  EXPECT_EQ(fs::file_size("full.log"), 100u);
}

}  // namespace
}  // namespace kebo
