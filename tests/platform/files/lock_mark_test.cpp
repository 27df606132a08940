// The one lock primitive and its two uses: a mark made with O_EXCL, a user's
// file that bears its name never taken nor removed, a mark a killed run left
// taken over or removed, and the lock of a file beside the file a write of it
// replaces, through links.
#include "platform/files/lock_mark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_lock.h"
#include "platform/files/name_claim.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

using testing::text_of;

// Takes the mark in a child process that then dies without giving it back.
void left_by_a_killed_run(const std::string& path) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LockMark mark;
    _exit(mark.take(path) == LockMark::Outcome::Held ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(path));
}

TEST(LockMark, AUsersFileThatBearsTheMarksNameIsNeverTakenNorRemoved) {
  // An empty file, one with text, one with the signature and more, one with
  // the signature cut short: none is a mark of the program's. Each of the
  // lock's uses leaves it as it was.
  TempFolder folder("mark_user");
  const std::string texts[] = {"", "my notes\n", std::string(LockMark::SIGNATURE) + "x", "KEBO lock"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    for (const char* name : {"kebo.mnu.lock", "out.DAT.taken"}) {
      std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
      ASSERT_EQ(chmod(name, 0640), 0);
    }
    std::string why;
    FileLock lock = FileLock::take("kebo.mnu", why, /*wait_ms=*/50);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(why, "the lock file kebo.mnu.lock is not one this program made");
    NameClaim claim;
    EXPECT_EQ(claim.claim("out.DAT"), NameClaim::Outcome::Taken);
    EXPECT_TRUE(remove_left_claims("").empty());
    for (const char* name : {"kebo.mnu.lock", "out.DAT.taken"}) {
      EXPECT_EQ(text_of(name), text);
      struct stat st {};
      ASSERT_EQ(stat(name, &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
}

TEST(LockMark, AMarkAKilledRunLeftIsTakenOverOrRemovedAtTheNextLoad) {
  TempFolder folder("mark_left");
  // Taken over by the next lock of that file, and gone when given back.
  left_by_a_killed_run("kebo.mnu.lock");
  {
    std::string why;
    FileLock lock = FileLock::take("kebo.mnu", why, 0);
    EXPECT_TRUE(lock.held()) << why;
  }
  EXPECT_FALSE(fs::exists("kebo.mnu.lock"));
  // Claims left by killed runs go at the next load; one a live claim holds,
  // a lock mark (not a claim) and a user's file stay.
  left_by_a_killed_run("a.DAT.taken");
  left_by_a_killed_run("sub.taken");
  left_by_a_killed_run("other.lock");
  std::ofstream("mine.taken") << "mine\n";
  NameClaim live;
  ASSERT_EQ(live.claim("b.DAT"), NameClaim::Outcome::Claimed);
  EXPECT_EQ(remove_left_claims(""), (std::vector<std::string>{"a.DAT.taken", "sub.taken"}));
  EXPECT_FALSE(fs::exists("a.DAT.taken"));
  EXPECT_TRUE(fs::exists("b.DAT.taken"));
  EXPECT_TRUE(fs::exists("other.lock"));
  EXPECT_EQ(text_of("mine.taken"), "mine\n");
  EXPECT_TRUE(remove_left_claims("").empty());
}

TEST(LockMark, TheLockOfAFileIsBesideTheFileTheLinksLeadTo) {
  // Two folders whose menu is a link to one shared menu share one lock,
  // beside the shared menu: the lock and the write agree.
  TempFolder folder("mark_links");
  fs::create_directories("shared");
  fs::create_directories("one");
  fs::create_directories("two");
  std::ofstream("shared/Kebo.mnu") << "menu\n";
  fs::create_symlink("../shared/Kebo.mnu", "one/kebo.mnu");
  fs::create_symlink(fs::absolute("shared/Kebo.mnu"), "two/kebo.mnu");
  fs::create_symlink("kebo.mnu", "two/chain.mnu");  // a chain of two links
  const std::string shared = (fs::canonical("shared") / "kebo.mnu.lock").string();
  EXPECT_EQ(lock_file_name("one/kebo.mnu"), shared);
  EXPECT_EQ(lock_file_name("two/kebo.mnu"), shared);
  EXPECT_EQ(lock_file_name("two/chain.mnu"), shared);
  // A name with no file yet, or a link that leads nowhere: beside the name.
  EXPECT_EQ(lock_file_name("one/new.mnu"), "one/new.mnu.lock");
  fs::create_symlink("gone.mnu", "one/dangling.mnu");
  EXPECT_EQ(lock_file_name("one/dangling.mnu"), "one/dangling.mnu.lock");
  std::string why;
  FileLock first = FileLock::take("one/kebo.mnu", why, 0);
  ASSERT_TRUE(first.held()) << why;
  FileLock second = FileLock::take("two/chain.mnu", why, 20);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(why, "another run holds the lock file " + shared);
}

// A count in a file reached by two links from two folders, read and written
// back one more by each of several processes at once, each through its own
// link: without one lock on the file itself increments are lost.
TEST(LockMark, ProcessesThatIncrementThroughLinksLoseNoIncrement) {
  TempFolder folder("mark_count");
  fs::create_directories("a");
  fs::create_directories("b");
  std::ofstream("count") << 0;
  fs::create_symlink("../count", "a/count");
  fs::create_symlink("../count", "b/count");
  constexpr int PROCESSES = 4, ROUNDS = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < PROCESSES; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string name = p % 2 == 0 ? "a/count" : "b/count";
      for (int r = 0; r < ROUNDS; ++r) {
        std::string why;
        FileLock lock = FileLock::take(name, why);
        if (!lock.held()) _exit(2);
        int n = 0;
        std::ifstream(name) >> n;
        usleep(200);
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
  int n = 0;
  std::ifstream("count") >> n;
  EXPECT_EQ(n, PROCESSES * ROUNDS);  // by hand: 4 processes of 25 increments
  EXPECT_FALSE(fs::exists("count.lock"));
}

}  // namespace
}  // namespace kebo::testing
