/*
 * Exercises file lookup, deletion, line reading, name cleaning and command running against the
 * real file system and shell. Tests that need files share a fixture that makes a folder before
 * each and removes it afterwards; the others are plain tests.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kebo {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kebo-files-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& leaf) const { return (dir_ / leaf).string(); }
  fs::path dir_;
};

TEST_F(FilesTest, FindsANameThatDiffersOnlyInLetterCase) {
  std::ofstream(path("Study.DAT")) << "1 1 2 5\n";
  fs::create_directory(path("folder.dat"));
  EXPECT_EQ(find_file(path("Study.DAT")), path("Study.DAT"));
  // The answer must carry the spelling on disk, not the one asked for.
  EXPECT_EQ(find_file(path("study.dat")), path("Study.DAT"));
  EXPECT_EQ(find_file(path("other.dat")), std::nullopt);
  EXPECT_EQ(find_file(path("FOLDER.DAT")), std::nullopt);  // a folder is not a data file
  EXPECT_TRUE(file_exists(path("Study.DAT")));
  EXPECT_FALSE(file_exists(path("folder.dat")));
  EXPECT_TRUE(name_in_use(path("folder.dat")));
}

TEST_F(FilesTest, DeletesFiles) {
  std::ofstream(path("gone.txt")) << "x";
  EXPECT_TRUE(delete_file(path("gone.txt")));
  EXPECT_FALSE(file_exists(path("gone.txt")));
  EXPECT_FALSE(delete_file(path("gone.txt")));
}

TEST(Files, TextLinesLoseTheirCarriageReturn) {
  // The bare "\r\n" must come back as an empty line without ending the loop, and "last" counts
  // though no newline closes it.
  std::istringstream in("a b\r\nc\n\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (read_text_line(in, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "c", "", "last"}));
}

TEST(Files, NamesBuiltFromDataKeepOnlySafeCharacters) {
  EXPECT_EQ(safe_file_part("AGE-2_x.v"), "AGE-2_x.v");
  // Slash, space and semicolon each become one underscore while dots stay, so nine characters give
  // nine.
  EXPECT_EQ(safe_file_part("../a b;rm"), ".._a_b_rm");
  EXPECT_EQ(safe_file_part("x/y*z"), "x_y_z");
}

TEST(Files, RunsACommandLineAndReportsItsStatus) {
  EXPECT_EQ(run_command("exit 3"), 3);
  EXPECT_EQ(run_command("true"), 0);
}

}  // namespace
}  // namespace kebo
