#include "platform/files/typed_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class TypedNamesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

TEST_F(TypedNamesTest, FindsANameThatDiffersOnlyInLetterCase) {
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

TEST_F(TypedNamesTest, DeletesFiles) {
  std::ofstream(path("gone.txt")) << "x";
  EXPECT_TRUE(delete_file(path("gone.txt")));
  EXPECT_FALSE(file_exists(path("gone.txt")));
  EXPECT_FALSE(delete_file(path("gone.txt")));
}

}  // namespace
}  // namespace kebo
