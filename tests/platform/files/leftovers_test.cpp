#include "platform/files/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class LeftoversTest : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return (folder_.path() / leaf).string(); }
  testing::TempFolder folder_{"files"};
};

// The names in the test's folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(LeftoversTest, LeftoverTemporaryNamesAreFoundNotRemoved) {
  // Only names with the writer's own mark and six letters or digits after
  // it: a user's "data.dat.backup" or a six-letter extension is not one.
  for (const char* leaf :
       {"data.dat", "data.dat.kebo-tmp-Ab12Cd", "data.dat.kebo-tmp-zzzzzz", "data.dat.kebo-tmp-Ab12C",
        "data.dat.kebo-tmp-Ab12Cde", "data.dat.kebo-tmp-Ab1_Cd", "xdata.dat.kebo-tmp-Ab12Cd",
        "data.BAK.kebo-tmp-Q9q9Q9", "data.dat.Ab12Cd", "data.dat.backup", "data.dat.kebo-tmpAb12Cd"})
    std::ofstream(path(leaf)) << "x\n";
  EXPECT_EQ(leftover_temporaries(path("data.dat")),
            (std::vector<std::string>{path("data.dat.kebo-tmp-Ab12Cd"), path("data.dat.kebo-tmp-zzzzzz")}));
  EXPECT_EQ(leftover_temporaries(path("data.BAK")), (std::vector<std::string>{path("data.BAK.kebo-tmp-Q9q9Q9")}));
  EXPECT_TRUE(leftover_temporaries(path("other.dat")).empty());
  EXPECT_EQ(leftover_temporaries_in(folder_.path().string()),
            (std::vector<std::string>{path("data.BAK.kebo-tmp-Q9q9Q9"), path("data.dat.kebo-tmp-Ab12Cd"),
                                      path("data.dat.kebo-tmp-zzzzzz"), path("xdata.dat.kebo-tmp-Ab12Cd")}));
  EXPECT_EQ(names_in(folder_.path()).size(), 11u);
}

TEST_F(LeftoversTest, KeptTextsAndAPrivateFolderLeftAreFoundApart) {
  // A text a write kept ("<name>.kept-" and six letters or digits) is no
  // temporary, and a temporary is no kept text; a private folder a killed
  // commit left bears the temporary's mark and is listed with them.
  for (const char* leaf : {"data.dat", "data.dat.kept-Ab12Cd", "data.dat.kept-Ab12C", "data.dat.kebo-tmp-Ab12Cd",
                           "other.dat.kept-zzzzzz"})
    std::ofstream(path(leaf)) << "x\n";
  fs::create_directory(path("data.dat.kebo-tmp-Qq11Ww"));
  std::ofstream(path("data.dat.kebo-tmp-Qq11Ww/data.dat")) << "x\n";
  EXPECT_EQ(kept_texts(path("data.dat")), std::vector<std::string>{path("data.dat.kept-Ab12Cd")});
  EXPECT_EQ(kept_texts_in(folder_.path().string()),
            (std::vector<std::string>{path("data.dat.kept-Ab12Cd"), path("other.dat.kept-zzzzzz")}));
  EXPECT_EQ(leftover_temporaries(path("data.dat")),
            (std::vector<std::string>{path("data.dat.kebo-tmp-Ab12Cd"), path("data.dat.kebo-tmp-Qq11Ww")}));
  EXPECT_EQ(names_in(folder_.path()).size(), 6u);
}

}  // namespace
}  // namespace kebo
