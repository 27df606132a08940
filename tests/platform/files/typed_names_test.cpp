#include "platform/files/typed_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>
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

TEST_F(TypedNamesTest, AmongNamesThatDifferOnlyInCaseTheFirstInByteOrderIsFound) {
  // Every spelling of "ab.c" but the typed one, made in two orders (the
  // folder's listing order follows the making on many file systems): the
  // name found is the first of them in byte order, upper case before lower,
  // that is a regular file ("AB.C"; "AB.c" once "AB.C" is a folder), never
  // the first one listed or made.
  std::vector<std::string> spellings;
  for (int bits = 0; bits < 8; ++bits) {
    std::string s = "ab.c";
    if (bits & 4) s[0] = 'A';
    if (bits & 2) s[1] = 'B';
    if (bits & 1) s[3] = 'C';
    if (s != "ab.c") spellings.push_back(s);
  }
  std::sort(spellings.begin(), spellings.end());
  ASSERT_EQ(spellings.front(), "AB.C");
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const fs::path where = folder_.path() / ("m" + std::to_string(seed));
    fs::create_directory(where);
    std::vector<std::string> order = spellings;
    if (seed == 1) std::reverse(order.begin(), order.end());
    else std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (const std::string& s : order) std::ofstream(where / s) << s << "\n";
    EXPECT_EQ(find_file((where / "ab.c").string()), (where / "AB.C").string());
    fs::remove(where / "AB.C");
    fs::create_directory(where / "AB.C");
    EXPECT_EQ(find_file((where / "ab.c").string()), (where / "AB.c").string());
  }
}


}  // namespace
}  // namespace kebo
