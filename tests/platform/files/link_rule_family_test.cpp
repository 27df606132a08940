// Reads of a name the user types, through links drawn at random: the folder
// holding the links of root's or of another user's, plain, writable by all,
// sticky, or both; one link at the name, a chain of two, or a link to a
// folder on the way; each link root's or another user's; the file at the
// end of root's, of the links' owner or of a third user's, 0600 or 0644.
// The reader follows another user's link only where the system's protected
// links would (the folder not both sticky and writable by all, or the link
// of the folder's owner) and only to a file of that link's owner; then the
// file's bytes are read, otherwise nothing of it is and the reason names
// the link. (Root only: only root makes links of other users.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/read_file.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

constexpr uid_t ROOT = 0, OTHER = 65534, THIRD = 65533;

enum class Shape { OneLink, TwoLinks, FolderLink };

// Whether the system's protected links follow a link of LINK_OWNER in a
// folder of FOLDER_OWNER with mode FOLDER_MODE, for root.
bool protected_links_follow(uid_t link_owner, uid_t folder_owner, mode_t folder_mode) {
  const bool shared = (folder_mode & S_ISVTX) != 0 && (folder_mode & S_IWOTH) != 0;
  return !shared || link_owner == ROOT || link_owner == folder_owner;
}

void check_reads(unsigned seed, int cases) {
  std::mt19937 draw(seed);
  auto pick = [&draw](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(draw)); };
  const uid_t owners[] = {ROOT, OTHER};
  const uid_t file_owners[] = {ROOT, OTHER, THIRD};
  const mode_t folder_modes[] = {0755, 0777, 01777, 01775};
  testing::TempFolder folder("link-rule");
  int read = 0, refused = 0;  // the family reaches both outcomes
  for (int k = 0; k < cases; ++k) {
    const uid_t w_owner = owners[pick(2)];
    const mode_t w_mode = folder_modes[pick(4)];
    const Shape shape = static_cast<Shape>(pick(3));
    const uid_t link1 = owners[pick(2)], link2 = owners[pick(2)];
    const uid_t file_owner = file_owners[pick(3)];
    const mode_t file_mode = pick(2) == 0 ? 0600 : 0644;
    const bool absolute = pick(2) == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(k) + ": folder of " +
                 std::to_string(w_owner) + " mode " + std::to_string(w_mode) + ", shape " +
                 std::to_string(static_cast<int>(shape)) + ", links of " + std::to_string(link1) + " and " +
                 std::to_string(link2) + ", file of " + std::to_string(file_owner) + " mode " +
                 std::to_string(file_mode) + (absolute ? ", absolute" : ", relative"));
    const fs::path c = fs::absolute("c" + std::to_string(k));
    fs::create_directories(c / "w");
    fs::create_directories(c / "t");
    const std::string bytes = "case " + std::to_string(k) + " of " + std::to_string(file_owner);
    std::ofstream(c / "t" / "file") << bytes << "\n";
    ASSERT_EQ(chown((c / "t" / "file").c_str(), file_owner, file_owner), 0);
    ASSERT_EQ(chmod((c / "t" / "file").c_str(), file_mode), 0);
    // The folder the links lie in, and the file's folder (of the file's
    // owner, so that a link to the folder leads to a folder of that owner).
    ASSERT_EQ(chown((c / "w").c_str(), w_owner, w_owner), 0);
    ASSERT_EQ(chmod((c / "w").c_str(), w_mode), 0);
    ASSERT_EQ(chown((c / "t").c_str(), file_owner, file_owner), 0);
    const std::string to_t = absolute ? (c / "t").string() : "../t";
    std::string name;
    bool followed = false;
    auto link = [&](const std::string& to, const char* at, uid_t owner) {
      fs::create_symlink(to, c / "w" / at);
      ASSERT_EQ(lchown((c / "w" / at).c_str(), owner, owner), 0);
    };
    // A link of another user's, followed where protected links follow it
    // and what it leads to is its owner's.
    auto follows = [&](uid_t owner, uid_t leads_to) {
      return owner == ROOT || (protected_links_follow(owner, w_owner, w_mode) && leads_to == owner);
    };
    switch (shape) {
      case Shape::OneLink:
        link(to_t + "/file", "D.DAT", link1);
        name = (c / "w" / "D.DAT").string();
        followed = follows(link1, file_owner);
        break;
      case Shape::TwoLinks:
        link(to_t + "/file", "second", link2);
        link("second", "D.DAT", link1);
        name = (c / "w" / "D.DAT").string();
        followed = follows(link1, file_owner) && follows(link2, file_owner);
        break;
      case Shape::FolderLink:
        link(to_t, "L", link1);
        name = (c / "w" / "L" / "file").string();
        followed = follows(link1, file_owner);
        break;
    }
    ReadFile in;
    const ReadOpen opened = in.open(name);
    std::string line;
    ++(followed ? read : refused);
    if (followed) {
      EXPECT_EQ(opened, ReadOpen::Opened) << in.why();
      ASSERT_TRUE(std::getline(in, line));
      EXPECT_EQ(line, bytes);
    } else {
      EXPECT_EQ(opened, ReadOpen::NotAFile);
      EXPECT_TRUE(in.why().starts_with("a link of another user's to ")) << in.why();
      EXPECT_TRUE(in.why().ends_with(", not followed")) << in.why();
      EXPECT_FALSE(std::getline(in, line));
    }
    fs::remove_all(c);
  }
  EXPECT_GT(read, cases / 5);
  EXPECT_GT(refused, cases / 5);
}

TEST(LinkRuleFamily, TypedReadsThroughLinksDrawnAtRandom) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make links of other users";
  check_reads(92, 240);
}

// A second family, drawn after the code was final.
TEST(LinkRuleFamily, ASecondFamilyOfTypedReadsThroughLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make links of other users";
  check_reads(36308, 300);
}

}  // namespace
}  // namespace kebo
