/*
 * Checks that names belonging to the data in use are refused with the same line on screen and in
 * the log, and that words with a folder part are told from plain names.
 */
#include "data/file_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_testing.h"
#include "platform/console.h"

namespace kebo::testing {
namespace {

class FileGuard : public DataFolder {};

TEST_F(FileGuard, TheFilesOfTheDataInUseAreRefusedWithOneLine) {
  DATASET.DATANAME = "study.v2.dat";
  write("study.v2.dat", "$NVAR:  1\n");
  struct Case {
    const char* name;
    bool refused;
  };
  // Both roots count for .NAM: study.v2.NAM drops the last extension, study.NAM cuts at the first
  // point. The data file's name in another case passes.
  const Case cases[] = {
      {"study.v2.dat", true}, {"./study.v2.dat", true}, {"study.v2.BAK", true}, {"study.v2.NAM", true},
      {"study.NAM", true},    {"KEBO.STS", true},       {"study.v2.kp", false}, {"Study.v2.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    EXPECT_EQ(protected_name(c.name), c.refused);
    const std::vector<std::string> said = {" " + std::string(c.name) +
                                           " is a file of the data in use; it is not written over."};
    EXPECT_EQ(script.screen_lines(), c.refused ? said : std::vector<std::string>{});
    EXPECT_EQ(script.log_lines(), c.refused ? said : std::vector<std::string>{});
  }
}

TEST_F(FileGuard, FolderParts) {
  // Two points in a row count even inside a word, as does a backslash without a slash.
  for (const char* word : {"../study", "nodir/W", "/tmp/kab", "a\\b", "..", "a..b"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(has_folder_part(word));
  }
  for (const char* word : {"study", "S_LES", ".x", "a.b", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(has_folder_part(word));
  }
}

}  // namespace
}  // namespace kebo::testing
