// A name claimed for a file written later: one claim per name, the mark gone
// when given back.
#include "platform/name_claim.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kebo::testing
