#include "app/node_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "platform/console.h"
#include "support/few_descriptors.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

namespace fs = std::filesystem;

class NodeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("nodes");
    DATASET.reset();
  }
  void TearDown() override {
    folder_.reset();
    DATASET.reset();
  }
  static bool read_table(const std::string& text) {
    std::istringstream in(text);
    return read_node_table(in);
  }

 private:
  std::optional<testing::TempFolder> folder_;
};

TEST_F(NodeNames, RowsFollowTheRunsOfGroupLines) {
  ASSERT_TRUE(
      read_table("5 10 Ann\n5 11 Bob\n"
                 "3 1 Cy, 3 2 'Di Lu'\n"  // items after the third are ignored: one name per line
                 "3 2\n\"Ed, Jr.\"\n"     // a line of two items goes on on the next
                 "5 12 Fay\n"));          // group 5 again: a new row
  EXPECT_EQ(DATASET.GPPTR[1], 5);
  EXPECT_EQ(DATASET.GPPTR[2], 3);
  EXPECT_EQ(DATASET.GPPTR[3], 5);
  EXPECT_EQ(DATASET.GPLOOKUP[3], 2);
  EXPECT_EQ(DATASET.GPLOOKUP[5], 3);  // the second run wins
  EXPECT_EQ(DATASET.NODES(1, 1), "Ann");
  EXPECT_EQ(DATASET.NODES(1, 2), "Bob");
  EXPECT_EQ(DATASET.NODES(2, 1), "Cy");
  EXPECT_EQ(DATASET.NODES(2, 2), "Ed, Jr.");
  EXPECT_EQ(DATASET.NODES(3, 1), "Fay");  // by place, not by identifier
}

TEST_F(NodeNames, NamesAreCutToTwelveCharacters) {
  ASSERT_TRUE(read_table("1 1 Bartholomew13\n1 2 'a name with blanks'\n"));
  EXPECT_EQ(DATASET.NODES(1, 1), "Bartholomew1");
  EXPECT_EQ(DATASET.NODES(1, 2), "a name with ");
}

TEST_F(NodeNames, AnUnreadableLineStopsTheReadingAndKeepsEarlierNames) {
  EXPECT_FALSE(read_table("1 1 Ann\nx 2 Bob\n1 3 Cy\n"));
  EXPECT_EQ(DATASET.NODES(1, 1), "Ann");
  EXPECT_EQ(DATASET.NODES(1, 2), "");
}

TEST_F(NodeNames, ATableBeyondItsLimitsIsCutThere) {
  std::string text = "0 1 zero\n101 1 big\n";  // group numbers without a place in the table
  for (int p = 1; p <= 121; ++p) text += "2 " + std::to_string(p) + " n" + std::to_string(p) + "\n";
  ASSERT_TRUE(read_table(text));
  EXPECT_EQ(DATASET.GPLOOKUP[2], 1);
  EXPECT_EQ(DATASET.NODES(1, 120), "n120");
}

TEST_F(NodeNames, TheFileBesideTheDataFileIsLoaded) {
  std::ofstream("study.NAM") << "1 1 Ann\n1 2 Bob\n";
  ScriptConsole script;
  READ_NODE_NAMES("study");
  EXPECT_TRUE(DATASET.HAVENODENAMES);
  EXPECT_EQ(DATASET.NODES(1, 2), "Bob");
  EXPECT_EQ(script.screen_lines(), (std::vector<std::string>{" Loading names file...."}));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" Loading names file...."}));
}

TEST_F(NodeNames, ReadingStopsAtTheRecordBoundWithTheNamesReadAndALine) {
  // Records of a group outside 1..100 (passed over) up to the bound, then a
  // record that would be taken: it is not read. One fewer, and it is.
  for (const long long before : {NAMES_RECORD_LIMIT - 1, NAMES_RECORD_LIMIT}) {
    SCOPED_TRACE(before);
    DATASET.reset();
    {
      std::ofstream out("study.NAM");
      out << "1 1 Ann\n";
      for (long long k = 1; k < before; ++k) out << "200 " << k << " x\n";
      out << "2 1 Cy\n";
    }
    ScriptConsole script;
    READ_NODE_NAMES("study");
    EXPECT_EQ(DATASET.NODES(1, 1), "Ann");
    const bool cut = before == NAMES_RECORD_LIMIT;  // the record of Cy is number before + 1
    EXPECT_EQ(DATASET.NODES(2, 1), cut ? "" : "Cy");
    const std::vector<std::string> said = {" Loading names file....",
                                           " Only the first 48000 records of study.NAM are read; the rest is ignored."};
    EXPECT_EQ(script.log_lines(), cut ? said : std::vector<std::string>{said[0]});
  }
}

TEST_F(NodeNames, TheRootBeforeTheFirstPointIsTriedToo) {
  // "study.v2.dat" has the root "study.v2": its names may be in "study.NAM".
  std::ofstream("study.NAM") << "1 1 Ann\n1 2 Bob\n";
  {
    ScriptConsole script;
    READ_NODE_NAMES("study.v2");
    EXPECT_TRUE(DATASET.HAVENODENAMES);
    EXPECT_EQ(DATASET.NODES(1, 1), "Ann");
    EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" Loading names file...."}));
  }
  // The file of the whole root comes first.
  std::ofstream("study.v2.NAM") << "1 1 Cy\n";
  ScriptConsole script;
  READ_NODE_NAMES("study.v2");
  EXPECT_EQ(DATASET.NODES(1, 1), "Cy");
  EXPECT_EQ(DATASET.NODES(1, 2), "");
}

TEST_F(NodeNames, WithoutTheFileNothingIsShown) {
  DATASET.GPLOOKUP[1] = 4;  // from an earlier data file
  ScriptConsole script;
  READ_NODE_NAMES("study");
  EXPECT_FALSE(DATASET.HAVENODENAMES);
  EXPECT_EQ(DATASET.GPLOOKUP[1], 0);
  EXPECT_EQ(script.screen_text(), "");
}

TEST_F(NodeNames, AnUnreadableFileGivesError177) {
  std::ofstream("study.NAM") << "one 1 Ann\n";
  ScriptConsole script;
  READ_NODE_NAMES("study");
  EXPECT_TRUE(DATASET.HAVENODENAMES);  // the file exists
  std::vector<std::string> log = script.log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].substr(0, 28), " ERROR #177: File not found.");
}

TEST_F(NodeNames, AFileThatMayNotBeOpenedIsSaidWithItsCauseOnce) {
  // A names file its reader may not open: one line with the system's cause,
  // not "File not found." (As root, the reader runs as an ordinary user in
  // a child: root may open any file.)
  std::ofstream("study.NAM") << "1 1 Ann\n";
  ASSERT_EQ(chmod("study.NAM", 0), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  const testing::ChildSaid said = testing::in_child_as_ordinary_user([](std::string& text) {
    ScriptConsole script;
    READ_NODE_NAMES("study");
    for (const std::string& line : script.log_lines()) text += line + "\n";
    return 0;
  });
  ASSERT_EQ(said.status, 0) << said.text;
  EXPECT_EQ(said.text, " Loading names file....\n study.NAM cannot be read: Permission denied.\n");
}

TEST_F(NodeNames, AtEveryDescriptorLimitTheFileIsReadOrTheCauseIsSaid) {
  // With 0 to 8 descriptors free, a names file beside the data file is read
  // whole or a line names it with the system's cause; it is never passed
  // over without a word, as if there were none.
  std::ofstream("study.NAM") << "1 1 Ann\n1 2 Bob\n";
  {
    ScriptConsole warm;  // the sanitizers' first checks of these types take descriptors of their own
    READ_NODE_NAMES("study");
  }
  for (int free = 0; free <= 8; ++free) {
    SCOPED_TRACE(free);
    DATASET.reset();
    ScriptConsole script;
    {
      testing::FewDescriptors few(free);
      READ_NODE_NAMES("study");
    }
    const std::vector<std::string> log = script.log_lines();
    if (DATASET.HAVENODENAMES && DATASET.NODES(1, 2) == "Bob") {
      EXPECT_EQ(log, (std::vector<std::string>{" Loading names file...."}));
      continue;
    }
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("study.NAM"), std::string::npos) << log.back();
    EXPECT_NE(log.back().find("Too many open files"), std::string::npos) << log.back();
  }
}

TEST_F(NodeNames, ALineTooLongIsNamedAndStopsTheReading) {
  // Line 2 runs past 500 characters; a file without any line end (a device)
  // stops at its first line in the same way, however long it would run.
  struct Case {
    const char* what;
    std::string text;
    const char* named;
  };
  const Case cases[] = {
      {"a long second line", "1 1 Ann\n1 2 " + std::string(600, 'B') + "\n1 3 Cy\n",
       " Line 2 of study.NAM is longer than 500 characters; it cannot be read."},
      {"no line end at all", std::string(1 << 20, ' '),
       " Line 1 of study.NAM is longer than 500 characters; it cannot be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("study.NAM", std::ios::trunc) << c.text;
    ScriptConsole script;
    READ_NODE_NAMES("study");
    std::vector<std::string> log = script.log_lines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], c.named);
    EXPECT_EQ(log[2].substr(0, 28), " ERROR #177: File not found.");
  }
  EXPECT_EQ(DATASET.NODES(1, 1), "");  // nothing read before the first line
}

}  // namespace
}  // namespace kebo
