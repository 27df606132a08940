#include "platform/files/file_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/read_file.h"
#include "platform/files/whole_file.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class FileNamesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

TEST_F(FileNamesTest, FindsANameThatDiffersOnlyInLetterCase) {
  std::ofstream(path("Study.DAT")) << "1 1 2 5\n";
  fs::create_directory(path("folder.dat"));
  EXPECT_EQ(find_file(path("Study.DAT")), path("Study.DAT"));
  EXPECT_EQ(find_file(path("study.dat")), path("Study.DAT"));
  EXPECT_EQ(find_file(path("other.dat")), std::nullopt);
  EXPECT_EQ(find_file(path("FOLDER.DAT")), std::nullopt);  // a folder is not a data file
  EXPECT_TRUE(file_exists(path("Study.DAT")));
  EXPECT_FALSE(file_exists(path("folder.dat")));
  EXPECT_TRUE(name_in_use(path("folder.dat")));
}

TEST_F(FileNamesTest, DeletesFiles) {
  std::ofstream(path("gone.txt")) << "x";
  EXPECT_TRUE(delete_file(path("gone.txt")));
  EXPECT_FALSE(file_exists(path("gone.txt")));
  EXPECT_FALSE(delete_file(path("gone.txt")));
}

// A name of exactly LENGTH bytes that leads to LEAF of the current folder:
// LEAF behind as many "./" as it takes (one of them "//" for an odd rest).
std::string name_of_length(std::size_t length, const std::string& leaf) {
  std::string name = leaf;
  while (name.size() + 2 <= length) name = "./" + name;
  if (name.size() < length) name.insert(0, ".//").erase(3, 2);
  return name;
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileNamesTest, TheLookAgreesWithTheSystemOnEveryName) {
  // What one look at a name finds is what stat(2) finds for the same name:
  // a file, a folder, or the very error the system gives, and a write of a
  // name the system would not make makes nothing. A name that ends in "/"
  // or "/." names a folder; a name of PATH_MAX bytes or more is looked at
  // by nothing.
  std::ofstream("file") << "the file\n";
  fs::create_directory("dir");
  std::ofstream("dir/inner") << "inner\n";
  fs::create_symlink("file", "lnk");
  fs::create_symlink("dir", "dlnk");
  fs::create_symlink("nothing", "dangling");
  fs::create_symlink("file/", "slashed");
  const std::string long_leaf(NAME_MAX + 1, 'x');
  const std::string names[] = {
      "file", "file/", "file/.", "file//", "file/./", "file/..", "file/new.txt", "lnk", "lnk/", "lnk/.",
      "dir", "dir/", "dir/.", "dir/inner", "dir/inner/", "dlnk", "dlnk/", "dlnk/.", "dlnk/inner", "dlnk/inner/",
      "new.txt", "new.txt/", "new.txt/.", "nodir/new.txt", "dangling", "dangling/", "slashed", "slashed/",
      long_leaf, name_of_length(PATH_MAX - 1, "file"), name_of_length(PATH_MAX - 1, "dir/inner"),
      name_of_length(PATH_MAX, "file"), name_of_length(4548, "file"), name_of_length(4548, "new.txt"),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size() > 60 ? name.substr(name.size() - 40) + " (" + std::to_string(name.size()) + " bytes)"
                                   : name);
    // What the system says for the name.
    struct stat st {}, lst {};
    const bool there = stat(name.c_str(), &st) == 0;
    const int err = there ? 0 : errno;
    const bool is_link = !there && err != ENAMETOOLONG && lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    const int made = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool makeable = made >= 0;
    if (makeable) {
      close(made);
      unlink(name.c_str());
    }
    // What one look says.
    const ResolvedName look = resolve_name(name);
    if (there && S_ISREG(st.st_mode)) {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::File);
      EXPECT_EQ(look.file_st.st_ino, st.st_ino);
    } else if (there) {
      ASSERT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
      EXPECT_TRUE(look.what == "a folder" || look.what == "a link to a folder") << look.what;
    } else if (makeable) {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::None);
    } else if (is_link) {
      // A link that leads to no file is never read or written through.
      EXPECT_EQ(look.kind(), WrittenFile::Kind::NotAFile);
      EXPECT_EQ(look.what, "a link that leads nowhere");
    } else {
      EXPECT_EQ(look.kind(), WrittenFile::Kind::Failed);
      EXPECT_EQ(look.found.error, err) << std::strerror(look.found.error) << " where the system says "
                                       << std::strerror(err);
      // A reader on the look says the system's own cause.
      ReadFile in;
      EXPECT_NE(in.open(look), ReadOpen::Opened);
      EXPECT_EQ(in.why(), std::strerror(err));
    }
    if (!there) {
      // A write of the name makes a file only where the system would.
      const std::vector<std::string> before = names_here();
      const WriteReport report = write_whole(name, [](std::ostream& out) { out << "written\n"; });
      EXPECT_EQ(report.done == WholeWrite::Done, makeable);
      if (report.done == WholeWrite::Done) unlink(name.c_str());
      EXPECT_EQ(names_here(), before);
    }
  }
}

TEST(FileNames, NamesBuiltFromDataKeepOnlySafeCharacters) {
  EXPECT_EQ(safe_file_part("AGE-2_x.v"), "AGE-2_x.v");
  EXPECT_EQ(safe_file_part("../a b;rm"), ".._a_b_rm");
  EXPECT_EQ(safe_file_part("x/y*z"), "x_y_z");
}

}  // namespace
}  // namespace kebo
