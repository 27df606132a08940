// The lock every writer of a menu takes: one holder at a time, in one process
// and across processes, its file gone once it is given back, and never taken
// through a link.
#include "platform/files/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileLock, TheLockFileIsBesideTheFileInLowerCase) {
  EXPECT_EQ(lock_file_name("kebo.mnu"), "kebo.mnu.lock");
  EXPECT_EQ(lock_file_name("KEBO.MNU"), "kebo.mnu.lock");
  EXPECT_EQ(lock_file_name("sub/Comb.MNU"), "sub/comb.mnu.lock");
}

TEST(FileLock, OneHolderAtATimeAndNoFileLeftBehind) {
  TempFolder folder("lock");
  std::string why;
  {
    FileLock first = FileLock::take("kebo.mnu", why);
    ASSERT_TRUE(first.held()) << why;
    EXPECT_TRUE(fs::exists("kebo.mnu.lock"));
    // A second take (another descriptor, as another run has) waits and gives up.
    FileLock second = FileLock::take("KEBO.MNU", why, /*wait_ms=*/50);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(why, "another run holds the lock file kebo.mnu.lock");
    // Another file's lock is its own.
    FileLock other = FileLock::take("comb.mnu", why, 0);
    EXPECT_TRUE(other.held());
    first.release();
    EXPECT_FALSE(fs::exists("kebo.mnu.lock"));
    FileLock third = FileLock::take("kebo.mnu", why, 0);
    EXPECT_TRUE(third.held());
    FileLock moved = std::move(third);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(third.held());  // NOLINT(bugprone-use-after-move): moved from on purpose
  }
  EXPECT_TRUE(fs::is_empty("."));
}

TEST(FileLock, ALinkAFifoOrAFolderUnderTheLockNameIsNeverTaken) {
  TempFolder folder("lock");
  std::ofstream("target") << "a user's file\n";
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"a link to a file", [] { fs::create_symlink("target", "kebo.mnu.lock"); }},
      {"a link to nothing", [] { fs::create_symlink("gone", "kebo.mnu.lock"); }},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("kebo.mnu.lock", 0600), 0); }},
      {"a folder", [] { fs::create_directory("kebo.mnu.lock"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kebo.mnu.lock");
    c.make();
    const fs::file_type kind = fs::symlink_status("kebo.mnu.lock").type();
    std::string why;
    FileLock lock = FileLock::take("kebo.mnu", why, 0);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(why.rfind("the lock file kebo.mnu.lock ", 0), 0u) << why;
    EXPECT_EQ(fs::symlink_status("kebo.mnu.lock").type(), kind);
  }
  std::ifstream in("target");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "a user's file");
}

// A count in a file, read and written back one more by each of several
// processes many times at once: without the lock increments are lost.
int read_count() {
  std::ifstream in("count");
  int n = 0;
  in >> n;
  return n;
}

TEST(FileLock, ProcessesThatIncrementUnderTheLockLoseNoIncrement) {
  TempFolder folder("lock");
  std::ofstream("count") << 0;
  constexpr int PROCESSES = 4, ROUNDS = 50;
  std::vector<pid_t> children;
  for (int p = 0; p < PROCESSES; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int r = 0; r < ROUNDS; ++r) {
        std::string why;
        FileLock lock = FileLock::take("count", why);
        if (!lock.held()) _exit(2);
        const int n = read_count();
        usleep(200);  // a slow editor: the window in which another would read the same count
        std::ofstream("count", std::ios::trunc) << n + 1;
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(read_count(), PROCESSES * ROUNDS);  // by hand: 4 processes of 50 increments
  EXPECT_FALSE(fs::exists("count.lock"));
}

}  // namespace
}  // namespace kebo::testing
