// A name claimed for a file written later: one claim per name, the mark gone
// when given back.
#include "platform/files/name_claim.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_folder.h"

namespace kebo::testing {
namespace {

namespace fs = std::filesystem;

TEST(NameClaim, ANameIsClaimedOnceUntilGivenBack) {
  TempFolder folder("claim");
  NameClaim first, second;
  EXPECT_EQ(first.claim("out.DAT"), NameClaim::Outcome::Claimed);
  EXPECT_TRUE(fs::exists("out.DAT.taken"));
  EXPECT_FALSE(fs::exists("out.DAT"));  // the name itself stays free for the file
  EXPECT_EQ(second.claim("out.DAT"), NameClaim::Outcome::Taken);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_FALSE(fs::exists("out.DAT.taken"));
  EXPECT_EQ(second.claim("out.DAT"), NameClaim::Outcome::Claimed);
  {
    NameClaim moved = std::move(second);
    EXPECT_TRUE(moved.held());
  }
  EXPECT_TRUE(fs::is_empty("."));
  // A mark that leads nowhere by a link is not followed: the name is taken.
  fs::create_symlink("gone/x", "x.taken");
  EXPECT_EQ(first.claim("x"), NameClaim::Outcome::Taken);
  EXPECT_EQ(first.claim("no/such/folder/x"), NameClaim::Outcome::NoMark);
}

TEST(NameClaim, AMarkLeftByAKilledRunIsTakenOverAndALiveOneIsNot) {
  TempFolder folder("claim_left");
  {
    // A run killed while it held its claim leaves the mark, unlocked.
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
      NameClaim held;
      if (held.claim("chain1.dat") != NameClaim::Outcome::Claimed) _exit(1);
      _exit(0);  // no destructor runs: the mark stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists("chain1.dat.taken"));
  }
  NameClaim again, other;
  EXPECT_EQ(again.claim("chain1.dat"), NameClaim::Outcome::Claimed);
  EXPECT_TRUE(again.held());
  // Held now, so no other claim takes it: not in this process, not in another.
  EXPECT_EQ(other.claim("chain1.dat"), NameClaim::Outcome::Taken);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NameClaim in_child;
    _exit(in_child.claim("chain1.dat") == NameClaim::Outcome::Taken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  again.release();
  EXPECT_FALSE(fs::exists("chain1.dat.taken"));
  // A mark that is a folder is no claim's: the name stays taken.
  fs::create_directory("d.taken");
  EXPECT_EQ(other.claim("d"), NameClaim::Outcome::Taken);
}

}  // namespace
}  // namespace kebo::testing
