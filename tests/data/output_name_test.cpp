// Output names claimed as they are chosen: two choices at one minute in one
// folder get two names, each free of files and of the other's claim; a name
// given back is free again unless its file now has it.
#include "data/output_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class OutputName : public ::testing::Test {
 protected:
  void SetUp() override { set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0}); }
  void TearDown() override { set_clock(std::nullopt); }
  testing::TempFolder folder_{"claim"};
};

TEST_F(OutputName, TwoChoicesAtOnceGetTwoNames) {
  // Each of the program's claimed names (chain lengths, p* results, the
  // pajek file, a bitmap), chosen twice before either file is made.
  struct Case {
    const char* word;
    const char* ext;
    std::string first, second;  // by hand: the stamp of 5 March 2009, 14:07
  };
  const Case cases[] = {
      {"KEBODESC", "DAT", "KEBODESC 05-Mar-09--- 2-07 PM.DAT", "KEBODESC 05-Mar-09--- 2-07 P1.DAT"},
      {"TIES", "col", "TIES     05-Mar-09--- 2-07 PM.col", "TIES     05-Mar-09--- 2-07 P1.col"},
      {"fake    ", "net", "fake     05-Mar-09--- 2-07 PM.net", "fake     05-Mar-09--- 2-07 P1.net"},
      {"SALES3.k", "bmp", "SALES3.k 05-Mar-09--- 2-07 PM.bmp", "SALES3.k 05-Mar-09--- 2-07 P1.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    ScriptConsole script;
    NameClaim a, b;
    std::string first, second;
    ASSERT_TRUE(CLAIMNONLOG(c.word, c.ext, first, a));
    ASSERT_TRUE(CLAIMNONLOG(c.word, c.ext, second, b));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_FALSE(fs::exists(first));  // the file itself is made only at the write
    // The first run writes its file and gives its claim back: the name is
    // still taken, by the file now.
    std::ofstream(first) << "first run\n";
    a.release();
    NameClaim c3;
    std::string third;
    ASSERT_TRUE(CLAIMNONLOG(c.word, c.ext, third, c3));
    EXPECT_EQ(third, std::string(c.second).replace(28, 1, "2"));  // the counter 2 at position 29
    EXPECT_TRUE(script.log_lines().empty());
    b.release();
    c3.release();
    fs::remove(first);
    EXPECT_TRUE(fs::is_empty("."));
  }
}

}  // namespace
}  // namespace kebo
